// Qt WebEngine behind BrowserWindow, loaded by web.cpp on the first web window.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "gui/web_backend.h"

namespace tolvan {

namespace {

class EngineBackend;

// New windows asked for by the page go to the window's events.
class EnginePage : public QWebEnginePage {
public:
    // The page is a child of the view and dies with it. The backend pointer is not owned; it stays
    // usable because the backend deletes the view in its own destructor.
    EnginePage(EngineBackend* backend, QObject* parent)
        : QWebEnginePage(parent), backend_(backend) {}

protected:
    // Returning null refuses the window; otherwise the engine loads the requested content into the
    // page returned.
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (DialogsAllowed()) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    // The short circuit matters: the base call is what shows the dialog, so with dialogs off it
    // must not run, and false reads as Cancel.
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return DialogsAllowed() && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    // On a refusal `result` is left untouched, since false already tells the script that the
    // prompt was cancelled.
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& value,
                          QString* result) override {
        return DialogsAllowed() && QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
    }
    // An empty list is how the engine sees a cancelled file dialog.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old,
                            const QStringList& types) override {
        return DialogsAllowed() ? QWebEnginePage::chooseFiles(mode, old, types) : QStringList();
    }

private:
    bool DialogsAllowed() const;

    EngineBackend* backend_;
};

class EngineBackend final : public WebViewBackend {
public:
    // The handlers are copied, so the caller's struct need not outlive this call. Each connection
    // below uses the view as its context object, so the lambdas holding `this` are disconnected
    // when the view goes.
    EngineBackend(QWidget* parent, const WebViewEvents& events)
        : events_(events), view_(new QWebEngineView(parent)) {
        page_ = new EnginePage(this, view_);
        view_->setPage(page_);
        QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
            if (events_.urlChanged) events_.urlChanged(url);
        });
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& title) {
            if (events_.titleChanged) events_.titleChanged(title);
        });
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
            if (events_.loadStarted) events_.loadStarted();
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (events_.loadFinished) events_.loadFinished(ok);
        });
        // The profile is shared by every view: each takes only its own page's downloads.
        QObject::connect(page_->profile(), &QWebEngineProfile::downloadRequested, view_,
                         [this](QWebEngineDownloadRequest* request) { Download(request); });
    }

    ~EngineBackend() override {
        // The window is going: nothing the view says while it ends may reach it.
        events_ = {};
        // A parent widget may have destroyed the view already; the QPointer is then null and the
        // delete does nothing.
        delete view_;
    }

    QWidget* Widget() override { return view_; }

    QList<QAction*> NavigationActions() override {
        // These actions belong to the page, so a toolbar may show them but must not delete them.
        return {view_->pageAction(QWebEnginePage::Back), view_->pageAction(QWebEnginePage::Forward),
                view_->pageAction(QWebEnginePage::Reload)};
    }

    void Navigate(const QUrl& url) override { view_->setUrl(url); }

    void PostKey(int type, int key, int modifiers, const QString& text) override {
        // Key input is handled by the view's focus proxy, not by the view itself. Without one
        // there is nothing to receive the key, and it is dropped.
        QWidget* proxy = view_ ? view_->focusProxy() : nullptr;
        if (!proxy) return;
        // A page nobody sees never has the keyboard focus: its view is told it has, so the
        // engine takes the keys for the page's focused element.
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(proxy, &focus);
        QKeyEvent event(static_cast<QEvent::Type>(type), key, Qt::KeyboardModifiers(modifiers),
                        text);
        // sendEvent delivers before it returns, which is why both events can live on the stack;
        // the focus event has to come first.
        QCoreApplication::sendEvent(proxy, &event);
    }

    void Download(QWebEngineDownloadRequest* request) {
        // With three views open, one download runs this slot three times, and two of them leave
        // here. The state test also leaves alone a request that was already accepted or cancelled.
        if (request->page() != page_ ||
            request->state() != QWebEngineDownloadRequest::DownloadRequested)
            return;
        const QString path =
            events_.downloadPath ? events_.downloadPath(request->suggestedFileName()) : QString();
        if (path.isEmpty()) return;  // not accepted: the engine drops it
        const QFileInfo info(path);
        // The engine takes directory and name separately: "/tmp/a/report.pdf" becomes "/tmp/a" and
        // "report.pdf". Both must be set before accept(), after which they can't change.
        request->setDownloadDirectory(info.absolutePath());
        request->setDownloadFileName(info.fileName());
        QObject::connect(
            request, &QWebEngineDownloadRequest::isFinishedChanged, view_, [this, request] {
                // Finished covers cancelled and interrupted downloads too, so `ok` is true only
                // for the completed state.
                if (!request->isFinished() || !events_.downloadFinished) return;
                events_.downloadFinished(
                    QDir(request->downloadDirectory()).filePath(request->downloadFileName()),
                    request->state() == QWebEngineDownloadRequest::DownloadCompleted);
            });
        request->accept();
    }

    QUrl Url() const override { return view_->url(); }

    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override {
        // The call returns before the script's result is known. `done` is moved into the engine's
        // callback to live until then, and may be empty.
        page_->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
            if (done) done(result);
        });
    }

    // Without a handler dialogs are allowed; only a handler that answers false silences them.
    bool DialogsAllowed() const { return !events_.dialogsAllowed || events_.dialogsAllowed(); }

    QWebEnginePage* NewWindowPage() {
        if (!events_.newWindow) return nullptr;
        // Every backend comes from this module's factory.
        auto* created = static_cast<EngineBackend*>(events_.newWindow());
        // The new window's backend stays with the window that made it; only its page is lent to
        // the engine.
        return created ? created->page_.data() : nullptr;
    }

private:
    WebViewEvents events_;
    // Guarded pointers, because the view is also owned by its parent widget and the page by the
    // view: either can vanish before this object does.
    QPointer<QWebEngineView> view_;
    QPointer<EnginePage> page_;
};

// Defined down here because the body needs the complete EngineBackend.
bool EnginePage::DialogsAllowed() const {
    return backend_->DialogsAllowed();
}

QWebEnginePage* EnginePage::createWindow(WebWindowType) {
    return backend_->NewWindowPage();
}

}  // namespace

}  // namespace tolvan

// C linkage keeps the exported name unmangled, so it must match kCreateWebViewBackendSymbol, and
// the signature must match CreateWebViewBackendFunction. The caller owns the returned object.
extern "C" Q_DECL_EXPORT tolvan::WebViewBackend* TolvanCreateWebViewBackend(
    QWidget* parent, const tolvan::WebViewEvents& events) {
    return new tolvan::EngineBackend(parent, events);
}
