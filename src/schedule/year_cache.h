// Day marks of a year: which holiday and which entries fall on each day, kept in the
// year cache files "Y.tmp" (all marks, payment days moved) and "Yp.tmp" (payment marks
// before any move) of the schedule folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule_store.h"

namespace tolvan {

// One line "day=marks" of a year cache; marks joined by "|".
struct MarkLine {
    int day = 0;  // day of year, 1 = 1 January
    std::string marks;
};
using MarkLines = std::vector<MarkLine>;

std::string YearCachePath(int year);                             // ScheduleFolder() + "2013.tmp"
std::string PaymentCachePath(int year);                          // ScheduleFolder() + "2013p.tmp"
std::vector<std::string> MarkLinesText(const MarkLines& lines);  // "%d=%s"
// Lines that do not read as "number=..." are left out. False when the file cannot be read.
bool ReadMarkLines(const std::string& path, MarkLines& lines);

// Computes the marks of `year` and writes "Y.tmp" (also when empty) and "Yp.tmp" (only
// when there are payment marks; an older one is removed otherwise).
bool BuildYearMarks(const ScheduleStore& store, int year);
// BuildYearMarks plus the payment-day moves, those carried over from December of the
// year before included; leaves the final "Y.tmp". The previous year's files are not
// touched: its marks are worked out in memory. `out` receives the lines, also when the
// write failed.
bool BuildYearCache(const ScheduleStore& store, int year, MarkLines* out = nullptr);
// The lines BuildYearCache writes, without touching any file.
MarkLines ComputeYearCache(const ScheduleStore& store, int year);
// Both files of a year as BuildYearCache writes them, worked out without touching any
// file, so a worker can build them from its own copy of the store.
struct YearCacheFiles {
    MarkLines lines;     // "Y.tmp"
    MarkLines payments;  // "Yp.tmp", none when empty
};
YearCacheFiles ComputeYearCacheFiles(const ScheduleStore& store, int year);
bool WriteYearCacheFiles(int year, const YearCacheFiles& files);
// The first working day at or after `day` of `year`, judged on that year's lines; may lie
// past the end of the year.
int NextWorkingDay(const ScheduleStore& store, const MarkLines& lines, int year, int day);
// Deletes every "*.tmp" of the schedule folder.
void ClearYearCaches();

// The pieces of a marks text, in order.
std::vector<std::string> SplitMarks(std::string_view marks);
bool IsHolidayMark(std::string_view mark);  // contains "ho"
bool IsEntryMark(std::string_view mark);    // contains "sc"
// The category a mark is drawn with: the entry's, or the day-off category for anything
// that names no entry (holidays).
int MarkCategory(const ScheduleStore& store, std::string_view mark);

// The reading rule: a day's marks from the cache of its year, built when missing. Keeps
// the last year read, so a run of days reads each year file once.
class YearCacheReader {
public:
    // inMemory: the years are worked out and no file is read or written (a worker's
    // copy of the store, while the window's thread may clear the caches).
    explicit YearCacheReader(const ScheduleStore& store, bool inMemory = false)
        : store_(store), inMemory_(inMemory) {}
    std::string MarksOf(double date);  // empty when the day has none
    // Forget the loaded year (after the caches were cleared or rebuilt).
    void Reset() { year_ = 0; }

private:
    const ScheduleStore& store_;
    bool inMemory_ = false;
    int year_ = 0;
    MarkLines lines_;
};

// One-off reading of a day's marks (see YearCacheReader).
std::string DayMarks(const ScheduleStore& store, double date);

}  // namespace tolvan
