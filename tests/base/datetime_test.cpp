/*
 * Checks the conversion between calendar dates, times of day and a double serial that counts days,
 * and the queries and text formats built on that serial. Known values fix the scale first, then
 * round trips show that encoding and decoding undo each other on both sides of day 0. The calendar
 * and format checks build their inputs with the same encoders, so an encoder that breaks can bring
 * them down too.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace tolvan {
namespace {

// Copies the code units one by one, because char8_t text does not convert to the std::string that
// the results are compared with.
std::string U8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

TEST(DateTime, Serials) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    // The years 1800 to 1899 hold 24 leap days, so 36524 days lead to 1 January 1900, which is
    // serial 2: 2 - 36524 = -36522.
    EXPECT_EQ(EncodeDate(1800, 1, 1), -36522);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 3, 5, 18, 0, 0, 0}), 45356.75);
    // Before the epoch the fraction is still the time of day: -1.25 is 29 Dec 06:00.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    // Rounding down would give day -2 at 18:00. The whole part is cut toward zero instead, giving
    // day -1, and the size of the fraction, 0.25, gives 06:00.
    DateParts p = DecodeDateTime(-1.25);
    EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour}),
              (std::vector<int>{1899, 12, 29, 6}));
    EXPECT_EQ(DateOf(45356.75), 45356);
    EXPECT_DOUBLE_EQ(TimeOf(45356.75), 0.75);
}

TEST(DateTime, RoundTrips) {
    // The edges are the days around serial 0, a leap day, the last millisecond of a day, and years
    // 1 and 9999. The last millisecond of 29 December 1899 lies just above -2, while the midnight
    // after it is 0.
    const DateParts samples[] = {
        {1881, 1, 30, 0, 0, 0, 0},     {1899, 12, 29, 23, 59, 59, 999},
        {1899, 12, 30, 0, 0, 0, 0},    {1899, 12, 31, 12, 30, 0, 0},
        {1900, 2, 28, 1, 2, 3, 4},     {2000, 2, 29, 14, 7, 0, 0},
        {2024, 12, 31, 23, 59, 59, 0}, {2050, 6, 15, 9, 0, 0, 500},
        {1, 1, 1, 0, 0, 0, 0},         {9999, 12, 31, 23, 59, 59, 999},
    };
    for (const auto& s : samples) {
        double serial = EncodeDateTime(s);
        DateParts p = DecodeDateTime(serial);
        EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec}),
                  (std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second, s.msec}))
            << serial;
    }
    // Every day of 1880..2060 comes back as itself, with its weekday one after the last.
    int weekday = DayOfWeekIso(EncodeDate(1879, 12, 31));
    for (int y = 1880; y <= 2060; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                double serial = EncodeDate(y, m, d);
                DateParts p = DecodeDateTime(serial);
                ASSERT_TRUE(p.year == y && p.month == m && p.day == d) << serial;
                // ISO weekdays run from 1 to 7, so 7 % 7 + 1 wraps Sunday to Monday.
                weekday = weekday % 7 + 1;
                ASSERT_EQ(DayOfWeekIso(serial), weekday) << serial;
            }
}

TEST(DateTime, CalendarFacts) {
    EXPECT_EQ(DayOfWeekIso(EncodeDate(1899, 12, 30)), 6);  // Saturday
    EXPECT_EQ(DayOfWeekIso(EncodeDate(2024, 3, 5)), 2);    // Tuesday
    EXPECT_EQ(DayOfWeekIso(EncodeDate(1800, 1, 1)), 3);    // Wednesday
    // The serial is -1.25, and the day must still be Friday the 29th, not the Thursday that
    // rounding down would reach.
    EXPECT_EQ(DayOfWeekIso(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0})), 5);
    EXPECT_EQ(DayOfYear(EncodeDate(2024, 12, 31)), 366);
    // 31 + 28 + 1 = 60, and the half day added must not change the count.
    EXPECT_EQ(DayOfYear(EncodeDate(2023, 3, 1) + 0.5), 60);
    EXPECT_EQ(DayOfYear(EncodeDate(1890, 1, 1)), 1);
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_FALSE(IsValidDate(2024, 13, 1));
    EXPECT_FALSE(IsValidDate(0, 1, 1));
    EXPECT_TRUE(IsValidTime(23, 59, 59, 999));
    EXPECT_FALSE(IsValidTime(24, 0, 0));
    EXPECT_FALSE(IsValidTime(12, 60, 0));
}

TEST(DateTime, Formats) {
    double afternoon = EncodeDateTime({2024, 3, 5, 14, 7, 9, 42});
    double midnight = EncodeDateTime({2024, 3, 10, 0, 30, 0, 0});
    double noon = EncodeDateTime({2024, 3, 10, 12, 0, 0, 0});
    // An m code gives minutes right after an hour code and the month elsewhere. Quotes keep a
    // letter literal and vanish from the result, while square brackets stay in it.
    struct Case {
        const char* pattern;
        double serial;
        std::u8string_view expected;
    } cases[] = {
        {"yyyy.mm.dd", afternoon, u8"2024.03.05"},
        {"yyyy-mm-dd hh:nn:ss", afternoon, u8"2024-03-05 14:07:09"},
        {"hh:nn", afternoon, u8"14:07"},
        {"hh:mm", afternoon, u8"14:07"},  // minutes right after the hour
        {"h:n:s.zzz", afternoon, u8"14:7:9.042"},
        {"ampm hh:nn", afternoon, u8"오후 02:07"},
        {"ampm hh:nn", midnight, u8"오전 12:30"},
        {"ampm h:nn", noon, u8"오후 12:00"},
        {"dddd", afternoon, u8"화요일"},
        {"dddd", midnight, u8"일요일"},
        {"ddd", noon, u8"일"},
        {"m/d", afternoon, u8"3/5"},
        {"yymmdd", afternoon, u8"240305"},
        {"yyyy년 mm월 dd일", afternoon, u8"2024년 03월 05일"},
        {"yyyy.MM.dd", afternoon, u8"2024.03.05"},
        {"yyyy년 m월 d일 h시 n분", afternoon, u8"2024년 3월 5일 14시 7분"},
        {"[시작] ampm hh:nn", midnight, u8"[시작] 오전 12:30"},
        {"yyyy\"y\"", afternoon, u8"2024y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, c.serial), U8(c.expected)) << c.pattern;
    }
    EXPECT_EQ(FormatDateTime(U8(u8"yyyy년 mm월 dd일 dddd"), afternoon),
              U8(u8"2024년 03월 05일 화요일"));
    EXPECT_EQ(FormatDateTimeK(U8(u8"dddd"), afternoon), K(u8"화요일"));
}

}  // namespace
}  // namespace tolvan
