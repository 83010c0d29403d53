#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "base/format.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "modal.h"
#include "sandbox_server.h"
#include "schedule/ui/plan.h"
#include "schedule/ui/schedule.h"
#include "schedule/year_cache.h"
#include "schedule_fixture.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

// December 2013 starts on a Sunday: its view runs from 24 November to 4 January.
std::vector<std::string> DecemberEntries() {
    return {
        EntryLine("sc00001", At(2013, 12, 31, 9), At(2013, 12, 31, 10), 1, 1, 0, 1, 0, "회의",
                  "회의실"),
        EntryLine("sc00002", At(2013, 12, 3), At(2013, 12, 3), 0, 0, 0, 0, 12, "주간 회의"),
        EntryLine("sc00003", At(2014, 1, 3), At(2014, 1, 3), 0, 0, 0, 2, 0, "새해 계획"),
        EntryLine("sc00004", At(2014, 1, 5), At(2014, 1, 5), 0, 0, 0, 0, 0, "보이지 않음"),
    };
}

QStringList Column(QTableWidget* grid, int col) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

}  // namespace

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sandbox_ = std::make_unique<SandboxServer>(); }
    void cleanupTestCase() { sandbox_.reset(); }
    void init() { sandbox_->Reset(); }

    void monthCellsListAndAnnouncement();
    void deletionAsksAndSyncsOnlyTheWithdrawal();
    void emptyMonthAndNoAnnouncement();
    void choosersKeepTheDayInsideTheMonth();
    void lunarEntryTellsItsSolarDay();
    void exitWithoutChangesLeavesTheFileAlone();

private:
    struct Window {
        Window(ScheduleHome& home, RecordingAlerts& alerts)
            : w(nullptr, store, dayAlarms, &alerts) {
            QSignalSpy loaded(&w, &TFrmSchedule::holidaysLoaded);
            w.StartUp();
            ok = loaded.wait(5000);
            (void)home;
        }
        ScheduleStore store;
        DayAlarmList dayAlarms;
        TFrmSchedule w;
        bool ok = false;
    };
    std::unique_ptr<SandboxServer> sandbox_;
};

void TestSchedule::monthCellsListAndAnnouncement() {
    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    const MonthView& v = s.w.View();

    QCOMPARE(v.firstCell, EncodeDate(2013, 11, 24));
    QCOMPARE(v.CellDate(7), EncodeDate(2013, 12, 1));
    QCOMPARE(s.w.SelectedCell(), 37);
    QCOMPARE(s.w.TodayCell(), 37);
    // The holidays came from the service: Christmas is marked, and not listed.
    QVERIFY(IsHolidayMark(v.cellMarks[v.CellOf(EncodeDate(2013, 12, 25))]));

    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    QCOMPARE(Column(grid, 2), QStringList({"2013.12.03", "2013.12.10", "2013.12.17", "2013.12.24",
                                           "2013.12.31", "2013.12.31", "2014.01.03"}));
    QCOMPARE(Column(grid, 3).at(4), U(u8"회의"));
    QCOMPARE(Column(grid, 4).at(4), U(u8"회의실"));
    // The first row from today on is selected and checked, its details shown.
    QCOMPARE(grid->currentRow(), 4);
    QVERIFY(RowMarked(grid, 4));
    QVERIFY(!RowMarked(grid, 0));
    QCOMPARE(s.w.findChild<QPlainTextEdit*>("MmWeekly")->toPlainText(),
             U(u8"시간: 2013년 12월 31일 09:00 ~ 2013년 12월 31일 10:00\n일정: 회의\n장소: 회의실\n"
               u8"만든 날짜: 2013년 1월 1일 0시 0분"));
    QCOMPARE(s.w.findChild<QPushButton*>("LblYear")->text(), U(u8"2013년"));
    QCOMPARE(s.w.findChild<QLabel*>("LblDate")->text(), U(u8"2013년 12월 31일 화요일"));

    // The day-info bar of the hovered cell: its names after its icons.
    s.w.CellHover(37);
    QCOMPARE(s.w.DayInfoText(), U(u8"회의, 주간 회의"));
    s.w.CellHover(v.CellOf(EncodeDate(2013, 12, 25)));
    QCOMPARE(s.w.DayInfoText(), U(u8"성탄절"));

    // Announcements: today to 4 January, the end of the view; 5 January is left out.
    QVERIFY(s.w.AnnounceComingDays(true));
    QCOMPARE(alerts.shown.size(), size_t(1));
    QCOMPARE(alerts.shown[0],
             QStringList({U(u8"[ 오늘 ]"), U(u8"09:00 회의, 장소: 회의실"), U(u8"주간 회의"),
                          U(u8"[ 이번주 금요일 ]"), U(u8"새해 계획")}));
    QCOMPARE(alerts.sound, QStringLiteral("notify.wav"));
    QCOMPARE(s.dayAlarms, DayAlarmList({FloatToGeneral(At(2013, 12, 31, 8, 50)) + "=sc00001"}));

    // "오늘" at 08:55: the alarm moment has passed, so no item.
    home.Clock().Set(At(2013, 12, 31, 8, 55));
    s.w.findChild<QPushButton*>("BtnNow")->click();
    QCOMPARE(alerts.shown.size(), size_t(2));
    QVERIFY(s.dayAlarms.empty());
}

void TestSchedule::deletionAsksAndSyncsOnlyTheWithdrawal() {
    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    Account().serviceId = "tester";
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    BoxScript boxes;

    // Two rows of one weekly entry: the several-rows question; No keeps everything.
    s.w.ToggleRow(4);  // the row checked on showing
    s.w.ToggleRow(0);
    s.w.ToggleRow(1);
    boxes.Answer(BoxAnswer::No);
    s.w.BtnDelClick();
    QCOMPARE(boxes.Texts(), QStringList({U(u8"'일정 2개'를 삭제하시겠습니까?")}));
    QCOMPARE(boxes.Shown()[0].caption, U(u8"일정관리"));
    QCOMPARE(s.store.entries.size(), size_t(4));
    QVERIFY(!RowMarked(grid, 0) && !RowMarked(grid, 1));

    // With nothing checked the focused row is asked about by its title.
    boxes.Clear();
    grid->setCurrentCell(4, 2);
    s.w.BtnDelClick();  // no answer left: cancelled
    QCOMPARE(boxes.Texts(), QStringList({U(u8"'회의 일정'을 삭제하시겠습니까?")}));

    boxes.Clear();
    s.w.ToggleRow(0);
    s.w.ToggleRow(1);
    boxes.Answer(BoxAnswer::Yes);
    QSignalSpy synced(&s.w, &TFrmSchedule::alarmsSynced);
    s.w.BtnDelClick();
    QVERIFY(!FindScheduleEntry(s.store, "sc00002"));
    QVERIFY(FindScheduleEntry(s.store, "sc00001"));
    QVERIFY(home.Read("schedule/schedule.dat").find("sc00002") == std::string::npos);
    QVERIFY(home.Read("schedule/schedule.dat").find("sc00001") != std::string::npos);
    // The window shows the month again without the entry.
    QCOMPARE(Column(grid, 2), QStringList({"2013.12.31", "2014.01.03"}));
    // No alarm entry in the next 30 days: only the withdrawal is posted.
    QVERIFY(synced.wait(5000));
    QCOMPARE(sandbox_->Requests("/message/delmssg.php").size(), size_t(1));
    QCOMPARE(sandbox_->Requests("/message/delmssg.php")[0].fields.at("id"), std::string("tester"));
    QVERIFY(sandbox_->Requests("/message/addmssg.php").empty());
}

void TestSchedule::emptyMonthAndNoAnnouncement() {
    // No holiday list either: the service is not there.
    ScheduleHome home(At(2014, 6, 1, 12), {}, ClosedPortUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    QVERIFY(s.store.holidays.empty());
    // June 2014 starts on a Sunday: row 0 holds the last week of May.
    QCOMPARE(s.w.View().CellDate(7), EncodeDate(2014, 6, 1));
    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(!s.w.findChild<QPushButton*>("BtnEdit")->isEnabled());
    QVERIFY(!s.w.findChild<QPushButton*>("BtnDel")->isEnabled());
    BoxScript boxes;
    s.w.findChild<QPushButton*>("BtnNow")->click();
    QVERIFY(alerts.shown.empty());
    QCOMPARE(boxes.Texts(), QStringList({U(u8"오늘 등록된 일정이 없습니다.")}));
    QCOMPARE(boxes.Shown()[0].caption, U(u8"일정관리"));
}

void TestSchedule::choosersKeepTheDayInsideTheMonth() {
    ScheduleHome home(At(2013, 12, 31, 12), {}, ClosedPortUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    s.w.OpenYearChooser();
    QStringList years = s.w.ChooserTexts();
    QCOMPARE(years.first(), U(u8"2002년"));
    QCOMPARE(years.last(), U(u8"2013년"));
    s.w.ChooseCell(11);
    QVERIFY(s.w.ChooserTexts().isEmpty());

    s.w.ShowMonth(0, 1, s.w.View().shownDate);  // 31 January 2014
    QCOMPARE(DateOf(s.w.View().shownDate), EncodeDate(2014, 1, 31));
    s.w.OpenMonthChooser();
    QCOMPARE(s.w.ChooserTexts().at(1), U(u8"2월"));
    s.w.ChooseCell(1);
    QCOMPARE(DateOf(s.w.View().shownDate), EncodeDate(2014, 2, 28));
    // A month that starts on a Saturday has the 1st in column 6 of row 0.
    s.w.ShowMonth(0, 0, EncodeDate(2014, 3, 10));
    QCOMPARE(s.w.View().CellDate(6), EncodeDate(2014, 3, 1));
}

void TestSchedule::lunarEntryTellsItsSolarDay() {
    ScheduleHome home(At(2013, 12, 31, 12), {}, ClosedPortUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    BoxScript boxes;
    auto watch = AnswerModal<TFrmPlan>([](TFrmPlan* p) {
        auto* type = p->findChild<QComboBox*>("CbDayType");
        type->setCurrentIndex(1);
        p->CbDayTypeChange();
        p->findChild<QLineEdit*>("EdLeapMon")->setText("08");
        p->findChild<QLineEdit*>("EdLeapDay")->setText("15");
        p->findChild<QLineEdit*>("EdTitle")->setText(U(u8"  성묘 | 준비  "));
        p->findChild<QPushButton*>("BtnOk")->click();
    });
    s.w.BtnAddClick();
    QVERIFY(watch->Seen());
    QCOMPARE(boxes.Texts(), QStringList({U(u8"2013년의 음력 8월 15일은 '9월 19일'입니다.")}));
    QCOMPARE(s.store.entries.size(), size_t(1));
    const ScheduleEntry& e = s.store.entries[0];
    QCOMPARE(e.id, std::string("sc00001"));
    QVERIFY(e.lunar);
    QCOMPARE(e.start, EncodeDate(2013, 8, 15));
    QCOMPARE(e.title, K(u8"성묘   준비"));
    // The entry reaches the file only at exit.
    QVERIFY(home.Read("schedule/schedule.dat").empty());
    s.w.ShutDown();
    QVERIFY(home.Read("schedule/schedule.dat").find(K(u8"성묘   준비")) != std::string::npos);
}

void TestSchedule::exitWithoutChangesLeavesTheFileAlone() {
    // A line the store cannot read and a number in another form than it writes.
    std::vector<std::string> lines = DecemberEntries();
    lines.push_back("sc00009|not a date|x");
    lines.push_back("sc00010|41275.50|41640|41640|0|0|0|0|0|0|written elsewhere||");
    ScheduleHome home(At(2013, 12, 31, 12), lines, ClosedPortUrl());
    const std::string before = home.Read("schedule/schedule.dat");
    {
        RecordingAlerts alerts;
        Window s(home, alerts);
        QVERIFY(s.ok);
        QCOMPARE(s.store.entries.size(), size_t(5));
        s.w.ShutDown();
    }
    QCOMPARE(home.Read("schedule/schedule.dat"), before);
}

QTEST_MAIN(TestSchedule)
#include "schedule_test.moc"
