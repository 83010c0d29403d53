// What the schedule window shows, without the painting: the month's 42 cells and their
// listed entries, the day announcements with the day alarm list, the details texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "schedule/schedule_store.h"

namespace tolvan {

// Items "A=id": the alarm moment (a date serial in decimal) and an entry id.
using DayAlarmList = std::vector<std::string>;

// One listed entry of the month: a cell and one of its entry marks ("%d=%s").
struct DayItem {
    int cell = 0;
    std::string id;
};
std::string DayItemText(const DayItem& item);

struct MonthView {
    double shownDate = 0;  // with time; its day is the selected one
    double firstCell = 0;  // date of cell 0 (column 0 is Sunday)
    std::array<std::string, 42> cellMarks;
    std::vector<DayItem> dayItems;

    double CellDate(int cell) const { return firstCell + cell; }
    int CellOf(double date) const;  // -1 when the date is not among the cells
    bool InShownMonth(int cell) const;
};

// The date moved by whole years and months; a day past the new month's end becomes its
// last day; the time of day is kept.
double ShiftMonths(double date, int years, int months);
// Cell 0 of the month of `date`: the 1st minus its ISO weekday, so a month that starts on
// a Sunday begins in row 1.
double FirstCellDate(double date);
// The month of `date` with the marks of its cells from the year caches (built where
// missing) and its DayItems, in cell order and mark order.
MonthView BuildMonthView(const ScheduleStore& store, double date);
// The month of `date` without any marks (while its year caches are being built).
MonthView EmptyMonthView(double date);
// The years whose caches the month of `date` reads: the year of the month before, its
// own, and the year of its last cell.
std::vector<int> MonthViewYears(double date);
// Row to select after showing the month: the first item on or after today (checked),
// else the first (not checked); -1 when there are none.
int FirstRowToSelect(const MonthView& view, double today, bool& checked);

// The year chooser's first cell for the shown and the current year.
int YearChooserFirst(int shownYear, int currentYear);

struct Announcement {
    std::vector<std::string> lines;  // headers "[ 오늘 ]"... and entry lines, CP949
    DayAlarmList alarms;
};
// Today and the next six days as far as the month view of `now` reaches, and the alarm
// items of today's timed entries whose alarm is still ahead.
Announcement AnnounceComingDays(const ScheduleStore& store, double now);
// The same from the month view of `now` already built.
Announcement AnnounceFromView(const ScheduleStore& store, const MonthView& view, double now);

// The details pane's recurrence text ("/매주 월요일마다"...); empty for none.
std::string RecurrenceSummary(int recurrence);
// The details pane's lines for an entry, in order.
std::vector<std::string> EntryDetailsLines(const ScheduleEntry& entry);

// The day-info bar's pieces: the category to draw and the name, in mark order, up to the
// first mark that names no entry and no holiday.
struct DayInfoPiece {
    int category = kCategoryDayOff;
    std::string name;
};
std::vector<DayInfoPiece> DayInfoPieces(const ScheduleStore& store, std::string_view marks);
std::string JoinDayInfoNames(const std::vector<DayInfoPiece>& pieces);  // ", "

// The question before deleting the rows' entries (one row: with its title).
std::string DeletionQuestion(const ScheduleStore& store, const std::vector<std::string>& rowIds);
// Each entry of the rows once, in row order.
std::vector<std::string> DistinctIds(const std::vector<std::string>& rowIds);

// After an add or edit: the current year's cache, the server alarms, the caches cleared,
// the announcements of `now` without the popup. Blocks on the network.
Announcement RefreshAfterChange(const ScheduleStore& store, const MessagingAccount& account,
                                double now);
// Deletion: RemoveEntries of the rows' entries, then RefreshAfterChange. False when the
// file could not be rewritten (nothing was removed then).
bool DeleteEntryRows(ScheduleStore& store, const std::vector<std::string>& rowIds,
                     const MessagingAccount& account, double now, Announcement& result);
// The date the window moves to after an add or edit: the lunar entry's solar day of this
// year when there is one, else its start; none when it is not after today.
std::optional<double> DateToShowAfterChange(const ScheduleEntry& entry,
                                            std::optional<double> lunarSolarDate, double now);

}  // namespace tolvan
