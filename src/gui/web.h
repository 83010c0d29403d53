// The program's own web windows (Qt WebEngine, loaded on the first one) and the browser
// operations on them.
#pragma once

#include <functional>
#include <memory>

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QVariant;
class QLineEdit;
class QToolBar;

namespace tolvan {

class WebViewBackend;
struct WebViewEvents;

class BrowserWindow : public QWidget {
    Q_OBJECT
public:
    // plain: no tool and address bar, resizable.
    explicit BrowserWindow(bool plain, QWidget* parent = nullptr);
    ~BrowserWindow() override;

    void Navigate(const QString& address);
    QString Address() const;  // current address
    void SetBars(bool visible);
    // Runs a script in the page; the callback gets the result (or an invalid QVariant).
    // Without the web engine module the window only shows that it is missing: nothing
    // loads, scripts give an invalid QVariant and documents are empty.
    void RunScript(const QString& script, std::function<void(const QVariant&)> done = {});
    // The document's HTML (the root element's outerHTML) asynchronously; empty when not
    // loaded.
    void ReadDocument(std::function<void(const QString&)> done);
    bool LoadFinished() const { return loaded_; }
    // Whether the last load that finished succeeded (false for a failed one).
    bool LoadSucceeded() const { return loadOk_; }
    // A page nobody sees: it opens no windows and no dialogs of its own, and never takes
    // the focus.
    void SetHiddenPage();
    // False without the web engine module: the window only says that it is missing.
    bool CanShowPages() const { return view_ != nullptr; }
    void Quit();  // closes and destroys the window
    // A new window asked for by the page (window.open, target=_blank) arrives here
    // when a handler is set; else it opens as a new BrowserWindow.
    void SetNewWindowHandler(std::function<void(BrowserWindow*)> handler);

    static QList<BrowserWindow*> OpenWindows();  // in the order they were opened

    // Downloads the page starts are saved at the path the handler gives (empty: refused);
    // without a handler they are refused.
    void SetDownloadHandler(std::function<QString(const QString& suggestedName)> handler);
    // Gives the page's focused element a key press or release, also on a page nobody sees.
    void PostKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text);

signals:
    void quitting(BrowserWindow* window);  // the window is closing
    void documentComplete(const QString& address);
    void downloadFinished(const QString& path, bool ok);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    WebViewBackend* CreateForPage();  // a window the page asked for

    std::unique_ptr<WebViewBackend> view_;  // null without the web engine module
    QToolBar* bar_ = nullptr;
    QLineEdit* address_ = nullptr;
    bool loaded_ = false;
    bool loadOk_ = false;
    bool hiddenPage_ = false;
    bool quitNoticeSent_ = false;
    QString requested_;  // the address asked for, until the page reports its own
    std::function<void(BrowserWindow*)> newWindowHandler_;
    std::function<QString(const QString&)> downloadHandler_;
};

// A caller's reference to a browser window it opened or adopted.
class BrowserSlot : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    BrowserWindow* Window() const { return window_; }
    void Set(BrowserWindow* window);  // listens for its quit notice and empties itself
    void Clear() { Set(nullptr); }
    void CloseWindow();  // detach and quit; an empty slot or a gone window is skipped

signals:
    void windowQuit();

private:
    QPointer<BrowserWindow> window_;
    QMetaObject::Connection quitConnection_;
};

// Finds an open window whose address equals or contains `address`, else opens one.
BrowserWindow* OpenInBrowser(const QString& address, bool plain);
// Returns whether an open window was adopted into the slot.
bool OpenInTrackedBrowser(BrowserSlot& slot, const QString& address, bool visible, bool plain);
void NavigateBrowser(BrowserWindow* window, const QString& address, bool show);
// chromium or google-chrome from PATH; else "크롬을 설치하세요." and chromePage.
void OpenInChrome(QWidget* owner, const QString& caption, const QString& address,
                  const QString& titleFragment);

// A web view inside another window (players, previews): no browser window, never listed
// or reused by OpenInBrowser. Null without the web engine module.
std::unique_ptr<WebViewBackend> CreateEmbeddedWebView(QWidget* parent, const WebViewEvents& events);

// Web engine set up before QApplication: sandbox off only when running as root. The engine
// itself is loaded with the first web window.
void PrepareWebEngine();

// `text` as a double-quoted JavaScript string literal, safe inside a script element too;
// every value put into a script goes through it.
QString JsStringLiteral(const QString& text);

}  // namespace tolvan
