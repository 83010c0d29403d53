// The web engine behind BrowserWindow. It lives in a module that is loaded with the first
// web window, so programs start without paying for the engine (its libraries and its
// start-up work), and a missing engine costs the web windows only.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

class QAction;
class QWidget;

namespace tolvan {

class WebViewBackend;

// What the view reports to its window; any of them may be empty.
struct WebViewEvents {
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    std::function<void(const QUrl&)> urlChanged;
    std::function<void(const QString&)> titleChanged;
    // The page asks for a new window (window.open, target=_blank): the backend of the
    // window that takes it, made by the same module, or null to refuse.
    std::function<WebViewBackend*()> newWindow;
    // False: the page's alert, confirm, prompt and file dialogs are answered as cancelled
    // without showing anything (pages nobody sees).
    std::function<bool()> dialogsAllowed;
    // The page starts a download: the full path to save it to, or empty to refuse.
    std::function<QString(const QString& suggestedName)> downloadPath;
    std::function<void(const QString& path, bool ok)> downloadFinished;
};

class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;              // deletes the view as well
    virtual QWidget* Widget() = 0;                    // the view, a child of the parent given
    virtual QList<QAction*> NavigationActions() = 0;  // back, forward, reload
    virtual void Navigate(const QUrl& url) = 0;
    virtual QUrl Url() const = 0;
    // The callback gets the result, or an invalid QVariant.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // A key press or release for the page's focused element, also on a page nobody sees.
    virtual void PostKey(int type, int key, int modifiers, const QString& text) = 0;
};

// The module's only export, looked up by this name.
using CreateWebViewBackendFunction = WebViewBackend* (*)(QWidget* parent,
                                                         const WebViewEvents& events);
inline constexpr char kCreateWebViewBackendSymbol[] = "TolvanCreateWebViewBackend";

}  // namespace tolvan
