// Poll passes, target alerts, the clock tick's reminders and due alarms, wired into the
// real main window against the stand-in service.
#include <cmath>
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/clock_tick.h"
#include "app/polling.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/settings.h"
#include "gui/async.h"
#include "gui/hi.h"
#include "quotes/ui/countthread.h"
#include "quotes/ui/simpleview.h"
#include "sandbox_server.h"
#include "schedule/schedule_store.h"

#include "app_fixture.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

// Saturday 6 January 2024: outside market hours, no 1-second pauses.
// Functions, not constants: the date module's own constants may not be set up yet while
// this file's are.
double Saturday() {
    return EncodeDate(2024, 1, 6) + EncodeTime(10, 0, 0);
}
double Monday() {
    return EncodeDate(2024, 1, 8);
}
// Monday 10:00: inside market hours, with the 1-second pause after each row.
double MondayOpen() {
    return Monday() + EncodeTime(10, 0, 0);
}

// The stand-in's clock fails, so the test's settable clock is the program's time.
Files InstallFor(SandboxServer& sandbox) {
    sandbox.Set("/program/whattime.php", 500, "");
    return Files{{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() +
                                     "\r\nquoteHost=" + sandbox.BaseUrl() +
                                     "\r\ndisclosureHost=http://127.0.0.1:9" +
                                     "\r\nmessagingWebHost=" + sandbox.BaseUrl() +
                                     "\r\nhomePage=http://home.test/\r\n"}};
}

TradeRow* AddRow(AppFixture& f, const char* code, const char8_t* name, int hope1, int hope2) {
    TradeRow* row = AddTradeRow(f.main->State().tradeStore, code, K(name));
    row->hopePrice1 = hope1;
    row->hopePrice2 = hope2;
    return row;
}

QAction* Menu(AppFixture& f, const char* name) {
    return f.main->TrayMenu()->findChild<QAction*>(name);
}

void SetAccount(const char* id) {
    Account().serviceId = id;
    Account().password = "mesora";
    Account().cellPhone = "010-1234-5678";
    Account().pushOn = true;
}

bool RunPass(AppFixture& f) {
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    f.main->Polling()->StartPollPass();
    return ended.wait(20000);
}

QStringList AlertTexts(AppFixture& f) {
    QStringList out;
    for (int i = 0; i < f.main->Alerts()->AlertCount(); ++i)
        out << f.main->Alerts()->SlotText(i % AlertCenter::kSlots);
    return out;
}

// As the user closes them: each popup reports, and the main window destroys it.
void CloseAlerts(AppFixture& f) {
    for (int i = 0; i < AlertCenter::kSlots; ++i)
        if (TFrmHi* popup = f.main->Alerts()->SlotWindow(i)) popup->reject();
    QTest::qWait(150);
}

}  // namespace

class TestPolling : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TCountThread::SetStepPauseMs(100);
        PollingController::SetFallbackDelayMs(200000);
        SetAppClock(&clock_);
        clock_.Set(Saturday());
    }
    void cleanup() { SetAppClock(nullptr); }

    void workerPacesHeldSteps();
    void workerEndsWithItsReceiver();
    void passOverThreeRows();
    void targetsAndTheRepeatRule();
    void targetsPassedOverWithTheOption();
    void targetSentToThePhoneWithThePacingOfOpenHours();
    void answerForARowReplacedMeanwhileIsDropped();
    void failedReadBoxLeavesThePassGoing();
    void tmrNotifyTickStartsAPass();
    void menuStopSwitchesTheRefresh();
    void refreshAskedBeforeTheOpenStartsAtTheOpen();
    void marketHours_data();
    void marketHours();
    void reminders_data();
    void reminders();
    void reminderFiresOnceAfterAlarms();
    void dueAlarmWithPlaceAndPhone();
    void remindersAndRefreshOnAWeekdayHoliday();
    void simpleViewClosedAndFallBack();
    void oneFallBackForPassesInARow();
    void userInputHoldsTheFallBack();
    void viewSettingsNotWrittenAreReported();
    void serverClockWithoutAnswerIsTheLocalClock();
    void startDateIsTheServerClocksFirstAnswer();
    void firstServerClockRequestWaitsForTheFirstPaint();

private:
    SettableClock clock_{0};
};

void TestPolling::workerPacesHeldSteps() {
    // Steps run one after another on this thread; a held step keeps the next one back
    // until it is released, and the done handler comes after the last step.
    QObject receiver;
    QStringList log;
    QElapsedTimer t;
    t.start();
    QList<qint64> at;
    QPointer<TCountThread> worker;
    bool done = false;
    worker = new TCountThread(
        &receiver, 3,
        [&](int i) {
            QCOMPARE(QThread::currentThread(), receiver.thread());
            at << t.elapsed();
            log << QString("step %1").arg(i);
            if (i == 1) {
                worker->Hold();
                QTimer::singleShot(50, &receiver, [&] {
                    log << "release 1";
                    worker->Release();
                });
            }
        },
        [&] {
            log << "done";
            done = true;
        });
    worker->Begin();
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(log, (QStringList{"step 0", "step 1", "release 1", "step 2", "done"}));
    // A pause of at least 100 ms follows each step but the last.
    QVERIFY(at[1] - at[0] >= 100);
    QVERIFY(at[2] - at[1] >= 150);
    QTRY_VERIFY(worker.isNull());  // it frees itself
}

void TestPolling::workerEndsWithItsReceiver() {
    // Destroyed with its first step queued, or with a step held: no step, no done, and
    // the worker ends and frees itself without a Cancel.
    for (bool held : {false, true}) {
        auto* receiver = new QObject;
        int steps = 0;
        bool done = false;
        QPointer<TCountThread> worker;
        worker = new TCountThread(
            receiver, 3,
            [&](int) {
                ++steps;
                worker->Hold();
            },
            [&] { done = true; });
        worker->Begin();
        if (held) QTRY_COMPARE(steps, 1);
        delete receiver;
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 3000);
        QCOMPARE(steps, held ? 1 : 0);
        QVERIFY(!done);
    }
}

void TestPolling::passOverThreeRows() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    sandbox.SetQuote("005930", 70000, 69000);
    sandbox.SetQuote("000660", 120000, 121000);
    sandbox.SetQuote("035420", 200000, 200000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    AddRow(f, "000660", u8"SK하이닉스", 0, 0);
    AddRow(f, "035420", u8"NAVER", 0, 0);

    QVERIFY(RunPass(f));
    std::vector<std::string> codes;
    for (const auto& r : sandbox.Requests()) {
        auto at = r.target.find("code=");
        if (r.path.find("/item/main") != std::string::npos && at != std::string::npos)
            codes.push_back(r.target.substr(at + 5));
    }
    QCOMPARE(codes, (std::vector<std::string>{"005930", "000660", "035420"}));

    TFrmView* view = f.main->Polling()->SimpleView();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->LineTexts(), (QStringList{U(u8"삼성전자(005930) 70,000원(1.45%)"),
                                             U(u8"SK하이닉스(000660) 120,000원(0.83%)"),
                                             U(u8"NAVER(035420) 200,000원")}));
    QCOMPARE(f.main->Tray()->toolTip(), U(u8"Tolvan 조회완료 - 10:00"));
    // Saturday: the refresh stays off and its entry disabled; a pass can still be asked.
    auto* stop = f.main->TrayMenu()->findChild<QAction*>("MenuStop");
    auto* start = f.main->TrayMenu()->findChild<QAction*>("MenuStart");
    QVERIFY(!f.main->Polling()->TmrNotify()->isActive());
    QCOMPARE(stop->text(), U(u8"실시간 조회시작(&P)"));
    QVERIFY(!stop->isEnabled());
    QVERIFY(start->isEnabled());
    QVERIFY(!f.main->State().firstAlertPending);
    // The phone switch is on without an id: the notice and the account dialog.
    QCOMPARE(f.boxes.Texts(),
             (QStringList{U(u8"메시지 발송할 아이디를 설정해주세요."), U(u8"Tolvan 로그인")}));

    // A second pass updates the lines in place.
    sandbox.SetQuote("000660", 122000, 121000);
    QVERIFY(RunPass(f));
    QCOMPARE(view->LineTexts().size(), 3);
    QCOMPARE(view->LineTexts()[1], U(u8"SK하이닉스(000660) 122,000원(0.83%)"));
}

void TestPolling::targetsAndTheRepeatRule() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    sandbox.SetQuote("000660", 120000, 121000);
    AddRow(f, "005930", u8"삼성전자", 71000, 70000);    // hopePrice2 only
    AddRow(f, "000660", u8"하이닉스", 120000, 120000);  // both: hopePrice1 is named

    QVERIFY(RunPass(f));
    const QStringList both{U(u8"삼성전자(005930) 종목 현재가 '70,000원'입니다."),
                           U(u8"하이닉스(000660) 종목 현재가 '120,000원'입니다.")};
    QCOMPARE(AlertTexts(f), both);
    QVERIFY(!f.main->State().targetHit);  // cleared at the end of the pass

    // Two alerts take turns, so each comes again in the next pass.
    CloseAlerts(f);
    QVERIFY(RunPass(f));
    QCOMPARE(f.main->Alerts()->AlertCount(), 4);

    // One alert in a row is not repeated.
    CloseAlerts(f);
    f.main->State().tradeStore.tradeView.pop_back();
    QVERIFY(RunPass(f));  // the first row again: it differs from the last (the second's)
    QCOMPARE(f.main->Alerts()->AlertCount(), 5);
    CloseAlerts(f);
    QVERIFY(RunPass(f));
    QCOMPARE(f.main->Alerts()->AlertCount(), 5);
}

// Opens the simple view's menu and hands it to `act` while it is open.
void WithViewMenu(TFrmView* view, const std::function<void(QMenu*)>& act) {
    QTimer::singleShot(50, view, [view, act] {
        for (QMenu* menu : view->findChildren<QMenu*>())
            if (menu->isVisible() && menu->objectName() != QLatin1String("LinkMenu")) {
                act(menu);
                menu->close();
            }
    });
    view->findChild<QToolButton*>("BtnMenu")->click();
}

void TestPolling::targetsPassedOverWithTheOption() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    AddRow(f, "005930", u8"삼성전자", 70000, 0);
    const QStringList alert{U(u8"삼성전자(005930) 종목 현재가 '70,000원'입니다.")};

    // Off (the default): passing over the target between two passes is not a hit.
    QAction* tray = Menu(f, "MenuCrossAlert");
    QVERIFY(tray && tray->isCheckable() && !tray->isChecked());
    sandbox.SetQuote("005930", 69000, 69000);
    QVERIFY(RunPass(f));
    sandbox.SetQuote("005930", 71000, 69000);
    QVERIFY(RunPass(f));
    QCOMPARE(f.main->Alerts()->AlertCount(), 0);

    // On from the simple view's menu: the tray's item shows it and the file holds it.
    TFrmView* view = f.main->Polling()->SimpleView();
    QVERIFY(view);
    bool seen = false;
    WithViewMenu(view, [&](QMenu* menu) {
        QAction* item = menu->findChild<QAction*>("MenuCrossAlert");
        if (!item) return;
        seen = item->isCheckable() && !item->isChecked();
        item->trigger();
    });
    QVERIFY(seen);
    QVERIFY(tray->isChecked());
    QVERIFY(ReadBoolSetting(setting::kCrossAlert));

    // Down across 70,000 from the last pass's 71,000.
    sandbox.SetQuote("005930", 69500, 69000);
    QVERIFY(RunPass(f));
    QCOMPARE(AlertTexts(f), alert);
    // Back up across it: the same text as the last alert is not raised again.
    CloseAlerts(f);
    sandbox.SetQuote("005930", 70500, 69000);
    QVERIFY(RunPass(f));
    QCOMPARE(f.main->Alerts()->AlertCount(), 1);

    // Off from the tray: the simple view's item shows it, the file holds it.
    tray->trigger();
    QVERIFY(!ReadBoolSetting(setting::kCrossAlert));
    seen = false;
    WithViewMenu(view, [&](QMenu* menu) {
        QAction* item = menu->findChild<QAction*>("MenuCrossAlert");
        seen = item && !item->isChecked();
    });
    QVERIFY(seen);
}

void TestPolling::failedReadBoxLeavesThePassGoing() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.Set("/item/main.nhn", 500, "");
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    AddRow(f, "000660", u8"하이닉스", 0, 0);
    // Nobody answers the box: the pass still ends, with one box for both rows.
    QVERIFY(RunPass(f));
    QPointer<QMessageBox> box = f.main->Polling()->FailureBox();
    QVERIFY(box && box->isVisible() && !box->isModal());
    QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box->text(), U(u8"현재값 요청이 실패하였습니다."));
    QCOMPARE(f.Warnings().size(), 1);
    QVERIFY(f.main->Polling()->SimpleView()->LineTexts().isEmpty());

    // Another failure while it is open takes the open box.
    sandbox.Set("/item/main.nhn", 200, "<html>busy</html>");
    QVERIFY(RunPass(f));
    QCOMPARE(f.main->Polling()->FailureBox(), box.data());
    QCOMPARE(box->text(), U(u8"현재값 읽기 오류가 발생하였습니다."));
    QCOMPARE(f.Warnings().size(), 1);

    // Escape answers the box itself (the main window stays); the next failure raises a
    // new one.
    f.main->show();
    box->activateWindow();
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(box.isNull());
    QVERIFY(f.main->isVisible());
    QVERIFY(RunPass(f));
    QVERIFY(f.main->Polling()->FailureBox());
    QCOMPARE(f.Warnings().size(), 2);
}

void TestPolling::targetSentToThePhoneWithThePacingOfOpenHours() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    clock_.Set(MondayOpen());
    SetAccount("tolvan");
    sandbox.SetQuote("005930", 70000, 69000);
    sandbox.SetQuote("000660", 120000, 121000);
    AddRow(f, "005930", u8"삼성전자", 70000, 0);
    AddRow(f, "000660", u8"하이닉스", 0, 0);
    QElapsedTimer t;
    t.start();
    QVERIFY(RunPass(f));
    // Inside market hours each row is followed by 1 s, and 100 ms between rows.
    QVERIFY2(t.elapsed() >= 2100, QByteArray::number(t.elapsed()));
    const auto sent = sandbox.Requests("/message/sendmsg.php");
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(sent[0].fields.at("message")),
             U(u8"삼성전자(005930) 종목 현재가 '70,000원'입니다."));
    QCOMPARE(sent[0].fields.at("id"), std::string("tolvan"));
    QCOMPARE(AlertTexts(f), QStringList{U(u8"삼성전자(005930) 종목 현재가 '70,000원'입니다.")});
    QVERIFY(f.Warnings().isEmpty());

    // Outside market hours: no phone message, and only the 100 ms between rows.
    CloseAlerts(f);
    f.main->State().lastPriceAlert.clear();
    clock_.Set(Saturday());
    t.restart();
    QVERIFY(RunPass(f));
    QVERIFY2(t.elapsed() >= 100, QByteArray::number(t.elapsed()));
    QCOMPARE(sandbox.Requests("/message/sendmsg.php").size(), std::size_t(1));
    QCOMPARE(f.main->Alerts()->AlertCount(), 2);
}

void TestPolling::answerForARowReplacedMeanwhileIsDropped() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    sandbox.Delay("/item/main.nhn", 300);
    TradeStore& store = f.main->State().tradeStore;
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    f.main->Polling()->StartPollPass();
    QTRY_COMPARE(sandbox.Requests("/item/main.nhn").size(), std::size_t(1));
    // While the page comes the row goes, and a row of the same code with a target at
    // that price takes its place (it may well take its address too).
    DeleteTradeRow(store, 0);
    AddRow(f, "005930", u8"삼성전자", 70000, 0);
    QVERIFY(ended.wait(10000));
    QCOMPARE(f.main->Alerts()->AlertCount(), 0);
    QCOMPARE(store.tradeView[0]->stock->price, 0);
}

void TestPolling::tmrNotifyTickStartsAPass() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    clock_.Set(MondayOpen());
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    QTimer* tmr = f.main->Polling()->TmrNotify();
    tmr->setInterval(50);
    f.main->Polling()->SetAutoRefresh(true);
    QVERIFY(tmr->isActive());
    // The tick stops the timer for the pass and disables the lock box.
    QTRY_VERIFY(f.main->Polling()->PassRunning());
    QVERIFY(!tmr->isActive());
    QVERIFY(!f.Find<QCheckBox>("ChkLock")->isEnabled());
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    QVERIFY(ended.wait(10000));
    QCOMPARE(sandbox.Requests("/item/main.nhn").size(), std::size_t(1));
    // The period counts again from the end of the pass.
    QVERIFY(tmr->isActive());
    QVERIFY(f.Find<QCheckBox>("ChkLock")->isEnabled());
    f.main->Polling()->SetAutoRefresh(false);
}

void TestPolling::menuStopSwitchesTheRefresh() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    clock_.Set(MondayOpen());
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    QAction* stop = Menu(f, "MenuStop");
    f.main->Polling()->SetAutoRefresh(true);
    QCOMPARE(stop->text(), U(u8"실시간 조회중지(&P)"));
    stop->trigger();
    QVERIFY(!f.main->Polling()->TmrNotify()->isActive());
    QCOMPARE(stop->text(), U(u8"실시간 조회시작(&P)"));
    QVERIFY(!f.main->Polling()->PassRunning());
    // Switched on, it polls at once.
    stop->trigger();
    QCOMPARE(stop->text(), U(u8"실시간 조회중지(&P)"));
    QVERIFY(f.main->Polling()->PassRunning());
    QVERIFY(!stop->isEnabled());
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    QVERIFY(ended.wait(10000));
    QVERIFY(stop->isEnabled());
    f.main->Polling()->SetAutoRefresh(false);
}

void TestPolling::refreshAskedBeforeTheOpenStartsAtTheOpen() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    clock_.Set(Monday() + EncodeTime(8, 46, 0));
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    QVERIFY(RunPass(f));
    QAction* stop = Menu(f, "MenuStop");
    QTimer* tmr = f.main->Polling()->TmrNotify();
    QVERIFY(!tmr->isActive());
    QVERIFY(!stop->isEnabled());
    // The clock tick looks each second; before 09:00 nothing changes.
    f.main->TmrApp()->start();
    clock_.Set(Monday() + EncodeTime(8, 59, 59));
    QTest::qWait(1200);
    QVERIFY(!tmr->isActive());
    QVERIFY(!stop->isEnabled());
    // At the open the refresh runs and the open's quotes are read at once.
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    clock_.Set(Monday() + EncodeTime(9, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(tmr->isActive(), 3000);
    QVERIFY(ended.wait(20000));
    QVERIFY(stop->isEnabled());
    QCOMPARE(stop->text(), U(u8"실시간 조회중지(&P)"));

    // Switched off by the user, the next open leaves it off.
    stop->trigger();
    QVERIFY(!tmr->isActive());
    clock_.Set(Monday() + 1 + EncodeTime(9, 0, 0));
    QTest::qWait(1200);
    QVERIFY(!tmr->isActive());
    f.main->TmrApp()->stop();
}

void TestPolling::marketHours_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<bool>("open");
    QTest::newRow("08:59:59") << Monday() + EncodeTime(8, 59, 59) << false;
    QTest::newRow("09:00:00") << Monday() + EncodeTime(9, 0, 0) << true;
    QTest::newRow("15:00:00") << Monday() + EncodeTime(15, 0, 0) << true;
    QTest::newRow("15:00:01") << Monday() + EncodeTime(15, 0, 1) << false;
    QTest::newRow("Saturday noon") << Saturday() << false;
}

void TestPolling::marketHours() {
    QFETCH(double, now);
    QFETCH(bool, open);
    AppFixture f;
    QCOMPARE(f.main->Calendar().MarketOpen(now), open);
    // SetAutoRefresh follows the hours.
    clock_.Set(now);
    f.main->Polling()->SetAutoRefresh(true);
    QCOMPARE(f.main->Polling()->TmrNotify()->isActive(), open);
    QCOMPARE(f.main->TrayMenu()->findChild<QAction*>("MenuStop")->text(),
             open ? U(u8"실시간 조회중지(&P)") : U(u8"실시간 조회시작(&P)"));
}

void TestPolling::reminders_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("close");
    const double o = EncodeTime(8, 50, 0), c = EncodeTime(14, 50, 0);
    QTest::newRow("08:49") << Monday() + EncodeTime(8, 49, 0) << o << c;
    QTest::newRow("08:55") << Monday() + EncodeTime(8, 55, 0) << 0.0 << c;
    QTest::newRow("15:10") << Monday() + EncodeTime(15, 10, 0) << 0.0 << 0.0;
    QTest::newRow("Saturday 08:00") << EncodeDate(2024, 1, 6) + EncodeTime(8, 0, 0) << 0.0 << 0.0;
}

void TestPolling::reminders() {
    QFETCH(double, now);
    QFETCH(double, open);
    QFETCH(double, close);
    AppFixture f;
    clock_.Set(now);
    f.main->Clock()->SetMarketReminders();
    QCOMPARE(f.main->Clock()->Reminders().openReminder, open);
    QCOMPARE(f.main->Clock()->Reminders().closeReminder, close);
}

void TestPolling::reminderFiresOnceAfterAlarms() {
    AppFixture f;
    // The day changes only once the server clock's first answer (here: none) came.
    QTRY_VERIFY(f.main->ServerTime()->Settled());
    clock_.Set(Monday() + EncodeTime(8, 49, 0));
    f.main->State().storedDate = Monday();
    f.main->Clock()->SetMarketReminders();
    // An alarm later in the day holds the reminders back.
    f.main->State().dayAlarmList = {std::to_string(Monday() + 0.9) + "=sc00001"};
    clock_.Set(Monday() + EncodeTime(8, 50, 0));
    f.main->Clock()->ClockTick();
    QCOMPARE(f.main->Alerts()->AlertCount(), 0);
    f.main->State().dayAlarmList.clear();
    f.main->Clock()->ClockTick();
    f.main->Clock()->ClockTick();
    QCOMPARE(AlertTexts(f), QStringList{U(u8"장시작 10분전입니다.")});

    // After midnight: the day's work runs once and the reminders are set anew.
    int announced = 0;
    f.main->Clock()->SetDayChanged([&](double) { ++announced; });
    clock_.Set(Monday() + 1 + EncodeTime(0, 0, 1));
    f.main->Clock()->ClockTick();
    f.main->Clock()->ClockTick();
    QCOMPARE(announced, 1);
    QCOMPARE(f.main->State().storedDate, Monday() + 1);
    QCOMPARE(f.main->Clock()->Reminders().openReminder, EncodeTime(8, 50, 0));
}

void TestPolling::dueAlarmWithPlaceAndPhone() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().serviceId = "tolvan";
    Account().password = "mesora";
    Account().cellPhone = "010-1234-5678";
    Account().pushOn = false;  // the switch does not govern schedule alarms
    ScheduleStore store;
    ScheduleEntry meeting;
    meeting.id = "sc00001";
    meeting.start = Monday() + EncodeTime(14, 30, 0);
    meeting.timed = true;
    meeting.phoneAlarm = true;
    meeting.title = K(u8"회의");
    meeting.place = K(u8"본사");
    store.entries.push_back(meeting);
    f.main->Clock()->SetFindEntry(
        [&](const std::string& id) { return FindScheduleEntry(store, id); });

    clock_.Set(Monday() + EncodeTime(14, 20, 0));
    f.main->State().storedDate = Monday();
    const double alarm = Monday() + EncodeTime(14, 20, 0) - 1.0 / 86400;
    f.main->State().dayAlarmList = {std::to_string(alarm) + "=sc00001",
                                    std::to_string(alarm) + "=sc00099",  // gone: dropped
                                    std::to_string(Monday() + 0.9) + "=sc00001"};
    f.main->Clock()->ClockTick();
    QCOMPARE(f.main->State().dayAlarmList.size(), std::size_t(1));
    TFrmHi* popup = f.main->Alerts()->SlotWindow(0);
    QVERIFY(popup);
    QCOMPARE(popup->LineTexts(), (QStringList{U(u8"[ 오후 02:30 ]"), U(u8"회의, 장소: 본사")}));
    QVERIFY(!popup->AutoCloses());

    QTRY_COMPARE_WITH_TIMEOUT(sandbox.Requests("/message/sendmsg.php").size(), std::size_t(1),
                              5000);
    const auto sent = sandbox.Requests("/message/sendmsg.php")[0];
    const std::string message = sent.fields.at("message");
    QVERIFY2(message == ToUtf8(K(u8"[ 오후 02:30 ] 회의, 장소: 본사")) ||
                 message == K(u8"[ 오후 02:30 ] 회의, 장소: 본사"),
             message.c_str());
    QCOMPARE(sent.fields.at("id"), std::string("tolvan"));
    QTest::qWait(200);
    QVERIFY(f.Warnings().isEmpty());  // answered 0: nothing shown
}

void TestPolling::remindersAndRefreshOnAWeekdayHoliday() {
    // Wednesday 25 December: a holiday of the service's list.
    SandboxServer sandbox;
    Files files = InstallFor(sandbox);
    files.push_back({"mervok.ini", "[Login]\r\nbPush=0\r\n"});
    AppFixture f(files);
    const double christmas = EncodeDate(2024, 12, 25);
    clock_.Set(christmas + EncodeTime(8, 40, 0));
    // Before the list is in only weekends are closed.
    f.main->Clock()->SetMarketReminders();
    QCOMPARE(f.main->Clock()->Reminders().openReminder, EncodeTime(8, 50, 0));
    f.main->Polling()->TmrNotify()->start();
    QSignalSpy changed(f.main->Clock(), &ClockTicker::tradingDaysChanged);
    f.main->show();
    QVERIFY(changed.wait(10000));
    QCOMPARE(f.main->Clock()->Reminders().openReminder, 0.0);
    QCOMPARE(f.main->Clock()->Reminders().closeReminder, 0.0);
    QVERIFY(!f.main->Polling()->TmrNotify()->isActive());
    QVERIFY(!Menu(f, "MenuStop")->isEnabled());
    // 08:50 passes without a reminder.
    f.main->TmrApp()->stop();
    CloseAlerts(f);
    const int before = f.main->Alerts()->AlertCount();
    clock_.Set(christmas + EncodeTime(8, 51, 0));
    f.main->Clock()->ClockTick();
    QCOMPARE(f.main->Alerts()->AlertCount(), before);
    QVERIFY(!f.main->Calendar().MarketOpen(christmas + EncodeTime(10, 0, 0)));
}

void TestPolling::simpleViewClosedAndFallBack() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    PollingController::SetFallbackDelayMs(50);
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    f.main->show();
    QVERIFY(RunPass(f));
    // The fall-back does what BtnSimple does: simple-view mode, the main window hidden.
    QTRY_VERIFY(f.main->State().simpleViewMode);
    QVERIFY(!f.main->isVisible());

    QPointer<TFrmView> view = f.main->Polling()->SimpleView();
    QVERIFY(view);
    // Closed by its close button: forgotten at once, destroyed 100 ms later.
    view->CloseButton()->click();
    QVERIFY(!f.main->Polling()->SimpleView());
    QTRY_VERIFY(view.isNull());
    // "간편보기(&V)" without a view starts a pass, which makes a new one.
    f.main->TrayMenu()->findChild<QAction*>("MenuView")->trigger();
    QVERIFY(f.main->Polling()->PassRunning());
    QVERIFY(f.main->Polling()->SimpleView());
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    QVERIFY(ended.wait(10000));
}

void TestPolling::oneFallBackForPassesInARow() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    PollingController::SetFallbackDelayMs(400);
    int fellBack = 0;
    f.main->Polling()->SetSimpleMode([&] { ++fellBack; });
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    QVERIFY(RunPass(f));
    QVERIFY(RunPass(f));
    QVERIFY(RunPass(f));
    // Counted from the end of the last pass, and once.
    QVERIFY(f.main->Polling()->FallbackTimer()->remainingTime() > 250);
    QTest::qWait(900);
    QCOMPARE(fellBack, 1);
}

void TestPolling::userInputHoldsTheFallBack() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    PollingController::SetFallbackDelayMs(300);
    int fellBack = 0;
    f.main->Polling()->SetSimpleMode([&] { ++fellBack; });
    sandbox.SetQuote("005930", 70000, 69000);
    AddRow(f, "005930", u8"삼성전자", 0, 0);
    f.main->show();
    QVERIFY(RunPass(f));
    // A key typed in one of the windows: nothing hides, and a full period more is waited.
    QTest::qWait(100);
    QTest::keyClick(f.main.get(), Qt::Key_5);
    QTest::qWait(300);
    QCOMPARE(fellBack, 0);
    QVERIFY(f.main->Polling()->FallbackTimer()->isActive());
    // A click counts as well.
    QTest::mouseClick(f.main.get(), Qt::LeftButton, {}, QPoint(300, 100));
    QTest::qWait(350);
    QCOMPARE(fellBack, 0);
    // A period without input falls back.
    QTRY_COMPARE_WITH_TIMEOUT(fellBack, 1, 2000);
}

void TestPolling::viewSettingsNotWrittenAreReported() {
    AppFixture f;
    // A folder where the settings file belongs: no write can succeed, also for root.
    QVERIFY(QDir().mkpath(QString::fromStdString(Settings().settingsPath)));
    QPointer<TFrmView> view = f.main->Polling()->EnsureSimpleView();
    view->CloseButton()->click();
    QTRY_VERIFY(view.isNull());
    QCOMPARE(f.Warnings(), QStringList{U(u8"설정을 저장하지 못했습니다.")});

    // At exit the one box of the settings file covers the view's keys as well.
    f.main->Polling()->EnsureSimpleView();
    QVERIFY(!f.main->Polling()->StopAtExit());
    QVERIFY(!f.main->Polling()->SimpleView());
}

void TestPolling::serverClockWithoutAnswerIsTheLocalClock() {
    // The service fails only after a second: that second must not become an offset.
    SetAppClock(nullptr);
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    sandbox.Set("/program/whattime.php", 500, "", 1000);
    ServerClock clock;
    clock.Refresh();
    QTRY_COMPARE_WITH_TIMEOUT(RequestsInFlight(), 0, 10000);
    QTest::qWait(50);
    QVERIFY(!clock.Answered());
    QVERIFY(std::abs(clock.Now() - AppClock().Now()) * 86400 < 0.5);
}

void TestPolling::startDateIsTheServerClocksFirstAnswer() {
    // The server is already in the next day while the local clock is not.
    SandboxServer sandbox;
    clock_.Set(Monday() + EncodeTime(23, 59, 58));
    QVERIFY(sandbox.Set("/program/whattime.php", 200, "20240109 00:00:05"));
    AppFixture f(Files{{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() + "\r\n"}});
    int announced = 0;
    f.main->Clock()->SetDayChanged([&](double) { ++announced; });
    // Ticks before the first answer change no day.
    f.main->Clock()->ClockTick();
    QTRY_VERIFY_WITH_TIMEOUT(f.main->ServerTime()->Settled(), 5000);
    QCOMPARE(f.main->State().storedDate, Monday() + 1);
    for (int i = 0; i < 3; ++i) {
        f.main->Clock()->ClockTick();
        QTRY_COMPARE(RequestsInFlight(), 0);
        QTest::qWait(20);
    }
    QCOMPARE(announced, 0);
    QCOMPARE(f.main->State().storedDate, Monday() + 1);
    QVERIFY(sandbox.Requests("/program/whattime.php").size() >= 3);
}

void TestPolling::firstServerClockRequestWaitsForTheFirstPaint() {
    // Loading the web client would hold up the window's own loading.
    SandboxServer sandbox;
    clock_.Set(Monday() + EncodeTime(23, 59, 58));
    QVERIFY(sandbox.Set("/program/whattime.php", 200, "20240109 00:00:05"));
    AppFixture f(Files{{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() + "\r\n"}});
    QTest::qWait(300);
    QCOMPARE(sandbox.Requests("/program/whattime.php").size(), std::size_t(0));
    QVERIFY(!f.main->ServerTime()->Settled());
    QCOMPARE(f.main->State().storedDate, Monday());
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    // Well before a window that is never painted would ask.
    QTRY_VERIFY_WITH_TIMEOUT(f.main->ServerTime()->Settled(), 600);
    QCOMPARE(sandbox.Requests("/program/whattime.php").size(), std::size_t(1));
    QCOMPARE(f.main->State().storedDate, Monday() + 1);
}

QTEST_MAIN(TestPolling)
#include "polling_test.moc"
