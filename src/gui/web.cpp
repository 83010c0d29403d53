#include "gui/web.h"

#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/install.h"
#include "base/modules.h"
#include "base/paths.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/keyhook.h"
#include "gui/translations.h"
#include "gui/web_backend.h"

QT_BEGIN_NAMESPACE
// Qt's own setter, exported but not in a public header; the engine sets it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tolvan {

namespace {

QList<BrowserWindow*>& Windows() {
    static QList<BrowserWindow*> windows;
    return windows;
}

// "equals or contains"; an empty address matches only an empty one.
bool AddressMatches(const QString& current, const QString& wanted) {
    if (current == wanted) return true;
    return !wanted.isEmpty() && current.contains(wanted);
}

// The engine's views draw through OpenGL contexts shared with one global context, which
// must exist before the engine loads. Qt::AA_ShareOpenGLContexts before QApplication would
// make Qt create it at start-up, loading the OpenGL driver on every start (about 60 ms
// under Xvfb); it is made here instead, the way the engine makes it when it is linked.
// Setting the attribute this late would only draw a warning from Qt: the engine and Qt's
// own OpenGL drawing look for the context itself.
void ShareOpenGLContexts() {
    static QOpenGLContext* shared = nullptr;
    if (QOpenGLContext::globalShareContext()) return;
    shared = new QOpenGLContext;
    shared->create();  // a failed one tells the engine to draw without OpenGL
    qt_gl_set_global_share_context(shared);
    qAddPostRoutine([] {
        if (QOpenGLContext::globalShareContext() == shared) qt_gl_set_global_share_context(nullptr);
        delete shared;
        shared = nullptr;
    });
}

// The web engine module, looked for once. Null when it cannot be loaded.
CreateWebViewBackendFunction WebModule() {
    static const CreateWebViewBackendFunction create = [] {
        ShareOpenGLContexts();
        // The page's own menus in Korean, paid for with the first web window only.
        InstallQtTranslation(QStringLiteral("qtwebengine"));
        std::string errors;
        auto found = reinterpret_cast<CreateWebViewBackendFunction>(LoadModuleSymbol(
            ModulePaths(TOLVAN_WEBENGINE_MODULE), kCreateWebViewBackendSymbol, errors));
        if (!found) qWarning("Tolvan: no web engine module: %s", errors.c_str());
        return found;
    }();
    return create;
}

void BringToFront(QWidget* w) {
    if (!w || !w->isVisible()) return;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

BrowserWindow::BrowserWindow(bool plain, QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Enter and Escape belong to the page and the address bar, not to the program's
    // windows behind (the main window would hide, an alert popup would be confirmed).
    KeepOwnKeys(this);
    resize(1024, 768);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QToolBar(this);
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("EdAddress"));
    connect(address_, &QLineEdit::returnPressed, this,
            [this] { Navigate(address_->text().trimmed()); });

    if (CreateWebViewBackendFunction create = WebModule()) {
        WebViewEvents events;
        events.urlChanged = [this](const QUrl& url) { address_->setText(url.toString()); };
        events.titleChanged = [this](const QString& title) { setWindowTitle(title); };
        events.loadStarted = [this] { loaded_ = false; };
        events.loadFinished = [this](bool ok) {
            loaded_ = true;
            loadOk_ = ok;
            emit documentComplete(Address());
        };
        events.newWindow = [this] { return CreateForPage(); };
        events.dialogsAllowed = [this] { return !hiddenPage_; };
        events.downloadPath = [this](const QString& suggested) {
            return downloadHandler_ && !hiddenPage_ ? downloadHandler_(suggested) : QString();
        };
        events.downloadFinished = [this](const QString& path, bool ok) {
            emit downloadFinished(path, ok);
        };
        view_.reset(create(this, events));
    }

    if (view_) {
        const QList<QAction*> actions = view_->NavigationActions();
        const QStringList texts{QStringLiteral("뒤로"), QStringLiteral("앞으로"),
                                QStringLiteral("새로 고침")};
        for (int i = 0; i < actions.size() && i < texts.size(); ++i) {
            actions[i]->setText(texts[i]);
            actions[i]->setToolTip(texts[i]);
        }
        bar_->addActions(actions);
    }
    bar_->addWidget(address_);

    layout->addWidget(bar_);
    if (view_) {
        view_->Widget()->setObjectName(QStringLiteral("WebView"));
        layout->addWidget(view_->Widget(), 1);
    } else {
        auto* missing = new QLabel(QStringLiteral("웹 보기 모듈을 불러올 수 없습니다."), this);
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1);
    }

    SetBars(!plain);
    Windows().append(this);
}

void BrowserWindow::SetHiddenPage() {
    hiddenPage_ = true;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

WebViewBackend* BrowserWindow::CreateForPage() {
    if (hiddenPage_) return nullptr;
    auto* created = new BrowserWindow(false);
    if (newWindowHandler_) {
        newWindowHandler_(created);
    } else {
        created->show();
    }
    return created->view_.get();
}

BrowserWindow::~BrowserWindow() {
    Windows().removeAll(this);
    view_.reset();  // while the widgets its events touch are still here
}

void BrowserWindow::Navigate(const QString& address) {
    requested_ = address;
    loaded_ = false;
    address_->setText(address);
    if (view_) view_->Navigate(QUrl::fromUserInput(address));
}

QString BrowserWindow::Address() const {
    QString current = view_ ? view_->Url().toString() : QString();
    return current.isEmpty() ? requested_ : current;
}

void BrowserWindow::SetBars(bool visible) {
    bar_->setVisible(visible);
}

void BrowserWindow::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (view_) {
        view_->RunScript(script, std::move(done));
    } else if (done) {
        // Later, as the engine would answer, so callers' chains still end.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QVariant()); });
    }
}

void BrowserWindow::ReadDocument(std::function<void(const QString&)> done) {
    if (!done) return;
    if (!loaded_) {
        QTimer::singleShot(0, this, [done] { done(QString()); });
        return;
    }
    RunScript(QStringLiteral("document.documentElement.outerHTML"),
              [done](const QVariant& v) { done(v.toString()); });
}

void BrowserWindow::Quit() {
    close();
}

void BrowserWindow::SetNewWindowHandler(std::function<void(BrowserWindow*)> handler) {
    newWindowHandler_ = std::move(handler);
}

void BrowserWindow::SetDownloadHandler(std::function<QString(const QString&)> handler) {
    downloadHandler_ = std::move(handler);
}

void BrowserWindow::PostKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                            const QString& text) {
    if (!view_) return;
    view_->PostKey(type, key, modifiers.toInt(), text);
}

QList<BrowserWindow*> BrowserWindow::OpenWindows() {
    return Windows();
}

void BrowserWindow::closeEvent(QCloseEvent* e) {
    if (!quitNoticeSent_) {
        quitNoticeSent_ = true;
        emit quitting(this);
    }
    e->accept();
}

void BrowserSlot::Set(BrowserWindow* window) {
    if (quitConnection_) disconnect(quitConnection_);
    quitConnection_ = {};
    window_ = window;
    if (!window) return;
    quitConnection_ = connect(window, &BrowserWindow::quitting, this, [this] {
        disconnect(quitConnection_);
        quitConnection_ = {};
        window_ = nullptr;
        emit windowQuit();
    });
}

void BrowserSlot::CloseWindow() {
    if (quitConnection_) disconnect(quitConnection_);
    quitConnection_ = {};
    QPointer<BrowserWindow> window = window_;
    window_ = nullptr;
    if (window) window->Quit();
}

BrowserWindow* OpenInBrowser(const QString& address, bool plain) {
    BrowserWindow* found = nullptr;
    for (BrowserWindow* w : BrowserWindow::OpenWindows()) {
        if (AddressMatches(w->Address(), address)) {
            found = w;
            break;
        }
    }
    if (found) {
        found->show();
    } else {
        found = new BrowserWindow(plain);
        found->Navigate(address);
        found->show();
    }
    BringToFront(found);
    return found;
}

bool OpenInTrackedBrowser(BrowserSlot& slot, const QString& address, bool visible, bool plain) {
    bool adopted = false;
    if (BrowserWindow* w = slot.Window()) {
        w->Navigate(address);
    } else {
        for (BrowserWindow* open : BrowserWindow::OpenWindows()) {
            if (!address.isEmpty() && open->Address().contains(address)) {
                slot.Set(open);
                adopted = true;
                break;
            }
        }
        if (!adopted) {
            auto* created = new BrowserWindow(plain);
            slot.Set(created);
            created->Navigate(address);
            if (visible) created->show();
        }
    }
    BringToFront(slot.Window());
    return adopted;
}

void NavigateBrowser(BrowserWindow* window, const QString& address, bool show) {
    if (!window) return;
    window->Navigate(address);
    window->setVisible(show);
    if (show) BringToFront(window);
}

void OpenInChrome(QWidget* owner, const QString& caption, const QString& address,
                  const QString& titleFragment) {
    // Other programs' windows cannot be looked up by title here, so the fragment that
    // would find an open Chrome window goes unused and Chrome gets the address each time.
    Q_UNUSED(titleFragment);
    QString program;
    for (const char* name : {"chromium", "google-chrome"}) {
        program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) break;
    }
    if (!program.isEmpty()) {
        // Only a web address goes on Chrome's command line, so it can never be a switch.
        QUrl url(address.trimmed());
        QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https")) {
            desktop::StartProgram(program, {url.toString(QUrl::FullyEncoded)}, QString());
        } else {
            OpenInBrowser(address, false);
        }
        return;
    }
    if (owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint)) {
        bool shown = owner->isVisible();
        owner->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (shown) owner->show();
    }
    WarnBox(owner, QStringLiteral("크롬을 설치하세요."), caption);
    OpenInBrowser(QString::fromStdString(Install().chromePage), true);
}

std::unique_ptr<WebViewBackend> CreateEmbeddedWebView(QWidget* parent,
                                                      const WebViewEvents& events) {
    CreateWebViewBackendFunction create = WebModule();
    return std::unique_ptr<WebViewBackend>(create ? create(parent, events) : nullptr);
}

void PrepareWebEngine() {
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            if (!flags.isEmpty()) flags += ' ';
            flags += "--no-sandbox";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
}

QString JsStringLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        ushort u = c.unicode();
        switch (u) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\'':
                out += QLatin1String("\\'");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            // Kept out so the literal can sit inside an HTML script element too.
            case '<':
                out += QLatin1String("\\x3C");
                break;
            case '>':
                out += QLatin1String("\\x3E");
                break;
            case 0x2028:
                out += QLatin1String("\\u2028");
                break;
            case 0x2029:
                out += QLatin1String("\\u2029");
                break;
            default:
                if (u < 0x20 || u == 0x7F)
                    out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

}  // namespace tolvan
