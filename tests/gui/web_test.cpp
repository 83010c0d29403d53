// The program's web windows: finding, adopting and navigating them, scripts and documents.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "base/install.h"
#include "gui/web.h"

using namespace tolvan;

namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitLoaded(BrowserWindow* w, const QString& part) {
    return QTest::qWaitFor([&] { return w->LoadFinished() && w->Address().contains(part); }, 20000);
}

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
    }

    void cleanup() {
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) w->Quit();
        FlushDeletes();
        QTRY_VERIFY(BrowserWindow::OpenWindows().isEmpty());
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

        QString caption, text;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            box->accept();
        });
        OpenInChrome(nullptr, QStringLiteral("주식일기"), QStringLiteral("https://example.com/"),
                     QString());
        QCOMPARE(caption, QStringLiteral("주식일기"));
        QCOMPARE(text, QStringLiteral("크롬을 설치하세요."));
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
