#include "gui/keyhook.h"

#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tolvan {

namespace {

constexpr char kOwnKeys[] = "tolvanOwnKeys";

struct Entry {
    QPointer<QObject> owner;
    KeyHandler handler;
    bool ownWindowOnly = false;

    bool Sees(const QWidget* receiver) const {
        if (!ownWindowOnly) return true;
        auto* w = qobject_cast<QWidget*>(owner.data());
        return w && receiver->window() == w->window();
    }
};

class KeyHook : public QObject {
public:
    static KeyHook& Instance() {
        static QPointer<KeyHook> hook;
        if (!hook) {
            hook = new KeyHook;
            hook->setParent(qApp);
            qApp->installEventFilter(hook);
        }
        return *hook;
    }

    void Push(QObject* owner, KeyHandler handler, bool ownWindowOnly) {
        Remove(owner);
        stack_.push_back({owner, std::move(handler), ownWindowOnly});
        connect(owner, &QObject::destroyed, this, [this, owner] { Remove(owner); });
    }

    void Remove(QObject* owner) {
        for (auto it = stack_.begin(); it != stack_.end();) {
            if (it->owner == owner || it->owner.isNull()) {
                if (it->owner) disconnect(it->owner, &QObject::destroyed, this, nullptr);
                it = stack_.erase(it);
            } else {
                ++it;
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every key press comes between a shortcut check and its release; seeing either
        // ends the delivery of the press before, whose event address may come back.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease) {
            lastEvent_ = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || stack_.empty()) return false;
        // The widget gets the key after its window; it is handled once, at the widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // An unconsumed key travels up to the parents as the same event.
        if (event == lastEvent_ && lastReceiver_ && IsAncestor(widget, lastReceiver_)) return false;
        lastEvent_ = event;
        lastReceiver_ = widget;
        if (widget->window()->property(kOwnKeys).toBool()) return false;
        // Open menus and drop-down lists keep their own keys.
        if (QApplication::activePopupWidget()) return false;
        // Skip owners that were destroyed but not yet removed.
        while (!stack_.empty() && stack_.back().owner.isNull()) stack_.pop_back();
        if (stack_.empty()) return false;
        // A modal window that installed no handler of its own (a message box) keeps its
        // keys: Enter and Escape answer it, not a window behind it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* owner = qobject_cast<QWidget*>(stack_.back().owner.data());
            if (!owner || (owner != modal && !modal->isAncestorOf(owner))) return false;
        }
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if (it->owner.isNull() || !it->Sees(widget)) continue;
            KeyHandler handler = it->handler;  // the handler may pop itself
            return handler && handler(static_cast<QKeyEvent*>(event));
        }
        return false;
    }

private:
    static bool IsAncestor(const QWidget* parent, const QWidget* child) {
        for (const QWidget* w = child->parentWidget(); w; w = w->parentWidget())
            if (w == parent) return true;
        return false;
    }

    std::vector<Entry> stack_;
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

}  // namespace

void PushKeyHandler(QObject* owner, KeyHandler handler, bool ownWindowOnly) {
    if (!owner || !qApp) return;
    KeyHook::Instance().Push(owner, std::move(handler), ownWindowOnly);
}

void RemoveKeyHandler(QObject* owner) {
    if (!qApp) return;
    KeyHook::Instance().Remove(owner);
}

void KeepOwnKeys(QWidget* window) {
    if (window) window->setProperty(kOwnKeys, true);
}

}  // namespace tolvan
