// Qt WebEngine behind BrowserWindow, loaded by web.cpp on the first web window.
#include <QAction>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "gui/web_backend.h"

namespace tolvan {

namespace {

class EngineBackend;

// New windows asked for by the page go to the window's events.
class EnginePage : public QWebEnginePage {
public:
    EnginePage(EngineBackend* backend, QObject* parent)
        : QWebEnginePage(parent), backend_(backend) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (DialogsAllowed()) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return DialogsAllowed() && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& value,
                          QString* result) override {
        return DialogsAllowed() && QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
    }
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
    }

    ~EngineBackend() override {
        // The window is going: nothing the view says while it ends may reach it.
        events_ = {};
        delete view_;
    }

    QWidget* Widget() override { return view_; }

    QList<QAction*> NavigationActions() override {
        return {view_->pageAction(QWebEnginePage::Back), view_->pageAction(QWebEnginePage::Forward),
                view_->pageAction(QWebEnginePage::Reload)};
    }

    void Navigate(const QUrl& url) override { view_->setUrl(url); }

    QUrl Url() const override { return view_->url(); }

    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override {
        page_->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
            if (done) done(result);
        });
    }

    bool DialogsAllowed() const { return !events_.dialogsAllowed || events_.dialogsAllowed(); }

    QWebEnginePage* NewWindowPage() {
        if (!events_.newWindow) return nullptr;
        // Every backend comes from this module's factory.
        auto* created = static_cast<EngineBackend*>(events_.newWindow());
        return created ? created->page_.data() : nullptr;
    }

private:
    WebViewEvents events_;
    QPointer<QWebEngineView> view_;
    QPointer<EnginePage> page_;
};

bool EnginePage::DialogsAllowed() const {
    return backend_->DialogsAllowed();
}

QWebEnginePage* EnginePage::createWindow(WebWindowType) {
    return backend_->NewWindowPage();
}

}  // namespace

}  // namespace tolvan

extern "C" Q_DECL_EXPORT tolvan::WebViewBackend* TolvanCreateWebViewBackend(
    QWidget* parent, const tolvan::WebViewEvents& events) {
    return new tolvan::EngineBackend(parent, events);
}
