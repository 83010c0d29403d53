/*
 * Checks which dates are trading days and at which moments the market is open. A single store with
 * one yearly holiday and one day-off entry serves both halves: IsTradingDay judges the date alone,
 * and IsMarketOpen adds the hours to the same rule.
 */
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "fixtures.h"
#include "schedule/trading_day.h"

namespace tolvan {
namespace {

TEST(TradingDay, WeekendsAndHolidaysCloseTheMarketDaysOffDoNot) {
    test::TempHome home;
    ScheduleStore store;
    store.holidays = ParseHolidayLines({"ho00001=0|1|1/1|New year"});
    ScheduleEntry off;
    off.id = "sc00001";
    // A Friday that is no holiday, so the day-off entry is the only thing that could close it.
    off.start = off.end = EncodeDate(2014, 1, 3);
    off.category = kCategoryDayOff;
    store.entries.push_back(off);

    EXPECT_FALSE(IsTradingDay(store, EncodeDate(2014, 1, 1)));
    EXPECT_TRUE(IsTradingDay(store, EncodeDate(2014, 1, 2)));
    EXPECT_TRUE(IsTradingDay(store, EncodeDate(2014, 1, 3)));
    EXPECT_FALSE(IsTradingDay(store, EncodeDate(2014, 1, 4)));
    // Another year's date is judged on its own year's cache.
    EXPECT_FALSE(IsTradingDay(store, EncodeDate(2015, 1, 1)));
    EXPECT_TRUE(IsTradingDay(store, EncodeDate(2015, 1, 2)));

    // Both ends of the hours count as open, to the second: 09:00:00 and 15:00:00 pass, one second
    // before or after does not. Noon on a holiday and on a Saturday is closed.
    const std::pair<DateParts, bool> moments[] = {
        {{2014, 1, 2, 9, 0, 0}, true},   {{2014, 1, 2, 8, 59, 59}, false},
        {{2014, 1, 2, 15, 0, 0}, true},  {{2014, 1, 2, 15, 0, 1}, false},
        {{2014, 1, 1, 12, 0, 0}, false}, {{2014, 1, 4, 12, 0, 0}, false},
    };
    for (const auto& [p, open] : moments)
        EXPECT_EQ(IsMarketOpen(store, EncodeDateTime(p)), open) << p.day << " " << p.hour;
}

}  // namespace
}  // namespace tolvan
