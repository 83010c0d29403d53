#include "schedule/trading_day.h"

#include "base/datetime.h"
#include "base/text.h"
#include "schedule/year_cache.h"

namespace tolvan {

bool IsTradingDay(const ScheduleStore& store, double date) {
    if (DayOfWeekIso(date) >= 6) return false;
    // The cache of the date's own year: another year's cache would name other days.
    return !Contains(DayMarks(store, date), "ho");
}

bool InMarketHours(double now) {
    const DateParts p = DecodeDateTime(now);
    const int seconds = p.hour * 3600 + p.minute * 60 + p.second;
    return seconds >= 9 * 3600 && seconds <= 15 * 3600;
}

bool IsMarketOpen(const ScheduleStore& store, double now) {
    return IsTradingDay(store, now) && InMarketHours(now);
}

}  // namespace tolvan
