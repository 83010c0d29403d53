/*
 * Checks the month calendar of the diary: which day each cell shows, how moves between months pick
 * a date, which colours cells and numbers get, and what the summary of a day says. The first tests
 * call the layout and colour functions on plain values. The cell and schedule summary tests share
 * the entries of StoreWithEntries, looked up through marks such as sc00001 or ho001. The last test
 * works on a temporary home folder and builds a whole month, with its schedule and trade caches
 * and its diary files.
 */
#include "diary/diary_calendar.h"

#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/files.h"
#include "base/settings.h"
#include "diary/diary_store.h"
#include "fixtures.h"
#include "schedule/year_cache.h"

namespace tolvan {
namespace {

double Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

TEST(DiaryCalendarLayout, CellsOfMonthsByTheirFirstWeekday) {
    // leading is the number of cells before the 1st, and end is the first cell after the month.
    // For December 2013 that gives 7 and 7 + 31 = 38; cell 0 is 24 November, and the 31st sits in
    // cell 7 + 30 = 37.
    struct Case {
        const char* what;
        double date, today;
        int leading, end;
        double base;
        int todayCell;
    } cases[] = {
        // 1 December 2013 is a Sunday: a whole first row of November.
        {"starts on Sunday", Day(2013, 12, 10), Day(2013, 12, 31), 7, 38, Day(2013, 11, 24), 37},
        // 1 September 2014 is a Monday: only the Sunday before.
        {"starts on Monday", Day(2014, 9, 30), Day(2014, 9, 1), 1, 31, Day(2014, 8, 31), 1},
        {"February 2021", Day(2021, 2, 14), Day(2021, 3, 1), 1, 29, Day(2021, 1, 31), -1},
        {"leap February, Thursday", Day(2024, 2, 29), Day(2024, 2, 29), 4, 33, Day(2024, 1, 28),
         32},
    };
    // In the February 2021 row today is 1 March. That day is visible in cell 29, but it lies
    // outside the shown month, so todayCell is expected to be -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CalendarLayout l = LayoutCalendar(c.date, c.today);
        EXPECT_EQ(l.leading, c.leading);
        EXPECT_EQ(l.end, c.end);
        EXPECT_EQ(l.baseDate, c.base);
        EXPECT_EQ(l.todayCell, c.todayCell);
        // Tests the cells on both sides of each border, where an error of one would show: leading
        // and end - 1 belong to the month, leading - 1 and end do not.
        EXPECT_FALSE(l.InShownMonth(l.leading - 1));
        EXPECT_TRUE(l.InShownMonth(l.leading));
        EXPECT_TRUE(l.InShownMonth(l.end - 1));
        EXPECT_FALSE(l.InShownMonth(l.end));
        EXPECT_EQ(l.DayNumber(l.leading), 1);
    }
    const CalendarLayout feb = LayoutCalendar(Day(2021, 2, 14), 0);
    EXPECT_EQ(feb.DayNumber(0), 31);
    // The cells after the month run on into the next one: cell 29 is 1 March and cell 41, the last
    // of the grid, is 13 March.
    for (int i = 29; i <= 41; ++i) {
        EXPECT_EQ(feb.CellDate(i), Day(2021, 3, i - 28)) << i;
        EXPECT_EQ(feb.DayNumber(i), i - 28) << i;
    }
    // With one leading cell the number of the day and its cell happen to agree: 1 + 14 - 1 = 14.
    EXPECT_EQ(feb.CellOfDay(14), 14);
}

TEST(DiaryCalendarLayout, MonthMovesKeepTheDayOrTakeTheLastDay) {
    // A day that the target month lacks becomes that month's last day, so 31 January plus one
    // month is 28 February, or the 29th in 2024. A move by a year does the same with 29 February,
    // and moves by a month cross the turn of the year both ways.
    struct Case {
        double from;
        int years, months;
        double to;
    } moves[] = {
        {Day(2021, 1, 31), 0, 1, Day(2021, 2, 28)},   {Day(2024, 1, 31), 0, 1, Day(2024, 2, 29)},
        {Day(2021, 3, 31), 0, -1, Day(2021, 2, 28)},  {Day(2024, 2, 29), 1, 0, Day(2025, 2, 28)},
        {Day(2021, 1, 15), 0, -1, Day(2020, 12, 15)}, {Day(2020, 12, 31), 0, 1, Day(2021, 1, 31)},
    };
    for (const auto& m : moves)
        EXPECT_EQ(ShiftMonths(m.from, m.years, m.months), m.to) << m.from << " " << m.months;
    // The month picker: February chosen on 31 January.
    EXPECT_EQ(WithYearAndMonth(Day(2021, 1, 31), 2021, 2), Day(2021, 2, 28));
    EXPECT_EQ(WithYearAndMonth(Day(2024, 1, 31), 2024, 2), Day(2024, 2, 29));
    EXPECT_EQ(WithYearAndMonth(Day(2024, 2, 29), 2023, 2), Day(2023, 2, 28));
    // Year and month change together here, and the 17th is kept because November has it.
    EXPECT_EQ(WithYearAndMonth(Day(2024, 5, 17), 2009, 11), Day(2009, 11, 17));
}

TEST(DiaryCalendarLayout, PickerYears) {
    // The picker shows twelve years. For 2021 with 2026 as the current year, Y - 5 to Y + 6 would
    // end in 2027, so the page is moved back to end in 2026 and starts in 2015. A shown year
    // beyond the current one ends the page itself: 2031 gives 2020 to 2031.
    struct Case {
        int shown, current, first;
    } cases[] = {
        {2000, 2026, 1995},                      // far in the past: Y - 5 ... Y + 6
        {2020, 2026, 2015},                      // Y + 6 = T
        {2021, 2026, 2015},                      // Y + 6 > T: this year is the last cell
        {2026, 2026, 2015}, {2031, 2026, 2020},  // a later year: the shown year is the last cell
    };
    for (const auto& c : cases) {
        const auto years = PickerYears(c.shown, c.current);
        EXPECT_EQ(years.front(), c.first) << c.shown;
        EXPECT_EQ(years.back(), c.first + 11) << c.shown;
        // Whatever page is chosen, the shown year has to be on it.
        EXPECT_NE(std::find(years.begin(), years.end(), c.shown), years.end()) << c.shown;
    }
}

TEST(DiaryCalendarColours, MixingAndTheColourList) {
    // Each channel is mixed by itself and rounded. Red 104 moved 92 percent towards 255 is 242.92,
    // giving 243; moved 25 percent towards black it is 78, and half of that is the shadow's 39.
    const MonthColours c = ColoursOfMonth(RgbColour(104, 40, 200));
    EXPECT_EQ(c.month, RgbColour(104, 40, 200));
    EXPECT_EQ(c.memo, RgbColour(243, 238, 251));        // 92 % towards white
    EXPECT_EQ(c.title, RgbColour(78, 30, 150));         // 25 % towards black
    EXPECT_EQ(c.shadow, RgbColour(39, 15, 75));         // the title 50 % towards black
    EXPECT_EQ(c.evenHeader, RgbColour(164, 126, 222));  // 40 % towards white

    const CalendarColours defaults;
    // Numbers hold red in the lowest byte, so 255 is red and $FF0000 is blue. Decimal, $ and 0x
    // forms and colour names are all read, and names of entries may have blanks around them and
    // any of the cases shown.
    const CalendarColours read = ReadCalendarColours({
        "sun=255",
        " SAT = $FF0000 ",
        "1=0x00FF00",
        "2=clNavy",
        "3=not a colour",
        "4=-5",
        "13=255",
        "no equals sign",
        "5=16777215",
    });
    EXPECT_EQ(read.sun, RgbColour(255, 0, 0));
    EXPECT_EQ(read.sat, RgbColour(0, 0, 255));
    // Keys count months from 1 while the array counts from 0, so key 1 fills months[0].
    EXPECT_EQ(read.months[0], RgbColour(0, 255, 0));
    EXPECT_EQ(read.months[1], RgbColour(0, 0, 128));
    // An unreadable colour, and below it a negative one, leaves the default of that month in place
    // instead of spoiling the list.
    EXPECT_EQ(read.months[2], defaults.months[2]);
    EXPECT_EQ(read.months[3], defaults.months[3]);
    // 16777215 is the highest value of three full bytes and must still be accepted.
    EXPECT_EQ(read.months[4], RgbColour(255, 255, 255));
    // Key 13 has no month. It must not spill over into December, the last element.
    EXPECT_EQ(read.months[11], defaults.months[11]);
    // Without a list the Sunday and Saturday headers take the day number colours.
    EXPECT_EQ(ReadCalendarColours({}).sun, RgbColour(206, 81, 49));
    EXPECT_EQ(ReadCalendarColours({}).sat, RgbColour(49, 138, 182));
}

// Builds one entry for each category from 0 to 3, plus one holiday. The two timed entries overlap
// on 5 March 2024, one lasting from the 4th to the 6th and the other a single afternoon hour. One
// entry is lunar and one lasts several days without times. Changing them affects several tests
// below.
ScheduleStore StoreWithEntries() {
    ScheduleStore s;
    auto entry = [](const char* id, int category, double start, double end, int days, bool timed,
                    bool lunar, const char8_t* title, const char8_t* place, const char8_t* memo) {
        ScheduleEntry e;
        e.id = id;
        e.category = category;
        e.start = start;
        e.end = end;
        // Set by hand and not worked out from the dates, so it has to agree with them: 4 to 6
        // March is 2, a single day is 0.
        e.days = days;
        e.timed = timed;
        e.lunar = lunar;
        e.title = K(title);
        e.place = K(place);
        e.memo = K(memo);
        return e;
    };
    s.entries = {
        entry("sc00001", 2, Day(2024, 3, 4) + EncodeTime(9, 30, 0),
              Day(2024, 3, 6) + EncodeTime(18, 0, 0), 2, true, false, u8"출장", u8"부산", u8""),
        entry("sc00002", 1, Day(2024, 3, 5) + EncodeTime(14, 0, 0),
              Day(2024, 3, 5) + EncodeTime(15, 0, 0), 0, true, false, u8"주총", u8"본사",
              u8"위임장 지참"),
        entry("sc00003", 0, Day(2024, 3, 5), Day(2024, 3, 5), 0, false, true, u8"제사", u8"", u8""),
        entry("sc00004", 3, Day(2024, 3, 1), Day(2024, 3, 3), 2, false, false, u8"배당", u8"",
              u8""),
    };
    HolidayRecord h;
    h.id = "ho001";
    h.name = K(u8"삼일절");
    s.holidays = {h};
    return s;
}

TEST(DiaryCalendarCells, BackgroundsAndDayNumbersByCase) {
    const ScheduleStore s = StoreWithEntries();
    // The rows fix the order of precedence. Selection beats today, today beats the marks, and a
    // mark gives its own colour only when it stands alone in the cell.
    struct Case {
        const char* marks;
        bool selected, today;
        int colour;
    } cases[] = {
        {"", false, false, RgbColour(255, 255, 255)},
        {"ho001|sc00001|sc00002", false, false, RgbColour(255, 255, 255)},
        {"ho001", false, false, RgbColour(255, 242, 240)},
        {"sc00003", false, false, RgbColour(255, 255, 221)},
        {"sc00002", false, false, RgbColour(254, 249, 157)},
        {"sc00001", false, false, RgbColour(247, 215, 255)},
        {"sc00004", false, false, RgbColour(234, 249, 253)},
        {"sc00099", false, false, RgbColour(215, 215, 215)},  // the entry is gone
        {"sc00001", true, false, RgbColour(126, 190, 254)},
        {"sc00001", false, true, RgbColour(255, 165, 121)},
        {"", true, true, RgbColour(126, 190, 254)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellBackground(LookOfSlot(s, c.marks), c.selected, c.today), c.colour)
            << c.marks << " " << c.selected << c.today;
    // Several marks give the same white as an empty day, so the background alone could not tell
    // them apart; the kind is compared as well.
    EXPECT_EQ(LookOfSlot(s, "sc00099").kind, SlotKind::MissingEntry);
    EXPECT_EQ(LookOfSlot(s, "ho001|sc00001").kind, SlotKind::Several);

    // Here too the first matching rule wins: a selected cell is white even outside the month, a
    // day outside the month is grey even on a Sunday, and today is yellow and bold. Only then does
    // the column decide, with 0 as Sunday and 6 as Saturday.
    struct Number {
        int column;
        bool inMonth, selected, today;
        int colour;
        bool bold;
    } numbers[] = {
        {3, true, true, false, RgbColour(255, 255, 255), false},
        {0, false, true, false, RgbColour(255, 255, 255), false},
        {0, false, false, false, RgbColour(196, 196, 196), false},
        {0, true, false, true, RgbColour(255, 255, 150), true},
        {0, true, false, false, RgbColour(206, 81, 49), false},
        {6, true, false, false, RgbColour(49, 138, 182), false},
        {2, true, false, false, RgbColour(101, 101, 101), false},
    };
    for (const auto& n : numbers) {
        const DayNumberLook look = DayNumberLookOf(n.column, n.inMonth, n.selected, n.today);
        EXPECT_EQ(look.colour, n.colour) << n.column << n.inMonth << n.selected << n.today;
        EXPECT_EQ(look.bold, n.bold) << n.column << n.inMonth << n.selected << n.today;
    }
}

TEST(DiaryCalendarSummary, ScheduleLinesOfTheFirstMark) {
    const ScheduleStore s = StoreWithEntries();
    MonthView v = EmptyMonthView(Day(2024, 3, 5));
    // Fills both places a summary draws on: the marks of the cell and the list of schedule items.
    // Holiday marks go into the cell only, so ho001 never enters dayItems.
    auto put = [&](int cell, const char* marks) {
        v.cellMarks[cell] = marks;
        for (const auto& m : SplitMarks(marks))
            if (IsEntryMark(m)) v.dayItems.push_back({cell, m});
    };
    put(5, "ho001|sc00001|sc00002");
    put(6, "sc00001|sc00002");
    put(7, "sc00002");
    put(8, "sc00003");
    put(9, "sc00099");
    // Set directly and not through put, so the mark exists without a list item. The summary of
    // cell 10 must then be empty.
    v.cellMarks[10] = "sc00004";  // not in the day's schedule list
    put(11, "ho999");

    auto lines = [&](int cell) {
        std::vector<std::string> out;
        for (const auto& l : ScheduleSummaryLines(s, v, cell)) out.push_back(ToUtf8(l));
        return out;
    };
    using L = std::vector<std::string>;
    // A holiday first: its name alone, whatever follows it.
    EXPECT_EQ(lines(5), L{"삼일절"});
    // An entry over several days is introduced as a period; the single-day one in cell 7 is
    // introduced as a time. Only the first mark is described, so sc00002 is absent from cell 6.
    EXPECT_EQ(lines(6), (L{"기간: 2024년 03월 04일 09:30 ~ 2024년 03월 06일 18:00",
                           "일정: 출장, 장소: 부산"}));
    // The memo line appears because this entry has a memo; sc00001 has an empty one and gets two
    // lines.
    EXPECT_EQ(lines(7), (L{"시간: 2024년 03월 05일 14:00 ~ 2024년 03월 05일 15:00",
                           "일정: 주총, 장소: 본사", "메모: 위임장 지참"}));
    // Without times, on a single day, the date line is left out. The empty place is left out too,
    // and the title is marked as lunar.
    EXPECT_EQ(lines(8), L{"일정: 제사(음력)"});
    // A mark whose entry no longer exists yields no lines. The same is expected of the unknown
    // holiday in cell 11 and of cell 12, which has no marks.
    EXPECT_EQ(lines(9), L{});
    EXPECT_EQ(lines(10), L{});
    EXPECT_EQ(lines(11), L{});
    EXPECT_EQ(lines(12), L{});

    // Works on a copy, so the shared entries stay as they were. Without times the period shows its
    // dates alone.
    ScheduleStore untimed = s;
    untimed.entries[0].timed = false;
    EXPECT_EQ(ToUtf8(ScheduleSummaryLines(untimed, v, 6).front()),
              "기간: 2024년 03월 04일 ~ 2024년 03월 06일");
}

TEST(DiaryCalendarSummary, TradeLines) {
    TradeStore store;
    TradeRow* a = AddTradeRow(store, "005930", K(u8"삼성전자"));
    // Each row is filled in before the next one is added, so the test does not rely on the pointer
    // outliving another AddTradeRow call.
    a->buyPrice = 71500;
    a->quantity = 10;
    TradeRow* b = AddTradeRow(store, "035720", K(u8"카카오"));
    b->buyPrice = 1234567;
    b->quantity = 3;
    std::vector<std::string> lines;
    // The numbers are positions in the trade book, and the lines follow the order given, so row 1
    // comes before row 0. Position 7 does not exist and is skipped.
    for (const auto& l : TradeSummaryLines(store.tradeBook, {1, 0, 7})) lines.push_back(ToUtf8(l));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"카카오: 1,234,567원 3개", "삼성전자: 71,500원 10개"}));
}

class DiaryCalendarMonthTest : public ::testing::Test {
protected:
    // home_ is a member, so the temporary home is in place before SetUp runs and lasts until the
    // test is over. The folders are made here because the test writes a diary file and expects
    // caches to be written.
    void SetUp() override {
        LoadSettings();
        ASSERT_TRUE(EnsureDirectory(ScheduleFolder()));
        ASSERT_TRUE(EnsureDirectory(DiaryFolderPath()));
    }
    test::TempHome home_;
};

TEST_F(DiaryCalendarMonthTest, DecemberReadsAndBuildsTheNextYearsCaches) {
    ScheduleStore schedule = StoreWithEntries();
    // Moves the first entry to 2 January 2014, a day the December grid shows but which belongs to
    // the next year. Its length in days is reset to match.
    schedule.entries[0].start = schedule.entries[0].end = Day(2014, 1, 2);
    schedule.entries[0].days = 0;
    TradeStore store;
    TradeRow* dec = AddTradeRow(store, "005930", K(u8"삼성전자"));
    dec->tradeDate = Day(2013, 12, 30);
    TradeRow* jan = AddTradeRow(store, "035720", K(u8"카카오"));
    jan->tradeDate = Day(2014, 1, 3);
    TradeRow* janToo = AddTradeRow(store, "000660", K(u8"하이닉스"));
    janToo->tradeDate = Day(2014, 1, 3);
    ASSERT_TRUE(SaveDiaryText({K(u8"새해")}, Day(2014, 1, 4)).ok);
    // Takes the path where the diary of 2 December would be, to show that the mere existence of
    // the path is not enough.
    ASSERT_TRUE(EnsureDirectory(DiaryDayPath(Day(2013, 12, 2))));  // a folder is no diary

    // The grid runs from 24 November 2013 to 4 January 2014, 42 cells, and so needs the schedule
    // and trade caches of both years. Neither existed before this call.
    const CalendarMonth m =
        BuildCalendarMonth(store.tradeBook, schedule, Day(2013, 12, 15), Day(2013, 12, 31));
    for (const char* file :
         {"schedule/2013.tmp", "schedule/2014.tmp", "trade/2013.tr", "trade/2014.tr"})
        EXPECT_TRUE(FileExists(home_ / file)) << file;
    EXPECT_EQ(m.layout.leading, 7);
    EXPECT_EQ(m.layout.todayCell, 37);
    // 1 December is cell 7, so the 30th is cell 36, and 1 January follows the 31st as cell 38.
    const int dec30 = 36, jan2 = 39, jan3 = 40, jan4 = 41;
    // Trades are held as positions in the book, in the order the rows were added above: 0 for
    // December, 1 and 2 for the two trades of 3 January.
    EXPECT_EQ(m.trades[dec30], (std::vector<std::size_t>{0}));
    EXPECT_EQ(m.trades[jan3], (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(m.schedule.cellMarks[jan2], "sc00001");
    EXPECT_TRUE(m.diary[jan4]);
    // Cell 8 is 2 December, where the folder stands.
    EXPECT_FALSE(m.diary[8]);
    int marked = 0;
    // Adds one for a diary and one for any trades in a cell. The total of 3 comes from cells 36,
    // 40 and 41, which shows that no other cell was marked by mistake.
    for (int i = 0; i < kCalendarCells; ++i) marked += m.diary[i] + !m.trades[i].empty();
    EXPECT_EQ(marked, 3);
}

}  // namespace
}  // namespace tolvan
