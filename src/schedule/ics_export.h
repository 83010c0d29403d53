// A year of the schedule as an iCalendar file (RFC 5545), for desktop calendars.
#pragma once

#include <ctime>
#include <string>

#include "schedule/schedule_store.h"

namespace tolvan {

struct IcsCalendar {
    std::string text;  // UTF-8, CR LF line ends
    int events = 0;
};

// One event for each entry and day the year cache of `year` marks it on (payment days
// moved as they are); timed entries in Asia/Seoul, the others as whole days. Each UID is
// "<entry id>-<yyyymmdd>@tolvan", so a second import updates instead of adding. `stamp`
// is the DTSTAMP of every event.
IcsCalendar YearCalendar(const ScheduleStore& store, int year, std::time_t stamp);

// YearCalendar written to `path` with the atomic write; false when the write failed.
bool WriteYearCalendar(const std::string& path, const ScheduleStore& store, int year,
                       std::time_t stamp, int* events = nullptr);

// Where the schedule window saves a year: "<documents>/Tolvan/일정(2026).ics" (UTF-8).
std::string YearCalendarPath(const std::string& documentsFolder, int year);

}  // namespace tolvan
