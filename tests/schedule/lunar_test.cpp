// Lunar to solar conversion over the year table.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "schedule/lunar.h"

namespace tolvan {
namespace {

std::string Solar(int y, int m, int d, bool leap = false) {
    LunarConversion r = LunarToSolar(y, m, d, leap);
    if (!r.ok) return "error: " + ToUtf8(r.error);
    return Printf("%04d-%02d-%02d", r.year, r.month, r.day);
}

TEST(Lunar, WorkedValuesAndAnchors) {
    struct Case {
        int y, m, d;
        bool leap;
        const char* solar;
    } cases[] = {
        {2013, 1, 1, false, "2013-02-10"},
        {2013, 8, 15, false, "2013-09-19"},
        {2012, 3, 1, true, "2012-04-21"},
        {2012, 4, 1, false, "2012-05-21"},
        {2020, 1, 1, false, "2020-01-25"},
        {2050, 12, 29, false, "2051-02-10"},
        {1881, 1, 1, false, "1881-01-30"},
        {1966, 1, 1, false, "1966-01-22"},
        // The last day counted from the first anchor meets the second one.
        {1965, 12, 30, false, "1966-01-21"},
        // The leap month of 2012 has 30 days; the regular months after it move on.
        {2012, 3, 30, true, "2012-05-20"},
        {2012, 3, 1, false, "2012-03-22"},
        // Month 12 with 30 days (mask bit 0 set) reaches into the next solar year.
        {2013, 12, 30, false, "2014-01-30"},
        {2013, 12, 20, false, "2014-01-20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Solar(c.y, c.m, c.d, c.leap), c.solar) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Lunar, ErrorTexts) {
    EXPECT_EQ(Solar(1880, 12, 1), "error: 음력의 입력범위는 1881년 ~ 2050년 입니다!");
    EXPECT_EQ(Solar(2051, 1, 1), "error: 음력의 입력범위는 1881년 ~ 2050년 입니다!");
    EXPECT_EQ(Solar(2013, 3, 1, true), "error: 2013-3월은 윤달이 없습니다!");
    EXPECT_EQ(Solar(2012, 4, 1, true), "error: 2012-4월은 윤달이 없습니다!");  // leap follows 3
    EXPECT_EQ(Solar(2014, 1, 30), "error: 2014-1월은 29일 까지 입니다.");
    EXPECT_EQ(Solar(2012, 12, 30), "error: 2012-12월은 29일 까지 입니다.");
    // Not a date at all: refused without reading outside the table.
    EXPECT_FALSE(LunarToSolar(2013, 13, 1, false).ok);
    EXPECT_FALSE(LunarToSolar(2013, 0, 1, false).ok);
}

// A wrong digit or letter anywhere in the table moves some new year off its season.
TEST(Lunar, EveryNewYearFallsBetweenLateJanuaryAndFebruary) {
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
        LunarConversion r = LunarToSolar(y, 1, 1, false);
        ASSERT_TRUE(r.ok) << y;
        const double d = EncodeDate(r.year, r.month, r.day);
        EXPECT_EQ(r.year, y);
        EXPECT_GE(d, EncodeDate(y, 1, 21)) << y;
        EXPECT_LE(d, EncodeDate(y, 2, 20)) << y;
        if (y < kLunarLastYear) {
            LunarConversion next = LunarToSolar(y + 1, 1, 1, false);
            const int length = static_cast<int>(EncodeDate(next.year, next.month, next.day) - d);
            const int classes[6] = {353, 354, 355, 383, 384, 385};
            EXPECT_EQ(length, classes[LunarYearTable[y - kLunarFirstYear][0] - '1']) << y;
        }
    }
}

TEST(Lunar, MonthLengthsAddUpToTheYearLength) {
    const int classes[6] = {353, 354, 355, 383, 384, 385};
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
        SCOPED_TRACE(y);
        const char* entry = LunarYearTable[y - kLunarFirstYear];
        const int mask = std::stoi(std::string(entry + 2, 3), nullptr, 16);
        int total = 0;
        for (int m = 1; m <= 12; ++m) {
            // A month has 30 days exactly when its 30th converts.
            const bool thirty = LunarToSolar(y, m, 30, false).ok;
            EXPECT_EQ(thirty, (mask >> (12 - m) & 1) == 1) << "month " << m;
            EXPECT_TRUE(LunarToSolar(y, m, 29, false).ok);
            total += thirty ? 30 : 29;
            if (LunarToSolar(y, m, 1, true).ok) total += LunarToSolar(y, m, 30, true).ok ? 30 : 29;
        }
        EXPECT_EQ(total, classes[entry[0] - '1']);
    }
}

// Every solar day of the range goes to a lunar date and back to the same day, and the
// lunar dates follow each other without a gap.
TEST(Lunar, SolarToLunarRoundTripsOverTheWholeRange) {
    const int first = int(EncodeDate(1881, 1, 30)), last = int(EncodeDate(2050, 12, 31));
    LunarDate previous;
    for (int serial = first; serial <= last; ++serial) {
        const DateParts d = DecodeDateTime(serial);
        const LunarDate l = SolarToLunar(d.year, d.month, d.day);
        ASSERT_TRUE(l.ok) << d.year << "-" << d.month << "-" << d.day;
        const LunarConversion back = LunarToSolar(l.year, l.month, l.day, l.leap);
        ASSERT_TRUE(back.ok) << ToUtf8(back.error);
        ASSERT_EQ(EncodeDate(back.year, back.month, back.day), serial)
            << d.year << "-" << d.month << "-" << d.day;
        if (serial > first && l.day != 1) {
            ASSERT_EQ(l.day, previous.day + 1);
            ASSERT_EQ(l.month, previous.month);
            ASSERT_EQ(l.leap, previous.leap);
        }
        previous = l;
    }
}

TEST(Lunar, SolarToLunarKnownDatesAndRange) {
    struct Case {
        int y, m, d;
        const char* lunar;
    } cases[] = {
        {2026, 9, 25, "2026-08-15"},       // Chuseok
        {2026, 2, 17, "2026-01-01"},       // Seollal
        {2020, 5, 23, "2020-04-01 leap"},  // the leap month after month 4
        {2020, 6, 20, "2020-04-29 leap"},
        {2020, 6, 21, "2020-05-01"},
        {2012, 4, 21, "2012-03-01 leap"},
        {2014, 1, 30, "2013-12-30"},  // late in the lunar year, early in the solar one
        {1881, 1, 30, "1881-01-01"},
        {1966, 1, 21, "1965-12-30"},  // the last day counted from the first anchor
        {1966, 1, 22, "1966-01-01"},
        {2050, 12, 31, "2050-11-18"},
    };
    for (const auto& c : cases) {
        const LunarDate l = SolarToLunar(c.y, c.m, c.d);
        ASSERT_TRUE(l.ok) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(Printf("%04d-%02d-%02d", l.year, l.month, l.day) + (l.leap ? " leap" : ""),
                  c.lunar);
    }
    for (auto [y, m, d] : {std::tuple{1881, 1, 29}, {2051, 1, 1}, {1700, 6, 1}}) {
        const LunarDate l = SolarToLunar(y, m, d);
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(ToUtf8(l.error), "양력의 입력범위는 1881년 1월 30일 ~ 2050년 12월 31일 입니다!");
    }
    EXPECT_FALSE(SolarToLunar(2013, 2, 29).ok);
    EXPECT_TRUE(SolarToLunar(2013, 2, 29).error.empty());

    EXPECT_EQ(ToUtf8(LunarDayText(EncodeDate(2026, 9, 25) + 0.75)), "음력 8월 15일");
    EXPECT_EQ(ToUtf8(LunarDayText(EncodeDate(2020, 5, 23))), "음력 윤4월 1일");
    EXPECT_EQ(LunarDayText(EncodeDate(2051, 1, 1)), "");
}

TEST(Lunar, DateInYearUsesMonthAndDayOnly) {
    EXPECT_EQ(LunarDateInYear(2013, EncodeDate(1999, 8, 15)), EncodeDate(2013, 9, 19));
    EXPECT_EQ(LunarDateInYear(2013, EncodeDate(2013, 12, 20) + 0.5), EncodeDate(2014, 1, 20));
    EXPECT_FALSE(LunarDateInYear(2014, EncodeDate(2013, 1, 30)));
}

}  // namespace
}  // namespace tolvan
