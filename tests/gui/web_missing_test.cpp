// Web windows without the web engine module: they say so and every operation still
// answers, instead of the program crashing.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/web.h"

using namespace tolvan;

class WebMissingTest : public QObject {
    Q_OBJECT

private slots:
    void windowsSayTheModuleIsMissing() {
        const QString address = QStringLiteral("https://example.com/kind_a.html");
        BrowserWindow* w = OpenInBrowser(address, false);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Address(), address);
        QVERIFY(w->findChild<QToolBar*>()->isVisibleTo(w));
        QLabel* body = w->findChild<QLabel*>();
        QVERIFY(body);
        QCOMPARE(body->text(), QStringLiteral("웹 보기 모듈을 불러올 수 없습니다."));

        // Found again by a part of its address, and a slot adopts and navigates it.
        QCOMPARE(OpenInBrowser(QStringLiteral("kind_a.html"), true), w);
        BrowserSlot slot;
        QVERIFY(OpenInTrackedBrowser(slot, QStringLiteral("kind_a"), true, true));
        QCOMPARE(slot.Window(), w);
        NavigateBrowser(w, QStringLiteral("https://example.com/kind_b.html"), true);
        QCOMPARE(w->Address(), QStringLiteral("https://example.com/kind_b.html"));

        // Nothing loads, yet callers waiting for an answer get one.
        QSignalSpy complete(w, &BrowserWindow::documentComplete);
        bool scriptAnswered = false, documentAnswered = false;
        w->RunScript(QStringLiteral("1 + 1"), [&](const QVariant& v) {
            QVERIFY(!v.isValid());
            scriptAnswered = true;
        });
        w->RunScript(QStringLiteral("1 + 1"));
        w->ReadDocument([&](const QString& html) {
            QVERIFY(html.isEmpty());
            documentAnswered = true;
        });
        QTRY_VERIFY(scriptAnswered && documentAnswered);
        QVERIFY(!w->LoadFinished());
        QCOMPARE(complete.count(), 0);

        QPointer<BrowserWindow> gone(w);
        slot.CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(gone.isNull());
        QVERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    // The desktop seam reports the open as failed; the window has said why, no box.
    void openAddressFails() {
        BoxScript boxes;
        QVERIFY(!desktop::OpenAddress(QStringLiteral("https://example.com/x"), true));
        QVERIFY(boxes.Shown().isEmpty());
        QCOMPARE(BrowserWindow::OpenWindows().size(), 1);
        QVERIFY(!BrowserWindow::OpenWindows()[0]->CanShowPages());
        BrowserWindow::OpenWindows()[0]->Quit();
    }
};

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    WebMissingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_missing_test.moc"
