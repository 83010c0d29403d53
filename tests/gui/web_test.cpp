// The program's web windows: finding, adopting and navigating them, scripts and documents.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "base/install.h"
#include "gui/borderless.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/keyhook.h"
#include "gui/web.h"

using namespace tolvan;

namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitLoaded(BrowserWindow* w, const QString& part) {
    return QTest::qWaitFor([&] { return w->LoadFinished() && w->Address().contains(part); }, 20000);
}

// The script's value in the page, once it answers.
QVariant Eval(BrowserWindow* w, const QString& script) {
    QVariant result;
    bool done = false;
    w->RunScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? result : QVariant();
}

// Waits until the page's counter reaches `count`.
bool WaitCount(BrowserWindow* w, const char* counter, int count) {
    const QString script = QStringLiteral("window.%1").arg(QLatin1String(counter));
    return QTest::qWaitFor([&] { return Eval(w, script).toInt() >= count; }, 10000);
}

// Puts the keyboard into the page's text field, as a click into it would.
bool FocusPage(BrowserWindow* w) {
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) return false;
    QWidget* view = w->findChild<QWidget*>(QStringLiteral("WebView"));
    if (!view) return false;
    view->setFocus();
    Eval(w, QStringLiteral("document.getElementById('q').focus()"));
    return QTest::qWaitFor([&] { return Eval(w, QStringLiteral("window.focused")).toBool(); },
                           10000);
}

// Counts the times a window is blocked by a modal one.
class BlockCounter : public QObject {
public:
    explicit BlockCounter(QWidget* window) { window->installEventFilter(this); }
    int blocked = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) ++blocked;
        return false;
    }
};

}  // namespace

class WebTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        for (const char* name : {"kind_a.html", "kind_b.html"}) {
            QFile f(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("<html><head><title>") + name +
                    "</title></head><body><p id=\"m\">marker " + name + "</p></body></html>");
        }
        // A page that counts what reaches it: clicks on its button, Escape, submits of
        // its one-field form (Enter in the field).
        QFile form(dir_.filePath(QStringLiteral("form.html")));
        QVERIFY(form.open(QIODevice::WriteOnly));
        form.write(R"(<html><head><title>form</title></head><body style="margin:0">
<button id="b" style="width:300px;height:200px"
 onclick="window.clicks++">b</button>
<form onsubmit="window.submits++; return false;"><input id="q"></form>
<script>
window.clicks = 0; window.submits = 0; window.escapes = 0; window.focused = false;
document.getElementById('q').onfocus = () => { window.focused = true; };
document.addEventListener('keydown', e => { if (e.key === 'Escape') window.escapes++; });
</script></body></html>)");
    }

    void cleanup() {
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) w->Quit();
        FlushDeletes();
        QTRY_VERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    void toolBarInKorean() {
        BrowserWindow w(false);
        QStringList texts;
        for (QAction* a : w.findChild<QToolBar*>()->actions())
            if (!a->text().isEmpty()) texts << a->text();
        QCOMPARE(texts, (QStringList{"뒤로", "앞으로", "새로 고침"}));
    }

    void trackedBrowserAdoptsThenNavigates() {
        const QString a = Url("kind_a.html");
        BrowserWindow* opened = OpenInBrowser(a, true);
        QVERIFY(WaitLoaded(opened, "kind_a.html"));
        QVERIFY(opened->isVisible());
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);

        // An open window whose address contains the given one is adopted as it is.
        BrowserSlot slot;
        QVERIFY(OpenInTrackedBrowser(slot, QStringLiteral("kind_a.html"), true, true));
        QCOMPARE(slot.Window(), opened);
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);

        // The next call navigates the slot's window instead of opening another.
        QVERIFY(!OpenInTrackedBrowser(slot, Url("kind_b.html"), true, true));
        QCOMPARE(slot.Window(), opened);
        QVERIFY(WaitLoaded(opened, "kind_b.html"));
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);

        // OpenInBrowser finds the window by a part of its address too.
        QCOMPARE(OpenInBrowser(QStringLiteral("kind_b.html"), false), opened);

        QString html;
        opened->ReadDocument([&](const QString& doc) { html = doc; });
        QTRY_VERIFY_WITH_TIMEOUT(!html.isEmpty(), 10000);
        QVERIFY(html.contains(QStringLiteral("marker kind_b.html")));

        // The window quitting on its own empties the slot.
        QSignalSpy quit(&slot, &BrowserSlot::windowQuit);
        opened->close();
        QCOMPARE(quit.count(), 1);
        QVERIFY(!slot.Window());
    }

    void slotOpensAndClosesItsOwnWindow() {
        BrowserSlot slot;
        QVERIFY(!OpenInTrackedBrowser(slot, Url("kind_a.html"), false, true));
        QPointer<BrowserWindow> w = slot.Window();
        QVERIFY(w);
        QVERIFY(!w->isVisible());  // asked for hidden
        QVERIFY(WaitLoaded(w, "kind_a.html"));

        QSignalSpy quit(&slot, &BrowserSlot::windowQuit);
        slot.CloseWindow();
        QVERIFY(!slot.Window());
        QCOMPARE(quit.count(), 0);  // detached before it quit
        FlushDeletes();
        QTRY_VERIFY(w.isNull());
        slot.CloseWindow();  // empty: nothing happens
    }

    void scriptsGetEscapedValues() {
        BrowserWindow* w = OpenInBrowser(Url("kind_a.html"), true);
        QVERIFY(WaitLoaded(w, "kind_a.html"));
        const QString nasty =
            QStringLiteral("005930\"; alert(1); \"' \\ \n\r\t </script><b> \u2028 끝");
        QVariant result;
        bool done = false;
        w->RunScript(QStringLiteral("(%1)").arg(JsStringLiteral(nasty)), [&](const QVariant& v) {
            result = v;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(result.toString(), nasty);
    }

    void pageOpensANewWindow() {
        BrowserWindow* w = OpenInBrowser(Url("kind_a.html"), true);
        QVERIFY(WaitLoaded(w, "kind_a.html"));
        QPointer<BrowserWindow> created;
        w->SetNewWindowHandler([&](BrowserWindow* n) { created = n; });
        w->RunScript(QStringLiteral("window.open(%1)").arg(JsStringLiteral(Url("kind_b.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(created, 10000);
        QVERIFY(WaitLoaded(created, "kind_b.html"));
        QCOMPARE(BrowserWindow::OpenWindows().size(), 2);
    }

    void keysTypedIntoAWebWindowReachIt() {
        QWidget elsewhere;
        elsewhere.show();
        // The main window's handling: Escape anywhere hides it.
        QObject mainWindow;
        int mainEscapes = 0;
        PushKeyHandler(&mainWindow, [&](QKeyEvent* e) {
            if (e->key() != Qt::Key_Escape) return false;
            ++mainEscapes;
            return true;
        });
        BrowserWindow* w = OpenInBrowser(Url("form.html"), false);
        QVERIFY(WaitLoaded(w, "form.html"));
        QVERIFY(FocusPage(w));

        // Escape in the page and in the address bar stays in the web window.
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        QVERIFY(WaitCount(w, "escapes", 1));
        auto* address = w->findChild<QLineEdit*>(QStringLiteral("EdAddress"));
        QVERIFY(address);
        QTest::keyClick(address, Qt::Key_Escape);
        QCOMPARE(mainEscapes, 0);

        // Enter in the page's form while a popup is open submits the form.
        AlertCenter alerts(nullptr, nullptr, nullptr);
        alerts.ShowAlert(QStringLiteral("목표가 도달"), false, false, {}, QString(), 0);
        TFrmHi* popup = alerts.SlotWindow(0);
        QVERIFY(FocusPage(w));
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        QVERIFY(WaitCount(w, "submits", 1));
        QVERIFY(!popup->Finished());

        // Anywhere else the popup, and after it the main window, have their keys.
        QTest::keyClick(&elsewhere, Qt::Key_Return);
        QVERIFY(popup->Finished());
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QCOMPARE(mainEscapes, 1);
        QCOMPARE(Eval(w, QStringLiteral("window.escapes")).toInt(), 1);
        alerts.Clear();
        RemoveKeyHandler(&mainWindow);
    }

    void webWindowUsableUnderAModalWindow() {
        QWidget owner;  // the main window
        owner.show();
        BlockCounter ownerBlocks(&owner);
        BrowserWindow* before = OpenInBrowser(Url("kind_a.html"), true);
        BlockCounter beforeBlocks(before);
        BorderlessWindow modal(&owner, TitleStyle{});
        bool checked = false;
        auto check = [&] {
            QVERIFY(modal.isVisible());
            BrowserWindow* w = OpenInBrowser(Url("form.html"), true);
            BlockCounter blocks(w);
            QVERIFY(WaitLoaded(w, "form.html"));
            QVERIFY(FocusPage(w));
            // A click on the page and a key typed into it get there, through the window.
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
            QVERIFY(WaitCount(w, "clicks", 1));
            QVERIFY(FocusPage(w));
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
            QVERIFY(WaitCount(w, "escapes", 1));
            QVERIFY(modal.isVisible());  // the key was the page's, not the modal window's
            // Neither web window is blocked, so a close from the desktop is honoured too.
            QCOMPARE(blocks.blocked, 0);
            QCOMPARE(beforeBlocks.blocked, 0);
            QPointer<BrowserWindow> gone(w);
            w->close();
            FlushDeletes();
            QVERIFY(gone.isNull());
            QVERIFY(modal.isVisible());
            checked = true;
        };
        QTimer::singleShot(0, &modal, [&] {
            check();
            modal.reject();
        });
        modal.exec();
        QVERIFY(checked);
        QVERIFY(ownerBlocks.blocked > 0);  // its owner was blocked all the while
        // Afterwards it is an ordinary window again: shown, it blocks nothing.
        QCOMPARE(modal.windowModality(), Qt::NonModal);
    }

    void chromeGetsTheAddressAsOneArgument() {
        // A stand-in "chromium" that writes down what it was given.
        QTemporaryDir bin;
        const QString log = bin.filePath("args.txt");
        QFile script(bin.filePath("chromium"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     log.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner |
                              QFileDevice::WriteOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));

        const QString address = QStringLiteral("https://example.com/a b?q=1;touch x&y=$(id)");
        OpenInChrome(nullptr, QStringLiteral("Tolvan"), address, QStringLiteral("Chrome"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 0, 5000);
        QTest::qWait(100);  // the stand-in has finished writing
        QFile args(log);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QList<QByteArray> given = args.readAll().trimmed().split('\n');
        QCOMPARE(given.size(), 1);
        QCOMPARE(QUrl(QString::fromUtf8(given[0])), QUrl(address));
        QFile::remove(log);

        // Something that is not a web address never reaches Chrome's command line.
        OpenInChrome(nullptr, QStringLiteral("Tolvan"), Url("kind_a.html"), QString());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(log));
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);

        // The start goes through the desktop seam: with a recorder nothing runs.
        {
            DesktopRecorder recorder;
            OpenInChrome(nullptr, QStringLiteral("Tolvan"), address, QString());
            QCOMPARE(recorder.Requests().size(), size_t(1));
            const DesktopRecorder::Request& start = recorder.Requests()[0];
            QCOMPARE(start.kind, DesktopRecorder::Request::Program);
            QCOMPARE(start.target, bin.filePath("chromium"));
            QCOMPARE(start.arguments.size(), 1);
            QCOMPARE(QUrl(start.arguments[0]), QUrl(address));
        }
        QTest::qWait(300);
        QVERIFY(!QFile::exists(log));
        qputenv("PATH", path);
    }

    void withoutChromeTheDownloadPageOpens() {
        InstallConfig config = Install();
        const InstallConfig saved = config;
        config.chromePage = Url("kind_b.html").toStdString();
        SetInstall(config);
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));

        BoxScript boxes;
        OpenInChrome(nullptr, QStringLiteral("주식일기"), QStringLiteral("https://example.com/"),
                     QString());
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("주식일기"));
        QCOMPARE(boxes.Shown()[0].text, QStringLiteral("크롬을 설치하세요."));
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);
        BrowserWindow* page = BrowserWindow::OpenWindows().first();
        QVERIFY(WaitLoaded(page, "kind_b.html"));
        QVERIFY(!page->findChild<QToolBar*>()->isVisibleTo(page));  // plain window
        qputenv("PATH", path);
        SetInstall(saved);
    }

private:
    QString Url(const char* name) const {
        return QUrl::fromLocalFile(dir_.filePath(QString::fromLatin1(name))).toString();
    }

    QTemporaryDir dir_;
};

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    WebTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_test.moc"
