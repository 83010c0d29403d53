/*
 * Shows message boxes, or hands them to a test script when one is installed. The box functions
 * meet in Show(), which asks BoxScript::Current() first and builds a QMessageBox when there is no
 * script; notices and the modeless warning look up the script themselves. Windows meant to stay
 * above the alert popups carry a dynamic property, set by KeepAbovePopups() and looked for by
 * RaiseBoxesAbovePopups() each time popups may have covered them.
 */
#include "gui/dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "gui/hi.h"
#include "gui/keyhook.h"

namespace tolvan {

namespace {

constexpr char kAbovePopups[] = "tolvanAbovePopups";

// Modal to the owner's window, so the popups (windows of their own) stay usable beside it.
void PrepareBox(QMessageBox& box, QWidget* owner) {
    // Without an owner the modality is left alone, and exec() then blocks the whole application.
    if (owner) box.setWindowModality(Qt::WindowModal);
    // Names and typed texts are quoted in boxes: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    KeepAbovePopups(&box);
}

// A reference, so that the constructor and destructor of BoxScript can assign through it.
BoxScript*& CurrentScript() {
    static BoxScript* script = nullptr;
    return script;
}

BoxAnswer Show(QWidget* owner, BoxKind kind, const QString& text, const QString& caption) {
    if (BoxScript* script = BoxScript::Current()) return script->Take({kind, caption, text});
    if (kind == BoxKind::Question) {
        QMessageBox box(QMessageBox::Information, caption, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        box.setDefaultButton(QMessageBox::Yes);
        PrepareBox(box, owner);
        switch (box.exec()) {
            case QMessageBox::Yes:
                return BoxAnswer::Yes;
            case QMessageBox::No:
                return BoxAnswer::No;
            // Escape and the window's close button end here too, since the box has a Cancel
            // button.
            default:
                return BoxAnswer::Cancel;
        }
    }
    QMessageBox box(kind == BoxKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    caption, text, QMessageBox::Ok, owner);
    PrepareBox(box, owner);
    box.exec();
    return BoxAnswer::Ok;
}

}  // namespace

void WarnBox(QWidget* owner, const QString& text, const QString& caption) {
    Show(owner, BoxKind::Warning, text, caption);
}

void InfoBox(QWidget* owner, const QString& text, const QString& caption) {
    Show(owner, BoxKind::Information, text, caption);
}

BoxAnswer AskBox(QWidget* owner, const QString& text, const QString& caption) {
    return Show(owner, BoxKind::Question, text, caption);
}

void NoticeBox(QWidget* owner, const QString& text) {
    if (BoxScript* script = BoxScript::Current()) {
        script->Take({BoxKind::Information, {}, text, true});
        return;
    }
    ShowNotice(owner, text);
}

// Call it before the box is shown: changing a window flag hides a window that is already visible.
void KeepAbovePopups(QWidget* box) {
    if (!box) return;
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setProperty(kAbovePopups, true);
}

void RaiseBoxesAbovePopups() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->property(kAbovePopups).toBool()) w->raise();
}

void WarnBoxModeless(QPointer<QMessageBox>& box, QWidget* owner, const QString& text,
                     const QString& caption) {
    if (box) {
        box->setText(text);
        box->raise();
        return;
    }
    // The script's answer is dropped, since nobody waits for one here, and the real box follows.
    if (BoxScript* script = BoxScript::Current()) script->Take({BoxKind::Warning, caption, text});
    box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    // Closing deletes the box, which clears the caller's QPointer; the next warning then builds a
    // new one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The alert popups stay on top; a box beneath one would go unseen.
    KeepAbovePopups(box);
    // Not modal, so the program-wide keys would pass it by: Enter and Escape answer it.
    KeepOwnKeys(box);
    box->show();
    box->raise();
    box->activateWindow();
}

// Scripts nest: each remembers the one before it and puts it back when destroyed, so they have to
// go in reverse order of creation.
BoxScript::BoxScript() : previous_(CurrentScript()) {
    CurrentScript() = this;
}

BoxScript::~BoxScript() {
    CurrentScript() = previous_;
}

BoxScript* BoxScript::Current() {
    return CurrentScript();
}

QStringList BoxScript::Texts() const {
    QStringList texts;
    for (const BoxRecord& r : shown_) texts << r.text;
    return texts;
}

// Only questions use up answers. With a single Yes queued, a warning returns Ok, the next question
// Yes and the one after it Cancel.
BoxAnswer BoxScript::Take(const BoxRecord& record) {
    shown_ << record;
    if (record.kind != BoxKind::Question) return BoxAnswer::Ok;
    if (answers_.empty()) return BoxAnswer::Cancel;
    BoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace tolvan
