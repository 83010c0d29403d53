/*
 * Drives the calendar panel and the diary field with mouse clicks and key events, then checks
 * painted pixels, emitted signals, shown texts and the files left on disk. Each test first builds
 * a DiaryHome, which sets the program folder and the clock, then DecemberData, and then either a
 * panel alone or a DiaryPair. That order matters: the widgets read the folder, the clock and the
 * stores, and since locals are destroyed in reverse, these outlive the widgets. In a DiaryPair a
 * click on a day loads that day into the field, and a save in the field refreshes the panel's
 * diary marks.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "base/cipher.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/settings.h"
#include "diary/diary_store.h"
#include "diary/ui/calendar_panel.h"
#include "diary/ui/diary_field.h"
#include "fixtures.h"
#include "gui/dialogs.h"
#include "gui/painting.h"
#include "gui/resources.h"
#include "schedule/year_cache.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

double Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// Reads the file raw, so line ends and unreadable lines compare exactly. A file that cannot be
// opened gives an empty string, not an error.
std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A program folder with its data folders, and a clock on 31 December 2013.
class DiaryHome {
public:
    DiaryHome() : clock_(Day(2013, 12, 31) + EncodeTime(10, 0, 0)) {
        // The resource library beside the test program.
        SetProgramFolder(home_.Path(), CurrentExecutableFolder());
        // The data folders are made up front, so a test that plants a file or a fault in one of
        // them finds its parent there.
        for (const char* folder : {"schedule", "trade", "diary"})
            std::filesystem::create_directories(home_ / folder);
        LoadSettings();
        // The program keeps a pointer to this clock, so a later Clock().Set() changes what it
        // takes as today without another SetAppClock call.
        SetAppClock(&clock_);
    }
    // Runs before clock_ is destroyed, so the program is not left with a pointer to a dead clock
    // between tests.
    ~DiaryHome() { SetAppClock(nullptr); }
    std::string Path(const std::string& name) const { return home_ / name; }
    SettableClock& Clock() { return clock_; }

private:
    TempFolder home_{"tolvan-diary"};
    SettableClock clock_;
};

// Makes a one-day entry: start and end are the same date.
ScheduleEntry Entry(const char* id, double date, int category, const char8_t* title) {
    ScheduleEntry e;
    e.id = id;
    e.start = e.end = date;
    e.category = category;
    e.title = K(title);
    return e;
}

// December 2013 starts on a Sunday: cell 7 is the 1st, cell 37 the 31st (today).
struct DecemberData {
    // Two trades and one entry share 10 December, a holiday and two entries share the 25th, and
    // the 12th has one entry alone. That last entry must stay at the end of the list, because the
    // painting test removes it with pop_back().
    DecemberData() {
        schedule.entries = {Entry("sc00001", Day(2013, 12, 25), 0, u8"송년회"),
                            Entry("sc00002", Day(2013, 12, 25), 1, u8"선물"),
                            Entry("sc00003", Day(2013, 12, 10), 1, u8"주총"),
                            Entry("sc00004", Day(2013, 12, 12), 2, u8"사라질 일정")};
        schedule.holidays = ParseHolidayLines({K(u8"ho00001=0|1|12/25|성탄절")});
        auto add = [&](const char* code, const char8_t* name, double date, int price, int qty) {
            TradeRow* r = AddTradeRow(store, code, K(name));
            r->tradeDate = date;
            r->buyPrice = price;
            r->quantity = qty;
        };
        // The order of these calls fixes the row numbers: 005930 is row 0 and 035720 is row 1, the
        // later of the two trades on 10 December. The click test expects that 1 in bookRowListed.
        add("005930", u8"삼성전자", Day(2013, 12, 10), 71500, 10);
        add("035720", u8"카카오", Day(2013, 12, 10), 52000, 3);
        add("000660", u8"하이닉스", Day(2014, 1, 3), 30000, 1);
    }
    TradeStore store;
    ScheduleStore schedule;
};

// In December 2013 a day's cell is the day plus 6, so the 25th is 25 + 6 = 31. January runs on
// from there: the 3rd is 31 + 3 + 6 = 40. These numbers hold only while December 2013 is the month
// shown.
constexpr int kDec10 = 16, kDec12 = 18, kDec15 = 21, kDec25 = 31, kDec31 = 37, kJan3 = 40;

QWidget* Grid(DiaryCalendarPanel& panel) {
    return panel.findChild<QWidget*>("SgDate");
}

QPoint CellCentre(DiaryCalendarPanel& panel, int cell) {
    return panel.CellRect(cell).center();
}

// The cell's fill, away from its number and icons.
QColor Fill(const QImage& grid, DiaryCalendarPanel& panel, int cell) {
    const QRect r = panel.CellRect(cell);
    // The point (60, 40) lies below the icons, which take rows 2 to 17 of the cell, so an icon in
    // any slot cannot be mistaken for the fill.
    return grid.pixelColor(r.left() + 60, r.top() + 40);
}

// Something other than the fill in the 16 x 16 square of the icon at `slot`.
bool IconAt(const QImage& grid, DiaryCalendarPanel& panel, int cell, int slot) {
    // Slots are 18 pixels apart and start 18 from the cell's left edge, so slot 0 covers x 18 to
    // 33 and slot 1 covers 36 to 51. Comparing with the cell's own fill makes the check work for
    // any cell colour. One differing pixel is enough for true.
    const QRect r = panel.CellRect(cell);
    const QColor fill = Fill(grid, panel, cell);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (grid.pixelColor(r.left() + 18 + 18 * slot + x, r.top() + 2 + y) != fill)
                return true;
    return false;
}

// Typed characters, Hangul included (QTest::keyClicks takes Latin-1 only).
void TypeInto(QWidget* w, const QString& text) {
    // Sends one press and release per UTF-16 unit, which is one per Hangul syllable. The events go
    // straight to the widget, so it needs no keyboard focus, and they carry only text: Return has
    // to be sent with QTest::keyClick instead.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

QPlainTextEdit* Text(DiaryField& field) {
    return field.findChild<QPlainTextEdit*>("MmDiary");
}

// The field and the calendar wired as the diary window wires them.
struct DiaryPair {
    DiaryPair(const TradeStore& store, const ScheduleStore& schedule)
        : panel(nullptr, store, schedule), field(nullptr) {
        // Both connections are made before either widget is shown, so a signal raised by showing
        // them is not missed.
        QObject::connect(&panel, &DiaryCalendarPanel::dateShown, &field, &DiaryField::LoadDate);
        QObject::connect(&field, &DiaryField::saved, &panel,
                         &DiaryCalendarPanel::RefreshDiaryMarks);
        panel.show();
        field.show();
    }
    // Replaces the whole text: the field is emptied first, then filled by key events, so the
    // field's typing limit applies as it would for a user.
    void Type(const QString& text) {
        Text(field)->clear();
        TypeInto(Text(field), text);
    }
    void Save() { QTest::mouseClick(field.findChild<QPushButton*>("BtnSave"), Qt::LeftButton); }
    DiaryCalendarPanel panel;
    DiaryField field;
};

}  // namespace

// The slots share no state. Each builds its own folder, clock and data, so they can run alone or
// in any order.
class TestCalendarPanel : public QObject {
    Q_OBJECT
private slots:
    void decemberReadsTheNextYearAndPaintsTheCases();
    void dayClickListsTheDayAndTheLastTradeRow();
    void pickerAndButtonsChooseTheMonth();
    void diaryMarkAfterASave();
    void failedSaveKeepsTheTextAndIsTriedAgain();
    void damagedDayFileIsSaidAndKeptBeforeTheSave();
    void typingStopsAtTheLimitButLongerFilesStayWhole();
};

void TestCalendarPanel::decemberReadsTheNextYearAndPaintsTheCases() {
    DiaryHome home;
    DecemberData data;
    DiaryCalendarPanel panel(nullptr, data.store, data.schedule);
    panel.show();
    // Without a ShowDate call the panel starts on the clock's today.
    QCOMPARE(panel.ShownDate(), Day(2013, 12, 31));
    for (const char* file :
         {"schedule/2013.tmp", "schedule/2014.tmp", "trade/2013.tr", "trade/2014.tr"})
        QVERIFY2(FileExists(home.Path(file)), file);
    // Moves the selection off the 31st, so that the today colour and the selected colour can be
    // checked in different cells.
    panel.ShowDate(Day(2013, 12, 15), false);
    QCOMPARE(panel.SelectedCell(), kDec15);

    // An entry gone from the store since its cache was built: a grey cell, no icon.
    data.schedule.entries.pop_back();
    // The date is the one already shown, and with false that would only move the selection.
    // Passing true makes the panel look at the changed store.
    panel.ShowDate(Day(2013, 12, 15), true);
    const QImage grid = Grid(panel)->grab().toImage();
    QCOMPARE(Fill(grid, panel, kDec15), QColor(126, 190, 254));
    QCOMPARE(Fill(grid, panel, kDec31), QColor(255, 165, 121));
    QCOMPARE(Fill(grid, panel, kDec25), QColor(Qt::white));  // a holiday and two entries
    QCOMPARE(Fill(grid, panel, kDec10), QColor(254, 249, 157));
    // The 12th is still listed in the cache file made when the panel was first shown, which is why
    // it is grey and not white like cell 0.
    QCOMPARE(Fill(grid, panel, kDec12), QColor(215, 215, 215));
    QCOMPARE(Fill(grid, panel, 0), QColor(Qt::white));
    // Marks: trades first, then the schedule's; a January trade read from 2014.tr.
    QVERIFY(IconAt(grid, panel, kDec10, 0));
    QVERIFY(IconAt(grid, panel, kDec10, 1));
    // Two trades and one entry give two icons, not three: trades on one day share a mark.
    QVERIFY(!IconAt(grid, panel, kDec10, 2));
    QVERIFY(IconAt(grid, panel, kDec25, 0));
    // The holiday and two entries of the 25th likewise give a single icon.
    QVERIFY(!IconAt(grid, panel, kDec25, 1));
    QVERIFY(!IconAt(grid, panel, kDec12, 0));
    QVERIFY(IconAt(grid, panel, kJan3, 0));
    QVERIFY(!IconAt(grid, panel, 0, 0));

    // Hover draws the cell under the mouse as selected, and the cell it leaves as before.
    QTest::mouseMove(Grid(panel), CellCentre(panel, kDec10));
    QCOMPARE(panel.HoverCell(), kDec10);
    QCOMPARE(Fill(Grid(panel)->grab().toImage(), panel, kDec10), QColor(126, 190, 254));
    QTest::mouseMove(Grid(panel), CellCentre(panel, 0));
    // The 10th goes back to its own colour, not to white. The selection has stayed on the 15th
    // throughout.
    QCOMPARE(Fill(Grid(panel)->grab().toImage(), panel, kDec10), QColor(254, 249, 157));
}

void TestCalendarPanel::dayClickListsTheDayAndTheLastTradeRow() {
    DiaryHome home;
    DecemberData data;
    DiaryCalendarPanel panel(nullptr, data.store, data.schedule);
    panel.show();
    // The spies start after show(), so signals from the first display are not counted.
    QSignalSpy listed(&panel, &DiaryCalendarPanel::bookRowListed);
    QSignalSpy shown(&panel, &DiaryCalendarPanel::dateShown);

    QTest::mouseClick(Grid(panel), Qt::LeftButton, {}, CellCentre(panel, kDec10));
    QCOMPARE(panel.SelectedCell(), kDec10);
    QCOMPARE(panel.SummaryText(),
             U(u8"음력 11월 8일\n일정: 주총\n삼성전자: 71,500원 10개\n카카오: 52,000원 3개"));
    // The day has two trades but the signal comes once, with the row of the last one.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).at(0).value<std::size_t>(), std::size_t(1));
    QCOMPARE(shown.last().at(0).toDouble(), Day(2013, 12, 10));

    // The holiday mark comes first: only its name.
    QTest::mouseClick(Grid(panel), Qt::LeftButton, {}, CellCentre(panel, kDec25));
    QCOMPARE(panel.SummaryText(), U(u8"음력 11월 23일\n성탄절"));
    QCOMPARE(listed.size(), 1);
    // A day with nothing on it still tells its lunar date.
    QTest::mouseClick(Grid(panel), Qt::LeftButton, {}, CellCentre(panel, kDec15));
    QCOMPARE(panel.SummaryText(), U(u8"음력 11월 13일"));

    // A day of the next month only shows that month, even with a trade on it.
    QTest::mouseClick(Grid(panel), Qt::LeftButton, {}, CellCentre(panel, kJan3));
    QCOMPARE(panel.ShownDate(), Day(2014, 1, 3));
    QCOMPARE(panel.SelectedCell(), 3 + 3 - 1);  // 1 January 2014 is a Wednesday
    QCOMPARE(panel.SummaryText(), QString());
    QCOMPARE(listed.size(), 1);
    // This grid has 1 January in cell 3, so 31 December, the clock's today, lies in cell 2. It is
    // still not marked: today counts only within its own month.
    QCOMPARE(panel.Month().layout.todayCell, -1);
    // The trade of 3 January is known to the new month, so the empty summary and the unchanged
    // signal count come from the kind of click, not from missing data.
    QVERIFY(!panel.Month().trades[5].empty());
}

void TestCalendarPanel::pickerAndButtonsChooseTheMonth() {
    DiaryHome home;
    // Set before the panel is built, because the clock's year limits the years the picker offers.
    home.Clock().Set(Day(2026, 12, 21));
    DecemberData data;
    DiaryCalendarPanel panel(nullptr, data.store, data.schedule);
    panel.show();
    panel.ShowDate(Day(2021, 1, 31), false);
    QSignalSpy repainted(&panel, &DiaryCalendarPanel::titleColourChanged);

    // The year label opens the years, this year in the last cell.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(60, 25));
    QVERIFY(panel.PickerShown());
    QStringList years;
    for (int y = 2015; y <= 2026; ++y) years << QString::number(y) + U(u8"년");
    QCOMPARE(panel.PickerTexts(), years);
    // The chosen year would normally sit in cell 5, giving 2016 to 2027. The list may not pass
    // 2026, so it starts at 2015 and 2021 moves to cell 6.
    QCOMPARE(panel.PickerSelected(), 6);
    // The pointer is looked up once and used for later openings too: years and months share this
    // one widget, which is moved under the label that was clicked.
    auto* picker = panel.findChild<QWidget*>("HgDate");
    QCOMPARE(picker->pos(), QPoint(3, 34));
    // Third row, second column: 2024.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(75, 65));
    QVERIFY(!panel.PickerShown());
    QCOMPARE(panel.ShownDate(), Day(2024, 1, 31));
    // The signal comes although the month is January before and after: a new year counts as a
    // change.
    QCOMPARE(repainted.size(), 1);

    // The month label: February keeps the 31st as the last day.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(165, 25));
    QCOMPARE(panel.PickerTexts().at(1), U(u8"2월"));
    QCOMPARE(panel.PickerSelected(), 0);
    QCOMPARE(picker->pos(), QPoint(65, 34));
    // First row, second column: cell 1, which is February in the month list.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(75, 13));
    QCOMPARE(panel.ShownDate(), Day(2024, 2, 29));
    QCOMPARE(repainted.size(), 2);
    const CalendarColours colours = ReadCalendarColours(ResourceLines("CALENDAR_COLOR"));
    // The colour list counts months from zero, so index 1 is February.
    QCOMPARE(panel.TitleColour(), BgrColor(ColoursOfMonth(colours.months[1]).title));
    QCOMPARE(panel.ShadowColour(), BgrColor(ColoursOfMonth(colours.months[1]).shadow));
    QCOMPARE(panel.CalendarPicture().toImage().pixelColor(1, 1), BgrColor(colours.months[1]));

    // A click anywhere in the picture while the picker is open only closes it.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(60, 25));
    QVERIFY(panel.PickerShown());
    // This point is the month label, which would open the months if no picker were open. Here the
    // click is used up by closing.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(165, 25));
    QVERIFY(!panel.PickerShown());
    QCOMPARE(panel.ShownDate(), Day(2024, 2, 29));

    // A year far in the past sits in the sixth cell.
    panel.ShowDate(Day(2001, 5, 5), false);
    panel.OpenYearPicker();
    QCOMPARE(panel.PickerTexts().first(), U(u8"1996년"));
    QCOMPARE(panel.PickerSelected(), 5);

    auto click = [&](const char* name) {
        QTest::mouseClick(panel.findChild<QToolButton*>(name), Qt::LeftButton);
    };
    panel.ShowDate(Day(2021, 1, 31), false);
    click("BtnNextMonth");
    // A day too large for the new month becomes its last day, and that day is then the one carried
    // on: the 28th stays the 28th in February 2020, which has 29 days, and in January 2022.
    QCOMPARE(panel.ShownDate(), Day(2021, 2, 28));
    click("BtnPrevYear");
    QCOMPARE(panel.ShownDate(), Day(2020, 2, 28));
    click("BtnNextYear");
    click("BtnNextYear");
    QCOMPARE(panel.ShownDate(), Day(2022, 2, 28));
    click("BtnPrevMonth");
    QCOMPARE(panel.ShownDate(), Day(2022, 1, 28));
    click("BtnToday");
    QCOMPARE(panel.ShownDate(), Day(2026, 12, 21));
    const int before = repainted.size();
    panel.ShowDate(Day(2026, 12, 3), false);  // the same month: only the selection moves
    QCOMPARE(repainted.size(), before);
    QCOMPARE(panel.SelectedCell(), 3 + 2 - 1);  // 1 December 2026 is a Tuesday
}

void TestCalendarPanel::diaryMarkAfterASave() {
    DiaryHome home;
    DecemberData data;
    // Made before the windows, so message boxes raised while they are being built are collected
    // too.
    BoxScript boxes;
    DiaryPair d(data.store, data.schedule);
    QCOMPARE(d.field.Date(), Day(2013, 12, 31));
    // No day file exists yet, so the mark seen after the save must come from the save.
    QVERIFY(!d.panel.Month().diary[kDec31]);

    d.Type(U(u8"오늘 매수"));
    QTest::keyClick(Text(d.field), Qt::Key_Return);
    TypeInto(Text(d.field), U(u8"둘째 줄"));
    d.Save();
    QVERIFY(boxes.Texts().isEmpty());
    QVERIFY(d.panel.Month().diary[kDec31]);
    QVERIFY(IconAt(Grid(d.panel)->grab().toImage(), d.panel, kDec31, 0));
    std::vector<std::string> lines;
    QCOMPARE(LoadDiaryText(Day(2013, 12, 31), lines), DiaryRead::Ok);
    // The Return typed in the field splits the text into two stored lines.
    QCOMPARE(lines, (std::vector<std::string>{K(u8"오늘 매수"), K(u8"둘째 줄")}));

    // Another day loads its own text; coming back loads the saved one.
    QTest::mouseClick(Grid(d.panel), Qt::LeftButton, {}, CellCentre(d.panel, kDec10));
    QCOMPARE(Text(d.field)->toPlainText(), QString());
    QTest::mouseClick(Grid(d.panel), Qt::LeftButton, {}, CellCentre(d.panel, kDec31));
    QCOMPARE(Text(d.field)->toPlainText(), U(u8"오늘 매수\n둘째 줄"));

    // A blank text deletes the day, and its mark goes.
    d.Type("   ");
    d.Save();
    QVERIFY(!FileExists(DiaryDayPath(Day(2013, 12, 31))));
    QVERIFY(!d.panel.Month().diary[kDec31]);

    // The search field: Enter only with a text, the button always, both trimmed.
    QSignalSpy search(&d.field, &DiaryField::searchRequested);
    auto* edit = d.field.findChild<QLineEdit*>("EdDiary");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(search.size(), 0);
    TypeInto(edit, U(u8" 삼성 매수 "));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(d.field.findChild<QPushButton*>("BtnFind"), Qt::LeftButton);
    // One request from Enter and one from the button. The Enter on the empty field added none.
    QCOMPARE(search.size(), 2);
    QCOMPARE(search.at(0).at(0).toString(), U(u8"삼성 매수"));
    QCOMPARE(search.at(1).at(0).toString(), U(u8"삼성 매수"));
}

void TestCalendarPanel::failedSaveKeepsTheTextAndIsTriedAgain() {
    // Each case is a fault with its undo: plant makes saving the given day file fail, and clear
    // makes it possible again.
    struct Case {
        const char* what;
        bool needsNonRoot;
        std::function<void(const std::string&dayFile)> plant, clear;
    } cases[] = {
        {"a folder in place of the day file", false,
         [](const std::string& f) { std::filesystem::create_directories(f); },
         [](const std::string& f) { std::filesystem::remove(f); }},
        {"a read-only diary folder", true,
         [](const std::string& f) { chmod(std::filesystem::path(f).parent_path().c_str(), 0555); },
         [](const std::string& f) { chmod(std::filesystem::path(f).parent_path().c_str(), 0755); }},
    };
    for (const auto& c : cases) {
        // Root may write into a folder whatever its permission bits say, so the save would succeed
        // and the case would test nothing.
        if (c.needsNonRoot && geteuid() == 0) {
            qInfo("skipped as root: %s", c.what);
            continue;
        }
        DiaryHome home;
        DecemberData data;
        BoxScript boxes;
        DiaryPair d(data.store, data.schedule);
        QSignalSpy saved(&d.field, &DiaryField::saved);
        const std::string dayFile = DiaryDayPath(Day(2013, 12, 31));
        c.plant(dayFile);
        // The pair loaded this day before the fault was planted, so it is loaded again with the
        // fault in place. Any box this raises is cleared, so the next count covers the save alone.
        d.field.LoadDate(Day(2013, 12, 31));
        boxes.Clear();

        d.Type(U(u8"지켜야 할 글"));
        d.Save();
        QVERIFY2(boxes.Texts().size() == 1, c.what);
        QVERIFY2(boxes.Texts().at(0).contains(U(u8"2013.12.31 일기를 저장하지 못했습니다")),
                 c.what);
        QCOMPARE(Text(d.field)->toPlainText(), U(u8"지켜야 할 글"));
        QCOMPARE(d.field.UnsavedDates(), std::vector<double>{Day(2013, 12, 31)});
        // A failed save sends no signal, so the panel is not told to refresh its marks.
        QCOMPARE(saved.size(), 0);

        // Away and back: the field shows the text that waits, not the file.
        d.panel.CellClick(kDec10);
        d.panel.CellClick(kDec31);
        QCOMPARE(Text(d.field)->toPlainText(), U(u8"지켜야 할 글"));

        // Once the fault is gone, the next save of another day saves it too.
        c.clear(dayFile);
        d.panel.CellClick(kDec10);
        d.Type(U(u8"다른 날"));
        boxes.Clear();
        d.Save();
        QVERIFY2(boxes.Texts().isEmpty(), qPrintable(boxes.Texts().join("|")));
        // One signal for each day written: the 10th just typed and the 31st that was waiting.
        QCOMPARE(saved.size(), 2);
        QVERIFY(d.field.UnsavedDates().empty());
        std::vector<std::string> lines;
        LoadDiaryText(Day(2013, 12, 31), lines);
        QCOMPARE(lines, std::vector<std::string>{K(u8"지켜야 할 글")});
        QVERIFY(d.panel.Month().diary[kDec31]);
        QVERIFY(d.panel.Month().diary[kDec10]);

        // At exit: tried once more, false while it still fails.
        c.plant(DiaryDayPath(Day(2013, 12, 20)));
        // Cell 37 - 11 = 26 is 20 December, a day not yet used in this test.
        d.panel.CellClick(kDec31 - 11);
        d.Type(U(u8"마지막 글"));
        d.Save();
        QVERIFY(!d.field.SaveAtExit());
        QVERIFY(boxes.Texts().last().contains(U(u8"2013.12.20 일기를 저장하지 못했습니다")));
        c.clear(DiaryDayPath(Day(2013, 12, 20)));
        QVERIFY(d.field.SaveAtExit());
        QVERIFY(FileExists(DiaryDayPath(Day(2013, 12, 20))));
    }
}

void TestCalendarPanel::damagedDayFileIsSaidAndKeptBeforeTheSave() {
    DiaryHome home;
    DecemberData data;
    BoxScript boxes;
    const std::string dayFile = DiaryDayPath(Day(2013, 12, 10));
    const std::string damaged = Protect(K(u8"읽히는 줄")) + "\r\n@@ not protected @@\r\n";
    // Written before the pair exists, so the panel and the field meet the damaged file from the
    // start.
    QVERIFY(WriteFileAtomic(dayFile, damaged));
    DiaryPair d(data.store, data.schedule);
    boxes.Clear();

    d.panel.CellClick(kDec10);
    QCOMPARE(Text(d.field)->toPlainText(), U(u8"읽히는 줄"));
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(boxes.Texts().at(0).contains(U(u8"2013.12.10 일기 파일에 읽을 수 없는 줄이 있어")));

    // The cursor is moved explicitly because typed text goes in where it stands, and the expected
    // line has the addition at its end.
    Text(d.field)->moveCursor(QTextCursor::End);
    TypeInto(Text(d.field), U(u8" 더함"));
    d.Save();
    QCOMPARE(boxes.Texts().size(), 2);
    const QString notice = boxes.Texts().at(1);
    QVERIFY2(notice.contains(U(u8"(으)로 보관했습니다")), qPrintable(notice));
    std::string kept;
    // The name ends in a part made at the time of the save, so the copy is found by its fixed
    // beginning.
    for (const auto& e : std::filesystem::directory_iterator(home.Path("diary")))
        if (e.path().filename().string().starts_with("20131210.dat.unread-"))
            kept = e.path().string();
    QVERIFY(!kept.empty());
    QVERIFY(notice.contains(QString::fromStdString(kept)));
    QCOMPARE(Bytes(kept), damaged);
    std::vector<std::string> lines;
    // The day now reads without complaint: the unreadable line survives only in the kept copy.
    QCOMPARE(LoadDiaryText(Day(2013, 12, 10), lines), DiaryRead::Ok);
    QCOMPARE(lines, std::vector<std::string>{K(u8"읽히는 줄 더함")});
}

void TestCalendarPanel::typingStopsAtTheLimitButLongerFilesStayWhole() {
    DiaryHome home;
    DecemberData data;
    BoxScript boxes;
    DiaryPair d(data.store, data.schedule);
    d.Type(QString(295, 'a'));
    TypeInto(Text(d.field), U(u8"가나다라마바사"));
    // The limit is 300 characters, not bytes: after 295 letters five Hangul syllables fit and the
    // last two are refused.
    QCOMPARE(Text(d.field)->toPlainText(), QString(295, 'a') + U(u8"가나다라마"));

    const std::string longer(400, 'b');
    // Saved through the store directly, since the field would not accept 400 typed characters.
    QVERIFY(SaveDiaryText({longer}, Day(2013, 12, 10)).ok);
    d.panel.CellClick(kDec10);
    QCOMPARE(Text(d.field)->toPlainText().size(), 400);
    Text(d.field)->moveCursor(QTextCursor::End);
    TypeInto(Text(d.field), "c");
    // The loaded text is already past the limit, so the letter is refused, but nothing is cut from
    // what was there.
    QCOMPARE(Text(d.field)->toPlainText().size(), 400);
    d.Save();
    std::vector<std::string> lines;
    LoadDiaryText(Day(2013, 12, 10), lines);
    // Saving writes back all 400 characters, so opening and saving a long day loses nothing.
    QCOMPARE(lines, std::vector<std::string>{longer});
}

// Creates the QApplication that the widgets need and runs the test slots. The .moc include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCalendarPanel)
#include "calendar_panel_test.moc"
