/*
 * Drives the schedule window in a temporary program folder with a hand-set clock and a local
 * service, then checks its widgets, the saved file and the requests the service received. A test
 * builds a ScheduleHome before the form, because the form relies on the folder, clock and account
 * set there. Message boxes and the entry editor are answered by scripts that must be in place
 * before the call that opens them. Holiday loading, alarm syncs, day marks and the export finish
 * later and are awaited through the form's signals. One service instance serves the whole run and
 * is reset before each test.
 */
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "base/files.h"
#include "base/format.h"
#include "gui/async.h"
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
    // Chosen around the edges of the December view: a timed entry with an alarm on the 31st, a
    // weekly one from Tuesday the 3rd, one on 3 January inside the view's tail, and one on 5
    // January, a day past its end.
    return {
        EntryLine("sc00001", At(2013, 12, 31, 9), At(2013, 12, 31, 10), 1, 1, 0, 1, 0, "회의",
                  "회의실"),
        EntryLine("sc00002", At(2013, 12, 3), At(2013, 12, 3), 0, 0, 0, 0, 12, "주간 회의"),
        EntryLine("sc00003", At(2014, 1, 3), At(2014, 1, 3), 0, 0, 0, 2, 0, "새해 계획"),
        EntryLine("sc00004", At(2014, 1, 5), At(2014, 1, 5), 0, 0, 0, 0, 0, "보이지 않음"),
    };
}

// A cell without an item gives an empty string, so an index in the result is also the row number
// in the grid.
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
    // Tests count requests from zero and set their own delays and replies, so nothing of the
    // previous test may remain.
    void init() { sandbox_->Reset(); }

    void monthCellsListAndAnnouncement();
    void deletionAsksAndSyncsOnlyTheWithdrawal();
    void emptyMonthAndNoAnnouncement();
    void choosersKeepTheDayInsideTheMonth();
    void lunarEntryTellsItsSolarDay();
    void exitWithoutChangesLeavesTheFileAlone();
    void addAndEditAreSavedAtOnceKeepingUnreadLines();
    void unreadableFileIsNeverSavedOver();
    void exitSendsTheLastWantedSyncOnce();
    void unsentSyncRunsAtTheNextStart();
    void dayAlarmsAtOnceAndNotRaisedTwice();
    void todayIsMarkedOnlyInItsOwnMonth();
    void largeHolidayListBuildsOffTheUiThread();
    void exportWritesTheShownYearToTheDocumentsFolder();
    void dayInfoNamesStayClearOfTheLunarDate();

private:
    // A started form with the data it works on. The store and the alarm list are declared before
    // the form that is built on them, so they are destroyed after it. Check ok before anything
    // else: it tells whether the holiday load reported back in time.
    struct Window {
        Window(ScheduleHome& home, RecordingAlerts& alerts)
            : w(nullptr, store, dayAlarms, &alerts) {
            // The spy is connected before the start, so the signal cannot slip by. wait() counts
            // from its own call, so the load has to report through the event loop and not from
            // inside StartUp.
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

// The time is 08:30, twenty minutes before the alarm moment of the 09:00 entry, so that alarm is
// still due when the day is announced.
void TestSchedule::monthCellsListAndAnnouncement() {
    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    const MonthView& v = s.w.View();

    QCOMPARE(v.firstCell, EncodeDate(2013, 11, 24));
    QCOMPARE(v.CellDate(7), EncodeDate(2013, 12, 1));
    // Cell 0 is 24 November, so 1 December is cell 7 and the 31st is 7 + 30 = 37.
    QCOMPARE(s.w.SelectedCell(), 37);
    QCOMPARE(s.w.TodayCell(), 37);
    // The holidays came from the service: Christmas is marked, and not listed.
    QVERIFY(IsHolidayMark(v.cellMarks[v.CellOf(EncodeDate(2013, 12, 25))]));

    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    // The weekly entry gives five rows and shares the 31st with the timed one, which comes first.
    // That makes the timed entry row 4, the index the checks below use.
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
    // With the lunar date of that day at its end, also for a day without marks.
    QCOMPARE(s.w.DayInfoLunarText(), U(u8"음력 11월 23일"));
    s.w.CellHover(v.CellOf(EncodeDate(2013, 12, 1)));
    QCOMPARE(s.w.DayInfoText(), QString());
    QCOMPARE(s.w.DayInfoLunarText(), U(u8"음력 10월 29일"));
    // A cell of -1 means the pointer is over no day, and the bar must be emptied.
    s.w.CellHover(-1);
    QCOMPARE(s.w.DayInfoLunarText(), QString());

    // Announcements: today to 4 January, the end of the view; 5 January is left out.
    QVERIFY(s.w.AnnounceComingDays(true));
    QCOMPARE(alerts.shown.size(), size_t(1));
    // A heading per day that has entries, then those entries. The timed one carries its hour and
    // place, the others just their title. 3 January is the Friday of the same week as Tuesday the
    // 31st, hence the wording of the second heading.
    QCOMPARE(alerts.shown[0],
             QStringList({U(u8"[ 오늘 ]"), U(u8"09:00 회의, 장소: 회의실"), U(u8"주간 회의"),
                          U(u8"[ 이번주 금요일 ]"), U(u8"새해 계획")}));
    QCOMPARE(alerts.sound, QStringLiteral("notify.wav"));
    QVERIFY(alerts.closesByItself);
    // An item is the alarm moment, an equals sign and the entry's id. The moment is ten minutes
    // before the start: 09:00 gives 08:50.
    QCOMPARE(s.dayAlarms, DayAlarmList({FloatToGeneral(At(2013, 12, 31, 8, 50)) + "=sc00001"}));

    // "오늘" at 08:55: the alarm moment has passed, so no item.
    home.Clock().Set(At(2013, 12, 31, 8, 55));
    s.w.findChild<QPushButton*>("BtnNow")->click();
    QCOMPARE(alerts.shown.size(), size_t(2));
    // The list is rebuilt and not added to: the 08:50 item of the first announcement is gone.
    QVERIFY(s.dayAlarms.empty());
}

void TestSchedule::deletionAsksAndSyncsOnlyTheWithdrawal() {
    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    // Set after the ScheduleHome, whose constructor empties the account. The withdrawal request
    // checked at the end must carry this id.
    Account().serviceId = "tester";
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    BoxScript boxes;

    // Two rows of one weekly entry: the several-rows question; No keeps everything.
    s.w.ToggleRow(4);  // the row checked on showing
    // Rows 0 and 1 are 3 and 10 December, both of sc00002. The question counts rows, so it says 2
    // although one entry is meant.
    s.w.ToggleRow(0);
    s.w.ToggleRow(1);
    boxes.Answer(BoxAnswer::No);
    s.w.BtnDelClick();
    QCOMPARE(boxes.Texts(), QStringList({U(u8"'일정 2개'를 삭제하시겠습니까?")}));
    QCOMPARE(boxes.Shown()[0].caption, U(u8"일정관리"));
    QCOMPARE(s.store.entries.size(), size_t(4));
    // A refusal also takes the check marks away, so the next deletion starts from the focused row.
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
    // Connected before the click, because the deletion itself starts the sync.
    QSignalSpy synced(&s.w, &TFrmSchedule::alarmsSynced);
    s.w.BtnDelClick();
    // Deleting some rows of a recurring entry removes the entry as a whole, so its five rows all
    // go and the list shrinks from seven rows to two.
    QVERIFY(!FindScheduleEntry(s.store, "sc00002"));
    QVERIFY(FindScheduleEntry(s.store, "sc00001"));
    // Read straight after the click, with no wait: the file has to be saved before the service has
    // answered.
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
    // A service that cannot be reached still ends the load with its signal, leaving the list
    // empty. That is why ok is true here.
    QVERIFY(s.store.holidays.empty());
    // June 2014 starts on a Sunday: row 0 holds the last week of May.
    QCOMPARE(s.w.View().CellDate(7), EncodeDate(2014, 6, 1));
    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    // The grid keeps one row when there is nothing to list. It stands for no entry, so editing and
    // deleting must be disabled although a row exists.
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(!s.w.findChild<QPushButton*>("BtnEdit")->isEnabled());
    QVERIFY(!s.w.findChild<QPushButton*>("BtnDel")->isEnabled());
    BoxScript boxes;
    // Asked for by the user, an empty announcement is answered with a message box and no alert is
    // raised.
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
    // The years run from 2002 to that of the clock, 2013. That makes twelve cells, and cell 11,
    // chosen below, is the last.
    QCOMPARE(years.first(), U(u8"2002년"));
    QCOMPARE(years.last(), U(u8"2013년"));
    s.w.ChooseCell(11);
    QVERIFY(s.w.ChooserTexts().isEmpty());

    // The first two arguments move by years and months from the given date. 31 December plus one
    // month is 31 January, which sets up the 31st for the next step.
    s.w.ShowMonth(0, 1, s.w.View().shownDate);  // 31 January 2014
    QCOMPARE(DateOf(s.w.View().shownDate), EncodeDate(2014, 1, 31));
    s.w.OpenMonthChooser();
    QCOMPARE(s.w.ChooserTexts().at(1), U(u8"2월"));
    // Cell 1 is February. The shown day is the 31st, which February 2014 does not have, so it is
    // cut back to the 28th.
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
    // Prepared before BtnAddClick, which does not return until the editor is closed. The lambda
    // fills in the editor while that call is still running.
    auto watch = AnswerModal<TFrmPlan>([](TFrmPlan* p) {
        auto* type = p->findChild<QComboBox*>("CbDayType");
        type->setCurrentIndex(1);
        p->CbDayTypeChange();
        p->findChild<QLineEdit*>("EdLeapMon")->setText("08");
        p->findChild<QLineEdit*>("EdLeapDay")->setText("15");
        // The title has blanks around it and a "|", the field separator of schedule.dat. The
        // blanks at the ends are trimmed and the separator becomes a space, which together with
        // its two neighbours makes the three spaces expected below.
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
    // The lunar month and day are stored as typed, as if they were a calendar date, and the lunar
    // flag tells how to read them. The solar day, 19 September, is told to the user and not stored
    // as the start.
    QCOMPARE(e.start, EncodeDate(2013, 8, 15));
    QCOMPARE(e.title, K(u8"성묘   준비"));
    // Kept at once, not only at exit.
    QVERIFY(home.Read("schedule/schedule.dat").find(K(u8"성묘   준비")) != std::string::npos);
}

void TestSchedule::exitWithoutChangesLeavesTheFileAlone() {
    // A line the store cannot read and a number in another form than it writes.
    std::vector<std::string> lines = DecemberEntries();
    lines.push_back("sc00009|not a date|x");
    // This line can be read, but the store would write 41275.50 as 41275.5. If the file were saved
    // at exit for no reason, the byte comparison at the end would show it.
    lines.push_back("sc00010|41275.50|41640|41640|0|0|0|0|0|0|written elsewhere||");
    ScheduleHome home(At(2013, 12, 31, 12), lines, ClosedPortUrl());
    const std::string before = home.Read("schedule/schedule.dat");
    {
        // The block destroys the window before the file is read again, so a save made on
        // destruction would be noticed too.
        RecordingAlerts alerts;
        Window s(home, alerts);
        QVERIFY(s.ok);
        // The four December entries and sc00010. The malformed line does not count as an entry.
        QCOMPARE(s.store.entries.size(), size_t(5));
        s.w.ShutDown();
    }
    QCOMPARE(home.Read("schedule/schedule.dat"), before);
}

void TestSchedule::addAndEditAreSavedAtOnceKeepingUnreadLines() {
    std::vector<std::string> lines = DecemberEntries();
    lines.insert(lines.begin() + 2, "sc00009|not a date|x");
    ScheduleHome home(At(2013, 12, 31, 12), lines, ClosedPortUrl());
    const std::string before = home.Read("schedule/schedule.dat");
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    auto add = AnswerModal<TFrmPlan>([](TFrmPlan* p) {
        p->findChild<QLineEdit*>("EdTitle")->setText(U(u8"새 일정"));
        p->findChild<QPushButton*>("BtnOk")->click();
    });
    s.w.BtnAddClick();
    QVERIFY(add->Seen());
    // The new id follows the highest readable one, sc00004. The unread sc00009 line has no say in
    // it.
    const ScheduleEntry* added = FindScheduleEntry(s.store, "sc00005");
    QVERIFY(added);
    // The whole file is compared: an addition appends one line and leaves the earlier bytes, the
    // unread line among them, as they were.
    QCOMPARE(home.Read("schedule/schedule.dat"), before + ScheduleLine(*added) + "\r\n");

    // An edit too; the unread line stays where it was.
    auto edit = AnswerModal<TFrmPlan>([](TFrmPlan* p) {
        p->findChild<QLineEdit*>("EdTitle")->setText(U(u8"고친 회의"));
        p->findChild<QPushButton*>("BtnOk")->click();
    });
    auto* grid = s.w.findChild<QTableWidget*>("HygDays");
    // indexOf compares whole strings, so the weekly entry, whose title ends in the same word, is
    // not hit. The index is the grid row, as Column gives one string per row.
    s.w.HygDaysDoubleClick(Column(grid, 3).indexOf(U(u8"회의")));
    QVERIFY(edit->Seen());
    std::vector<std::string> file;
    QVERIFY(ReadLines(home.Path("schedule/schedule.dat"), file));
    QCOMPARE(file.size(), size_t(6));
    QVERIFY(file[0].find(K(u8"|고친 회의|")) != std::string::npos);
    QCOMPARE(file[2], std::string("sc00009|not a date|x"));
}

void TestSchedule::unreadableFileIsNeverSavedOver() {
    ScheduleHome home(At(2013, 12, 31, 12), {}, ClosedPortUrl());
    // A directory in the file's place exists but cannot be read as a file, which brings about the
    // read failure without touching permissions.
    QVERIFY(EnsureDirectory(home.Path("schedule/schedule.dat")));
    // Declared before the window, since the first message already appears while the window starts.
    BoxScript boxes;
    RecordingAlerts alerts;
    {
        Window s(home, alerts);
        QVERIFY(s.ok);
        QCOMPARE(boxes.Texts(), QStringList({U(u8"일정 파일을 읽지 못했습니다.")}));
        auto editor = AnswerModal<TFrmPlan>(
            [](TFrmPlan* p) { p->findChild<QPushButton*>("BtnOk")->click(); });
        s.w.BtnAddClick();
        // The window says why, and no editor opens: nothing could be kept.
        QVERIFY(!editor->Seen());
        // One box from the start and one from the attempt to add.
        QCOMPARE(boxes.Shown().size(), qsizetype(2));
        QVERIFY(boxes.Shown()[1].text.contains("schedule.dat"));
        QCOMPARE(boxes.Shown()[1].caption, U(u8"일정관리"));
        QVERIFY(s.store.entries.empty());
        s.w.ShutDown();
    }
    // Still a directory: neither the refused addition nor the exit has put a file in its place.
    QVERIFY(DirectoryExists(home.Path("schedule/schedule.dat")));
}

void TestSchedule::exitSendsTheLastWantedSyncOnce() {
    std::vector<std::string> lines = DecemberEntries();
    // An all-day entry with an alarm three days ahead, so a sync has something to post after its
    // withdrawal.
    lines.push_back(EntryLine("sc00005", At(2014, 1, 3), At(2014, 1, 3), 0, 1, 0, 0, 0, "A"));
    ScheduleHome home(At(2013, 12, 31, 12), lines, sandbox_->BaseUrl());
    Account().serviceId = "tester";
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    // Holds the first sync at its withdrawal for 700 ms, long enough for the second change to
    // arrive while it is running.
    QVERIFY(sandbox_->Delay("/message/delmssg.php", 700));
    // Two changes in a row: the second sync waits behind the first.
    for (const char* title : {"first", "second"}) {
        // Changes the store directly and then reports the change, as no editor is needed to start
        // a sync.
        FindScheduleEntry(s.store, "sc00005")->title = title;
        s.w.AfterEntryChange("sc00005", std::nullopt);
    }
    QVERIFY(s.w.SyncRunning());
    // Has to wait for the running sync and for the one queued behind it. True means that nothing
    // is left to send.
    QVERIFY(s.w.FinishAlarmSync(10000));
    QVERIFY(!FileExists(TFrmSchedule::UnsentAlarmsMarker()));
    // The waiting set is not lost, and it is the last one on the wire, sent once.
    auto adds = sandbox_->Requests("/message/addmssg.php");
    QCOMPARE(sandbox_->Requests("/message/delmssg.php").size(), size_t(2));
    QCOMPARE(adds.size(), size_t(2));
    // The store's title was already "second" when this was posted. A sync therefore sends the
    // texts as they were when it was requested and must not read the store again later.
    QCOMPARE(adds[0].fields.at("text"), std::string("first\r\n"));
    QCOMPARE(adds[1].fields.at("text"), std::string("second\r\n"));
    // An entry without a time of day gets its phone alarm at 08:00 of its day.
    QCOMPARE(adds[1].fields.at("time"), std::string("2014-01-03 08:00:00"));
    // Nothing left: exit sends nothing more.
    QVERIFY(s.w.FinishAlarmSync(1000));
    QCOMPARE(sandbox_->Requests("/message/delmssg.php").size(), size_t(2));
}

// Three windows open one after another on the same folder. What links them is the marker file,
// which tells the next start that a sync is still owed.
void TestSchedule::unsentSyncRunsAtTheNextStart() {
    std::vector<std::string> lines = DecemberEntries();
    lines.push_back(EntryLine("sc00005", At(2014, 1, 3), At(2014, 1, 3), 0, 1, 0, 0, 0, "A"));
    ScheduleHome home(At(2013, 12, 31, 12), lines, sandbox_->BaseUrl());
    Account().serviceId = "tester";
    BoxScript boxes;
    {
        // The service stalls at exit: the wait ends, the program remembers the sync.
        RecordingAlerts alerts;
        Window s(home, alerts);
        QVERIFY(s.ok);
        // The service takes 3 s and the exit below waits 200 ms, so the wait is sure to run out.
        QVERIFY(sandbox_->Delay("/message/delmssg.php", 3000));
        s.w.AfterEntryChange("sc00005", std::nullopt);
        QVERIFY(!s.w.FinishAlarmSync(200));
        QVERIFY(FileExists(TFrmSchedule::UnsentAlarmsMarker()));
        s.w.ShutDown();
    }
    // The stalled request outlives its window. It must end before the service is reset, or it
    // could be counted among the requests of the next start.
    QVERIFY(WaitForRequests(10000));
    QVERIFY(sandbox_->Reset());
    {
        // The next start syncs, without a word to the user.
        RecordingAlerts alerts;
        Window s(home, alerts);
        QVERIFY(s.ok);
        QSignalSpy synced(&s.w, &TFrmSchedule::alarmsSynced);
        QVERIFY(synced.count() > 0 || synced.wait(5000));
        QCOMPARE(sandbox_->Requests("/message/addmssg.php").size(), size_t(1));
        // A completed sync removes the marker; otherwise every later start would send the alarms
        // again.
        QVERIFY(!FileExists(TFrmSchedule::UnsentAlarmsMarker()));
        QVERIFY(boxes.Texts().isEmpty());
        s.w.ShutDown();
    }
    // Failing at the next start as well: now the user is told, and it is kept for later.
    QVERIFY(WriteFileAtomic(TFrmSchedule::UnsentAlarmsMarker(), "1\r\n"));
    // With the marker written by hand, this start owes a sync again, and the withdrawal it begins
    // with is answered with status 500.
    QVERIFY(sandbox_->Set("/message/delmssg.php", 500, "down"));
    {
        RecordingAlerts alerts;
        Window s(home, alerts);
        QVERIFY(s.ok);
        QSignalSpy synced(&s.w, &TFrmSchedule::alarmsSynced);
        QVERIFY(synced.count() > 0 || synced.wait(5000));
        QCOMPARE(boxes.Shown().size(), qsizetype(1));
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        QVERIFY(boxes.Shown()[0].text.contains(U(u8"예약하지 못했습니다")));
        // The failed sync leaves the marker in place, so a further start can try once more.
        QVERIFY(FileExists(TFrmSchedule::UnsentAlarmsMarker()));
    }
}

void TestSchedule::dayAlarmsAtOnceAndNotRaisedTwice() {
    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    // Keeps the holidays away for 1.5 s, so the checks after StartUp see the window while it is
    // still loading.
    QVERIFY(sandbox_->Delay("/program/holiday.dat", 1500));
    RecordingAlerts alerts;
    ScheduleStore store;
    DayAlarmList dayAlarms;
    // Built here and not through Window, whose constructor waits for the holidays and would pass
    // over the very stage this test looks at.
    TFrmSchedule w(nullptr, store, dayAlarms, &alerts);
    QSignalSpy loaded(&w, &TFrmSchedule::holidaysLoaded);
    w.StartUp();
    // With false the day's alarms are put on the list, but no alert is shown.
    w.AnnounceComingDays(false);
    // Before the holidays are in, today's alarm is already there.
    QVERIFY(w.HolidaysPending());
    const std::string item = FloatToGeneral(At(2013, 12, 31, 8, 50)) + "=sc00001";
    QCOMPARE(dayAlarms, DayAlarmList({item}));
    QVERIFY(alerts.shown.empty());
    // The clock tick raises it and takes it out; the clock then goes back a little (the
    // server's answer is behind the local clock).
    home.Clock().Set(At(2013, 12, 31, 8, 51));
    // Takes the item out as the tick would. The form works on this same list and can see that the
    // item has gone.
    dayAlarms.clear();
    // 08:40 is before the 08:50 alarm again. Going by the clock alone, the next announcement would
    // list the alarm a second time.
    home.Clock().Set(At(2013, 12, 31, 8, 40));
    QVERIFY(loaded.wait(5000));
    QVERIFY(w.AnnounceComingDays(true));
    // The coming days are announced, but the alarm that was already taken out does not return.
    QVERIFY(dayAlarms.empty());
    QCOMPARE(alerts.shown.size(), size_t(1));
    QVERIFY(alerts.closesByItself);
}

void TestSchedule::todayIsMarkedOnlyInItsOwnMonth() {
    ScheduleHome home(At(2013, 12, 31, 12), {}, ClosedPortUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    auto* grid = s.w.findChild<QWidget*>("SgDate");
    // Draws the widget into an image and reads the pixel three in from the cell's top left corner.
    // The cell's rectangle is in widget coordinates and the image in device pixels, so the two
    // agree at a display scale of 1.
    auto background = [&](int cell) {
        const QRect r = s.w.CellRect(cell);
        return grid->grab().toImage().pixelColor(r.left() + 3, r.top() + 3);
    };
    const QColor highlight(255, 209, 134);
    QCOMPARE(background(s.w.TodayCell()), highlight);
    // January 2014 shows 29 to 31 December in its first row: today there is not marked.
    s.w.ShowMonth(0, 0, EncodeDate(2014, 1, 15));
    const int cell = s.w.View().CellOf(EncodeDate(2013, 12, 31));
    QCOMPARE(cell, 2);
    // With no entries and no holidays loaded, nothing but the mark for today could colour this
    // cell.
    QCOMPARE(background(cell), QColor(Qt::white));
}

void TestSchedule::largeHolidayListBuildsOffTheUiThread() {
    std::string list;
    // A list this long makes building a year's marks slow enough for the pending state to matter.
    for (int i = 1; i <= 30000; ++i) list += Printf("ho%05d=0|366|1/1|h\r\n", i);
    QVERIFY(sandbox_->Set("/program/holiday.dat", 200, list));
    ScheduleHome home(At(2013, 12, 31, 12), DecemberEntries(), sandbox_->BaseUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    QCOMPARE(s.store.holidays.size(), size_t(30000));
    // The month of now came with the list, built on the worker.
    QVERIFY(!s.w.MarksPending());
    // All those holidays leave a single id in the cell, that of the last line.
    QCOMPARE(s.w.View().cellMarks[8], std::string("ho30000"));
    // The next year's month shows at once without marks; they follow.
    QSignalSpy shown(&s.w, &TFrmSchedule::marksShown);
    // One year on from 31 December 2013. The marks of 2014 have not been built yet, so this starts
    // a build in the background.
    s.w.ShowMonth(1, 0, s.w.View().shownDate);
    // No event is processed between the call above and these checks, so the finished marks cannot
    // arrive early. Keep any wait out of this stretch.
    QVERIFY(s.w.MarksPending());
    QCOMPARE(DateOf(s.w.View().shownDate), EncodeDate(2014, 12, 31));
    QVERIFY(s.w.View().cellMarks[8].empty());
    QVERIFY(shown.wait(10000));
    QVERIFY(!s.w.MarksPending());
    QCOMPARE(s.w.View().cellMarks[8], std::string("ho30000"));
    // An announcement asked meanwhile waits for the marks.
    ClearYearCaches();
    // The caches were just emptied, so even the month on show needs its marks again. The request
    // is kept until they are there.
    s.w.AnnounceComingDays(true);
    QVERIFY(s.w.MarksPending());
    QVERIFY(alerts.shown.empty());
    QVERIFY(shown.wait(10000));
    // The waiting announcement was neither lost nor shown twice.
    QCOMPARE(alerts.shown.size(), size_t(1));
}

void TestSchedule::exportWritesTheShownYearToTheDocumentsFolder() {
    TempFolder user("tolvan-user");
    // The environment belongs to the whole process, so the old values are kept to be put back for
    // the tests that follow.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const std::string userHome = user.Path().substr(0, user.Path().size() - 1);  // no "/"
    qputenv("HOME", QByteArray::fromStdString(userHome));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(user / "config"));
    QVERIFY(EnsureDirectory(user / "config"));
    // Qt looks up the documents folder in this file on Linux and replaces $HOME with the variable
    // set above. The Korean folder name puts non-ASCII paths to the test as well.
    QVERIFY(WriteLines(user / "config/user-dirs.dirs", {"XDG_DOCUMENTS_DIR=\"$HOME/문서\""}));
    // A failing QVERIFY returns from the function at once, so the values are put back by a
    // destructor. It runs after the window and its folder are gone and before the temporary user
    // folder is removed.
    struct Restore {
        QByteArray home, config;
        ~Restore() {
            qputenv("HOME", home);
            // A null value means that the variable was not set. Putting back an empty string would
            // leave it set, so it is removed.
            config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
        }
    } restore{oldHome, oldConfig};

    ScheduleHome home(At(2013, 12, 31, 8, 30), DecemberEntries(), sandbox_->BaseUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    // The entry is on the window's menu, and the shown year is the one written.
    auto* menu = s.w.findChild<QToolButton*>("BtnMenu")->menu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QAction* act = menu->actions().first();
    QCOMPARE(act->text(), U(u8"iCalendar로 내보내기"));
    // Moves the view to 2014 while the clock stays in 2013, so the export shows which of the two
    // years it follows.
    s.w.ShowMonth(0, 1, s.w.View().shownDate);  // January 2014

    BoxScript boxes;
    QSignalSpy exported(&s.w, &TFrmSchedule::calendarExported);
    act->trigger();
    QVERIFY(exported.wait(5000));
    // The signal's argument tells whether the file was written. It arrives after trigger() has
    // returned, hence the wait.
    QCOMPARE(exported.at(0).at(0).toBool(), true);
    const std::string file = user / "문서/Tolvan/일정(2014).ics";
    std::string bytes;
    QVERIFY(ReadFileBytes(file, bytes));
    QVERIFY(bytes.find("UID:sc00003-20140103@tolvan\r\n") != std::string::npos);
    QVERIFY(bytes.find("UID:sc00004-20140105@tolvan\r\n") != std::string::npos);
    // The hyphen aims the search at UIDs such as sc00001-20131231. A bare 2013 could also match
    // the date on which an entry was made.
    QVERIFY(bytes.find("-2013") == std::string::npos);
    QCOMPARE(boxes.Texts(), QStringList({U(u8"'") + QString::fromStdString(file) +
                                         U(u8"' 파일로 저장했습니다.")}));
    QCOMPARE(boxes.Shown()[0].kind, BoxKind::Information);
    QCOMPARE(boxes.Shown()[0].caption, U(u8"일정관리"));

    // A file where the folder should be: the write fails and the box says so.
    std::filesystem::remove_all(user / "문서/Tolvan");
    // A plain file with the folder's name keeps the folder from being created, so the same action
    // now fails.
    QVERIFY(WriteLines(user / "문서/Tolvan", {"x"}));
    act->trigger();
    QVERIFY(exported.wait(5000));
    // The spy and the box script keep what they have collected, so the second export is at index 1
    // in both.
    QCOMPARE(exported.at(1).at(0).toBool(), false);
    QCOMPARE(boxes.Shown().size(), 2);
    QCOMPARE(boxes.Shown()[1].kind, BoxKind::Warning);
    QCOMPARE(boxes.Shown()[1].text,
             U(u8"'") + QString::fromStdString(file) + U(u8"' 파일을 저장하지 못했습니다."));
    // After a failure the menu entry must be usable again, so that the user can try once more.
    QVERIFY(act->isEnabled());
}

void TestSchedule::dayInfoNamesStayClearOfTheLunarDate() {
    // Two entries on one day, with names too long to fit in full beside the lunar date. 23 May
    // 2020 falls in a leap month, which makes that date one character longer.
    ScheduleHome home(
        At(2020, 5, 10, 12),
        {EntryLine("sc00001", At(2020, 5, 23), At(2020, 5, 23), 0, 0, 0, 0, 0,
                   "아주 긴 제목의 첫번째 일정입니다"),
         EntryLine("sc00002", At(2020, 5, 23), At(2020, 5, 23), 0, 0, 0, 1, 0, "두번째 일정")},
        ClosedPortUrl());
    RecordingAlerts alerts;
    Window s(home, alerts);
    QVERIFY(s.ok);
    s.w.CellHover(s.w.View().CellOf(EncodeDate(2020, 5, 23)));
    QCOMPARE(s.w.DayInfoLunarText(), U(u8"음력 윤4월 1일"));
    const QString names = s.w.DayInfoText();
    QVERIFY(!names.isEmpty());
    // Names that do not fit are cut at the end with nothing put in place of the rest, so what is
    // shown must be a plain beginning of the full text.
    QVERIFY(U(u8"아주 긴 제목의 첫번째 일정입니다, 두번째 일정").startsWith(names));
    auto* bar = s.w.findChild<QWidget*>("PnlDayInfo");
    const QFontMetrics m(bar->font());
    // Adds up the bar from left to right: two icons of 18 make 36, then a gap of 2, the names, a
    // gap of 6 and the lunar date. The sum may not exceed the bar's width.
    QVERIFY(2 * 18 + 2 + m.horizontalAdvance(names) + 6 +
                m.horizontalAdvance(U(u8"음력 윤4월 1일")) <=
            bar->width());
    // A second limit that does not depend on the bar: icons and names share 167 pixels, which
    // leaves 167 - 36 = 131 for the names.
    QVERIFY(m.horizontalAdvance(names) <= 167 - 2 * 18);
}

// Creates the application object and runs the test slots in the order of their declaration. As the
// Q_OBJECT class stands in a .cpp file, its moc file must be included below, or the program would
// not link.
QTEST_MAIN(TestSchedule)
#include "schedule_test.moc"
