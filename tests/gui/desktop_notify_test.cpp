// Balloons and alert texts on the desktop's notification service of a private bus, and
// the tray balloon when the service is missing or does not answer.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gui/desktop_notify.h"
#include "gui/hi.h"
#include "gui/qtext.h"
#include "gui/sound.h"
#include "notify_bus.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

const QString kNotify = QStringLiteral("Notify");
const QString kClose = QStringLiteral("CloseNotification");

DesktopNotifier& N() {
    return DesktopNotifier::Instance();
}

// Until the notifier has heard of the name's new owner (or its going).
void SettleOwner() {
    QTest::qWait(100);
}

}  // namespace

class DesktopNotifyTest : public QObject {
    Q_OBJECT
private slots:
    void init() { SettleOwner(); }

    void withoutTheServiceTheTrayAtOnceUntilItComes() {
        QSignalSpy tray(&N(), &DesktopNotifier::shownOnTray);
        // First of all (nothing known yet): the bus's error says there is no service.
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("one"),
                    QSystemTrayIcon::Information, 10000);
        QTRY_COMPARE(tray.count(), 1);
        QCOMPARE(tray[0][1].toString(), QStringLiteral("one"));
        QCOMPARE(tray[0][2].toInt(), 10000);
        // Known to be missing: the tray before the call returns.
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("two"),
                    QSystemTrayIcon::Information, 10000);
        QCOMPARE(tray.count(), 2);

        // The name appears: balloons go to it again.
        NotifyStandIn server;
        QVERIFY(server.Start());
        SettleOwner();
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("three"),
                    QSystemTrayIcon::Information, 10000);
        QTRY_COMPARE(server.Calls(kNotify).size(), size_t(1));
        QTest::qWait(100);
        QCOMPARE(tray.count(), 2);
    }

    void balloonsReplaceEachOtherAndTheHideClosesThem() {
        NotifyStandIn server;
        QVERIFY(server.Start());
        SettleOwner();
        QSignalSpy tray(&N(), &DesktopNotifier::shownOnTray);
        QSignalSpy delivered(&N(), &DesktopNotifier::delivered);

        N().Balloon(nullptr, QStringLiteral("Tolvan"), Q(u8"전체 주식정보를 읽습니다..."),
                    QSystemTrayIcon::Information, 10000);
        QVERIFY(delivered.wait(3000));
        // Markup in a name from a page is shown as typed.
        N().Balloon(nullptr, QStringLiteral("Tolvan"),
                    Q(u8"'A&B <b>(000001)' 종목정보를 요청합니다..."), QSystemTrayIcon::Information,
                    60000);
        QVERIFY(delivered.wait(3000));
        N().HideBalloon(nullptr);
        QTRY_COMPARE(server.Calls(kClose).size(), size_t(1));

        const auto calls = server.Calls(kNotify);
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].appName, QStringLiteral("Tolvan"));
        QCOMPARE(calls[0].summary, QStringLiteral("Tolvan"));
        QCOMPARE(calls[0].body, Q(u8"전체 주식정보를 읽습니다..."));
        QCOMPARE(calls[0].timeout, 10000);
        QCOMPARE(calls[0].replaces, 0u);
        QCOMPARE(calls[1].body, Q(u8"'A&amp;B &lt;b&gt;(000001)' 종목정보를 요청합니다..."));
        QCOMPARE(calls[1].timeout, 60000);
        QCOMPARE(calls[1].replaces, calls[0].id);
        QCOMPARE(server.Calls(kClose)[0].id, calls[0].id);
        // The program's icon: the theme's name or a picture file that exists.
        QVERIFY(!calls[0].icon.isEmpty());
        QVERIFY(calls[0].icon == QLatin1String("org.tolvan.Tolvan") ||
                QFileInfo(calls[0].icon).isFile());
        // Named after the installed desktop entry, so the desktop groups them under it.
        QCOMPARE(calls[0].hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.tolvan.Tolvan"));
        QCOMPARE(tray.count(), 0);

        // The next balloon after a hide is a new notification.
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("x"),
                    QSystemTrayIcon::Information, 1000);
        QVERIFY(delivered.wait(3000));
        QCOMPARE(server.Calls(kNotify).back().replaces, 0u);
    }

    void busyBalloonsGoThroughTheNotifier() {
        NotifyStandIn server;
        QVERIFY(server.Start());
        SettleOwner();
        BusyIndicator busy(nullptr, QIcon(), {});
        busy.SetBusy(true, QStringLiteral("first"), false);
        QTRY_COMPARE(server.Calls(kNotify).size(), size_t(1));
        // Switched off without a text: the balloon is taken down.
        busy.SetBusy(false, {}, false);
        QTRY_COMPARE(server.Calls(kClose).size(), size_t(1));
        QCOMPARE(server.Calls(kClose)[0].id, server.Calls(kNotify)[0].id);
    }

    void alertTextsGoBesideThePopups() {
        NotifyStandIn server;
        QVERIFY(server.Start());
        SettleOwner();
        SoundPlayer::SetSilent(true);
        bool targetHit = false;
        AlertCenter center(nullptr, nullptr, &targetHit);
        QSignalSpy tray(&N(), &DesktopNotifier::shownOnTray);

        center.ShowAlert(Q(u8"장시작 10분전입니다."), true, false, {}, {}, 0);
        center.ShowAlert({}, false, false, {Q(u8"[ 오후 02:00 ]"), Q(u8"회의, 장소: 본사")}, {}, 0);
        // The same text while its popup is open only raises it.
        center.ShowAlert(Q(u8"장시작 10분전입니다."), true, false, {}, {}, 0);
        QTRY_COMPARE(server.Calls(kNotify).size(), size_t(2));
        QTest::qWait(100);
        const auto calls = server.Calls(kNotify);
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].summary, Q(u8"Tolvan - 알림"));
        QCOMPARE(calls[0].body, Q(u8"장시작 10분전입니다."));
        QCOMPARE(calls[0].timeout, 60000);
        QCOMPARE(calls[1].body, Q(u8"[ 오후 02:00 ]\n회의, 장소: 본사"));
        QCOMPARE(calls[1].timeout, 0);  // the popup stays until closed
        QCOMPARE(calls[1].replaces, 0u);
        center.Clear();

        // Without the service the popup is all: nothing goes to the tray.
        server.Stop();
        SettleOwner();
        center.ShowAlert(Q(u8"장종료 10분전입니다."), true, false, {}, {}, 0);
        QTest::qWait(200);
        QCOMPARE(tray.count(), 0);
        center.Clear();
    }

    void aServiceThatNeverAnswersFallsBackAfterASecond() {
        NotifyStandIn server;
        QVERIFY(server.Start(false));
        SettleOwner();
        QSignalSpy tray(&N(), &DesktopNotifier::shownOnTray);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(20);

        QElapsedTimer took;
        took.start();
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("slow"),
                    QSystemTrayIcon::Information, 10000);
        QCOMPARE(tray.count(), 0);  // not waited for here
        QVERIFY(tray.wait(5000));
        QVERIFY(took.elapsed() >= 900);
        QCOMPARE(tray[0][1].toString(), QStringLiteral("slow"));
        QCOMPARE(server.Calls(kNotify).size(), size_t(1));
        // The UI thread kept running its timers while the answer was waited for.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));

        // A balloon superseded while both wait: only the later reaches the tray.
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("older"),
                    QSystemTrayIcon::Information, 10000);
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("newer"),
                    QSystemTrayIcon::Information, 10000);
        QVERIFY(tray.wait(5000));
        QTest::qWait(200);
        QCOMPARE(tray.count(), 2);
        QCOMPARE(tray[1][1].toString(), QStringLiteral("newer"));
        // A hide meanwhile: nothing comes later.
        N().Balloon(nullptr, QStringLiteral("Tolvan"), QStringLiteral("hidden"),
                    QSystemTrayIcon::Information, 10000);
        N().HideBalloon(nullptr);
        QTest::qWait(1500);
        QCOMPARE(tray.count(), 2);
    }
};

int main(int argc, char** argv) {
    // The bus before the application, which reads its address once; the icon file goes to
    // a runtime folder of the test's own.
    PrivateBus bus;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    if (!bus.Started()) {
        qWarning("dbus-daemon did not start");
        return 1;
    }
    DesktopNotifyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_notify_test.moc"
