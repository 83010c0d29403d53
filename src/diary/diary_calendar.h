// The stock diary's month calendar without the painting: which day each of the 42 cells
// holds, its trade, schedule and diary marks, the colours of the month and of each cell,
// and the lines of a day's summary.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "diary/trade_store.h"
#include "schedule/month_view.h"
#include "schedule/schedule_store.h"

namespace tolvan {

inline constexpr int kCalendarCells = 42;

// The 6 x 7 cells of a month; column 0 is Sunday.
struct CalendarLayout {
    int leading = 1;      // L: the ISO weekday of the 1st; cells 0..L-1 are the month before
    int end = 0;          // E = L + days of the month; cells E..41 are the month after
    double baseDate = 0;  // the date of cell 0
    int todayCell = -1;   // -1 when today is not in the month

    double CellDate(int cell) const { return baseDate + cell; }
    bool InShownMonth(int cell) const { return cell >= leading && cell < end; }
    int CellOfDay(int day) const { return day + leading - 1; }
    int DayNumber(int cell) const;  // the day of its own month
};
CalendarLayout LayoutCalendar(double date, double today);

// The date with another year and month; a day past that month's end becomes its last
// day.
double WithYearAndMonth(double date, int year, int month);
// The years the year picker lists, row by row, for the shown and the current year.
std::array<int, 12> PickerYears(int shownYear, int currentYear);

// "CALENDAR_COLOR": the Sunday and Saturday header colours and one colour a month.
struct CalendarColours {
    int sun = RgbColour(206, 81, 49);
    int sat = RgbColour(49, 138, 182);
    std::array<int, 12> months{};
    CalendarColours();
};
// Lines "key=value" with a colour text as value: a number (decimal, "$" or "0x" hex,
// 0x00BBGGRR) or a name ("clNavy"). A missing key or a value that reads as no colour
// keeps the built-in default of that key.
CalendarColours ReadCalendarColours(const std::vector<std::string>& lines);
bool ParseColourText(std::string_view text, int& colour);

// What a month's colour M gives.
struct MonthColours {
    int month = 0;       // M
    int memo = 0;        // 92 % towards white: the summary box
    int title = 0;       // 25 % towards black: the diary window's title bar
    int shadow = 0;      // the title colour 50 % towards black: its caption's shadow
    int evenHeader = 0;  // 40 % towards white: the Tuesday and Thursday headers
};
MonthColours ColoursOfMonth(int monthColour);

// The schedule slot of a cell as the calendar draws it.
enum class SlotKind { Empty, Several, Holiday, Entry, MissingEntry };
struct SlotLook {
    SlotKind kind = SlotKind::Empty;
    int category = 0;  // for Entry
};
SlotLook LookOfSlot(const ScheduleStore& store, std::string_view marks);

inline constexpr int kCellFrameColour = RgbColour(215, 215, 215);
int CellBackground(const SlotLook& look, bool selected, bool today);
struct DayNumberLook {
    int colour = 0;
    bool bold = false;
};
// selected: also the cell under the mouse.
DayNumberLook DayNumberLookOf(int column, bool inMonth, bool selected, bool today);

// Everything the calendar shows of a month.
struct CalendarMonth {
    CalendarLayout layout;
    MonthView schedule;  // the schedule slots and the day's schedule list
    std::array<std::vector<std::size_t>, kCalendarCells> trades;  // book positions
    std::array<bool, kCalendarCells> diary{};
};
// Builds the schedule and trade year caches the month reads where they are missing
// (the year of the month before, its own, and the next year when its last cells reach
// into it), then reads them.
CalendarMonth BuildCalendarMonth(const TradeBook& book, const ScheduleStore& schedule, double date,
                                 double today);
// The diary marks again (after a save).
void ReadDiaryMarks(CalendarMonth& month);

// The summary of a clicked day of the month: the first schedule mark's lines, then one
// line for each trade. CP949.
std::vector<std::string> ScheduleSummaryLines(const ScheduleStore& store, const MonthView& view,
                                              int cell);
std::vector<std::string> TradeSummaryLines(const TradeBook& book,
                                           const std::vector<std::size_t>& positions);

}  // namespace tolvan
