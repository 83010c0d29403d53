#include "gui/web.h"

#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "base/install.h"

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

void BringToFront(QWidget* w) {
    if (!w || !w->isVisible()) return;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

// Pages ask for new windows (window.open, target=_blank) through this.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(BrowserWindow* window, QObject* parent) : QWebEnginePage(parent), window_(window) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        auto* created = new BrowserWindow(false);
        if (window_ && window_->newWindowHandler_) {
            window_->newWindowHandler_(created);
        } else {
            created->show();
        }
        return created->Page();
    }

private:
    QPointer<BrowserWindow> window_;
};

BrowserWindow::BrowserWindow(bool plain, QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1024, 768);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    view_ = new QWebEngineView(this);
    view_->setPage(new BrowserPage(this, view_));

    bar_ = new QToolBar(this);
    bar_->addAction(view_->pageAction(QWebEnginePage::Back));
    bar_->addAction(view_->pageAction(QWebEnginePage::Forward));
    bar_->addAction(view_->pageAction(QWebEnginePage::Reload));
    address_ = new QLineEdit(this);
    bar_->addWidget(address_);
    connect(address_, &QLineEdit::returnPressed, this,
            [this] { Navigate(address_->text().trimmed()); });

    layout->addWidget(bar_);
    layout->addWidget(view_, 1);

    connect(view_, &QWebEngineView::urlChanged, this,
            [this](const QUrl& url) { address_->setText(url.toString()); });
    connect(view_, &QWebEngineView::titleChanged, this,
            [this](const QString& title) { setWindowTitle(title); });
    connect(view_, &QWebEngineView::loadStarted, this, [this] { loaded_ = false; });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool) {
        loaded_ = true;
        emit documentComplete(Address());
    });

    SetBars(!plain);
    Windows().append(this);
}

BrowserWindow::~BrowserWindow() {
    Windows().removeAll(this);
}

void BrowserWindow::Navigate(const QString& address) {
    requested_ = address;
    loaded_ = false;
    address_->setText(address);
    view_->setUrl(QUrl::fromUserInput(address));
}

QString BrowserWindow::Address() const {
    QString current = view_->url().toString();
    return current.isEmpty() ? requested_ : current;
}

void BrowserWindow::SetBars(bool visible) {
    bar_->setVisible(visible);
}

QWebEnginePage* BrowserWindow::Page() const {
    return view_->page();
}

void BrowserWindow::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
    view_->page()->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
        if (done) done(result);
    });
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
            QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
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
    QMessageBox::warning(owner, caption, QStringLiteral("크롬을 설치하세요."));
    OpenInBrowser(QString::fromStdString(Install().chromePage), true);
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
