// Trading days and market hours, from the schedule's year caches.
#pragma once

#include "schedule/schedule_store.h"

namespace tolvan {

// Not a Saturday or Sunday and no public holiday in the cache of the date's year (built
// when missing). The user's own days off do not close the market.
bool IsTradingDay(const ScheduleStore& store, double date);
// 09:00:00 to 15:00:00, both included.
bool InMarketHours(double now);
// A trading day and in market hours. The caller passes ServerNow().
bool IsMarketOpen(const ScheduleStore& store, double now);

}  // namespace tolvan
