// The lines and days of the queued phone messages, without the service.
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/text.h"
#include "fixtures.h"
#include "schedule/phone_alarms.h"

namespace tolvan {
namespace {

// The entry is built once and then stripped step by step, so one object covers both the fullest
// line and the barest one.
TEST(PhoneAlarms, LineAndContentEncoding) {
    ScheduleEntry e;
    e.timed = true;
    e.start = EncodeDateTime({2014, 1, 9, 14, 30});
    e.title = "T";
    e.place = "P";
    e.memo = "  M ";
    EXPECT_EQ(ToUtf8(PhoneAlarmLine(e)), "[14:30] T, 장소: P, M");
    // The start still holds 14:30; with timed off it no longer shows. An empty place drops its
    // label as well, and a memo of blanks is trimmed to nothing, which leaves the bare title.
    e.timed = false;
    e.place.clear();
    e.memo = " ";
    EXPECT_EQ(PhoneAlarmLine(e), "T");

    // UTF-8 bytes; the kept marks pass, a blank is "+", everything else "%xx".
    EXPECT_EQ(EncodeAlarmContent(K(u8"a Z9*@._-$!'()~+/:가\r\n")),
              "a+Z9*@._-$!'()%7e%2b%2f%3a%ea%b0%80%0d%0a");
}

TEST(PhoneAlarms, NextThirtyDaysFromTheYearCaches) {
    test::TempHome home;
    ScheduleStore store;
    auto add = [&](double start, int category, int recurrence, bool alarm) {
        ScheduleEntry e;
        e.id = NextEntryId(store);
        e.created = EncodeDate(2013, 1, 1);
        e.start = e.end = start;
        e.category = category;
        e.recurrence = recurrence;
        e.phoneAlarm = alarm;
        // Ids run from "sc00001", so the text from position 5 is the last two digits: the titles
        // are E01 to E04 in the order added.
        e.title = "E" + e.id.substr(5);
        store.entries.push_back(e);
    };
    add(EncodeDate(2014, 1, 4), kCategoryPayment, 0, true);  // Saturday: paid on the 6th
    add(EncodeDate(2013, 12, 31), kCategoryTodo, 0, true);   // today: the clock alarm's
    // The start is a Monday. The weekday comes from code 12, whose last digit counts Monday as 1.
    // 31 December 2013 is a Tuesday too and is missing below because the window opens tomorrow.
    add(EncodeDate(2013, 1, 7), kCategoryTodo, 12, true);    // every Tuesday
    add(EncodeDate(2014, 1, 6), kCategoryTodo, 0, false);    // no phone alarm

    auto alarms = CollectServerAlarms(store, EncodeDateTime({2013, 12, 31, 20, 0}));
    std::vector<std::string> got;
    for (const auto& a : alarms) got.push_back(a.time + " " + a.content);
    // 1 to 30 January 2014, read from the 2014 cache.
    EXPECT_EQ(
        got, (std::vector<std::string>{"2014-01-06 08:00:00 E01\r\n", "2014-01-07 08:00:00 E03\r\n",
                                       "2014-01-14 08:00:00 E03\r\n", "2014-01-21 08:00:00 E03\r\n",
                                       "2014-01-28 08:00:00 E03\r\n"}));
}

TEST(PhoneAlarms, ThirtyDaysAfterTodayAndNoMore) {
    test::TempHome home;
    ScheduleStore store;
    // The offsets give 31 December, 1 January, 30 January and 31 January: one day just inside and
    // one just outside each end of the window.
    for (double day : {0.0, 1.0, 30.0, 31.0}) {
        ScheduleEntry e;
        e.id = NextEntryId(store);
        e.created = EncodeDate(2013, 1, 1);
        e.start = e.end = EncodeDate(2013, 12, 31) + day;
        e.phoneAlarm = true;
        e.title = "D" + std::to_string(static_cast<int>(day));
        store.entries.push_back(e);
    }
    // Late at night on purpose: the window counts calendar days, so 23:59 must not shift either
    // end.
    auto alarms = CollectServerAlarms(store, EncodeDateTime({2013, 12, 31, 23, 59}));
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].time + " " + alarms[0].content, "2014-01-01 08:00:00 D1\r\n");
    EXPECT_EQ(alarms[1].time + " " + alarms[1].content, "2014-01-30 08:00:00 D30\r\n");
}

}  // namespace
}  // namespace tolvan
