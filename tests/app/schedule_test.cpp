#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/schedule_controller.h"
#include "app_fixture.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/format.h"
#include "base/settings.h"
#include "gui/async.h"
#include "gui/hi.h"
#include "sandbox_server.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

std::string Num(double v) {
    return FloatToGeneral(v);
}

}  // namespace

class TestAppSchedule : public QObject {
    Q_OBJECT
private slots:
    void startAnnouncesAndTheBoxShowsAndHides();
    void exitWaitsForTheAlarmSyncAndRemembersIt();

private:
    QAction* TrayAction(const char* name) {
        return f_->main->TrayMenu()->findChild<QAction*>(name);
    }
    AppFixture* f_ = nullptr;
};

void TestAppSchedule::startAnnouncesAndTheBoxShowsAndHides() {
    SandboxServer sandbox;
    const double now = EncodeDate(2013, 12, 31) + EncodeTime(8, 30, 0);
    // The service's clock tells the same time: the program's time is the server's.
    QVERIFY(sandbox.Set("/program/whattime.php", 200, "20131231 08:30:00"));
    SettableClock clock(now);
    SetAppClock(&clock);
    // A timed entry of today; the payment day of 25 December moves past Christmas.
    const std::string entries = "sc00001|41274|" +
                                Num(EncodeDate(2013, 12, 31) + EncodeTime(9, 0, 0)) + "|" +
                                Num(EncodeDate(2013, 12, 31) + EncodeTime(10, 0, 0)) +
                                "|0|1|0|0|1|0|" + K(u8"회의") + "||\r\n";
    AppFixture f({{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() + "\r\n"},
                  {"mervok.ini", "[Login]\r\nbPush=0\r\n"}});
    // The schedule folder exists once the program folder is set.
    f.WriteFile("schedule/schedule.dat", entries);
    f_ = &f;
    auto* chk = f.Find<QCheckBox>("ChkSchedule");
    QVERIFY(chk->isEnabled());
    QSignalSpy arrived(f.main->Schedule(), &ScheduleController::holidaysArrived);
    f.main->show();
    QTRY_VERIFY_WITH_TIMEOUT(f.main->Schedule()->Window() != nullptr, 3000);
    TFrmSchedule* w = f.main->Schedule()->Window();
    QVERIFY(w->isVisible());
    QCOMPARE(w->pos(), QPoint(10, 5));

    // Once the holidays are in: today's announcement in a popup, and the alarm item.
    QTRY_VERIFY_WITH_TIMEOUT(f.main->Alerts()->AlertCount() > 0, 5000);
    QStringList lines;
    for (int slot = 0; slot < AlertCenter::kSlots; ++slot)
        if (TFrmHi* hi = f.main->Alerts()->SlotWindow(slot)) lines = hi->LineTexts();
    QVERIFY(lines.contains(U(u8"[ 오늘 ]")));
    QVERIFY(lines.contains(U(u8"09:00 회의")));
    QCOMPARE(f.main->State().dayAlarmList,
             std::vector<std::string>(
                 {Num(EncodeDate(2013, 12, 31) + EncodeTime(8, 50, 0)) + "=sc00001"}));
    QVERIFY(f.main->Schedule()->FindEntry("sc00001"));
    QCOMPARE(arrived.count(), 1);

    // The box hides and shows it; its close button clears the box.
    chk->setChecked(false);
    QVERIFY(!w->isVisible());
    chk->setChecked(true);
    QVERIFY(w->isVisible());
    w->CloseButton()->click();
    QVERIFY(!w->isVisible());
    QVERIFY(!chk->isChecked());
    // The menu ticks the box again.
    TrayAction("MenuSchedule")->trigger();
    QVERIFY(chk->isChecked());
    QVERIFY(w->isVisible());

    // To the tray and back: only a ticked box brings it along.
    chk->setChecked(true);
    f.main->HideToTray();
    QVERIFY(!w->isVisible());
    TrayAction("MenuOpen")->trigger();
    QVERIFY(w->isVisible());

    // Exit saves the store and clears the year caches.
    f.main->ExitProgram();
    QVERIFY(QFile::exists(f.Path("schedule/schedule.dat")));
    QVERIFY(QDir(f.Path("schedule")).entryList({"*.tmp"}).isEmpty());
    SetAppClock(nullptr);
}

void TestAppSchedule::exitWaitsForTheAlarmSyncAndRemembersIt() {
    SandboxServer sandbox;
    const double now = EncodeDate(2013, 12, 31) + EncodeTime(12, 0, 0);
    SettableClock clock(now);
    SetAppClock(&clock);
    const std::string day = Num(EncodeDate(2014, 1, 3));
    AppFixture f(
        {{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() + "\r\nhttpTimeout=1\r\n"},
         {"mervok.ini", "[Login]\r\nbPush=0\r\n"}});
    f.WriteFile("schedule/schedule.dat",
                "sc00001|41274|" + day + "|" + day + "|0|0|1|0|0|0|A||\r\n");
    Account().serviceId = "tester";
    f.main->show();
    QTRY_VERIFY_WITH_TIMEOUT(f.main->Schedule()->Window() != nullptr, 3000);
    TFrmSchedule* w = f.main->Schedule()->Window();
    QTRY_VERIFY_WITH_TIMEOUT(!w->HolidaysPending(), 5000);
    // A change whose sync the stalled service holds past the exit's wait (httpTimeout).
    QVERIFY(sandbox.Delay("/message/delmssg.php", 3000));
    w->AfterEntryChange("sc00001", std::nullopt);
    f.main->ExitProgram();
    // The exit did not wait the stall out: the sync is left to the next start.
    QVERIFY(QFile::exists(f.Path("schedule/alarms.unsent")));
    QVERIFY(WaitForRequests(10000));
    Account() = MessagingAccount{};
    SetAppClock(nullptr);
}

QTEST_MAIN(TestAppSchedule)
#include "schedule_test.moc"
