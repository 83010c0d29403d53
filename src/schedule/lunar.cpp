/*
 * Converts between solar and Korean lunar dates by counting days through a table of year lengths.
 * MonthsOf unpacks a year's entry into month lengths by position, where a leap month takes a
 * position of its own and pushes the later months up by one. LunarToSolar adds years, months and
 * days to an anchor serial; SolarToLunar takes them off again in the same order. LunarDayText and
 * LunarDateInYear wrap these for date serials and return an empty result when they fail.
 */
#include "schedule/lunar.h"

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"

namespace tolvan {

// "5H57A" for 1881: class 5 is 384 days, H puts the leap month at position 8, its upper case gives
// it 29 days, and 57A holds the twelve regular months. The class must match the sum of the month
// lengths.
const std::array<const char*, 170> LunarYearTable = {
    "5H57A", "3 55B", "2 25D", "5F95B", "2 92B",
    "2 A95", "5ED95", "2 B4A", "3 B55", "5C6D5",  // 1881
    "3 55B", "5G277", "2 257", "2 52B", "4FAAA",
    "3 E95", "2 6AA", "5DBAA", "3 AB5", "5I4BD",  // 1891
    "2 4AE", "3 A57", "4F54D", "2 D26", "3 D95",
    "5e655", "2 56A", "3 9AD", "5C55D", "2 4AE",  // 1901
    "5GA5B", "2 A4D", "2 D25", "5FDA9", "3 B55",
    "2 56A", "5CADA", "3 95D", "5H4BB", "2 49B",  // 1911
    "2 A4B", "5FB4B", "2 6A9", "2 AD4", "6EBB5",
    "2 2B6", "3 95B", "5C537", "2 497", "4G656",  // 1921
    "2 E4A", "3 EA5", "5f6A9", "3 5B5", "2 2B6",
    "5d8AE", "2 92E", "5hC8D", "2 C95", "2 D4A",  // 1931
    "5gD8A", "3 B69", "3 56D", "5e25B", "2 25D",
    "2 92D", "5CD2B", "2 A95", "5HD55", "2 B4A",  // 1941
    "3 B55", "5f555", "3 4DB", "2 25B", "5d857",
    "2 52B", "5IA9B", "2 695", "2 6AA", "5GAEA",  // 1951
    "3 AB5", "2 4B6", "5EAAE", "3 A57", "2 527",
    "4D726", "3 D95", "5H6B5", "2 56A", "3 9AD",  // 1961
    "5F4DD", "2 4AE", "2 A4E", "5ED4D", "2 D25",
    "5ID59", "2 B54", "3 D6A", "5g95A", "3 95B",  // 1971
    "2 49B", "5EA9B", "2 A4B", "5KB27", "2 6A5",
    "2 6D4", "6GB75", "2 2B6", "3 95B", "5F4B7",  // 1981
    "2 497", "2 64B", "4D74A", "3 EA5", "5I6D9",
    "3 5AD", "2 2B6", "5F96E", "2 92E", "2 C96",  // 1991
    "5EE95", "2 D4A", "3 DA5", "5C755", "2 56C",
    "6HABB", "2 25D", "2 92D", "5FCAB", "2 A95",  // 2001
    "2 B4A", "5dB4A", "3 B55", "5J55D", "2 4BA",
    "3 A5B", "5F557", "2 52B", "2 A95", "5EB95",  // 2011
    "2 6AA", "3 AD5", "5C6B5", "2 4B6", "5GA6E",
    "3 A57", "2 527", "4F6A6", "3 D93", "2 5AA",  // 2021
    "5DB6A", "3 96D", "5L4AF", "2 4AE", "2 A4D",
    "5gD0D", "2 D25", "2 D52", "5FDD4", "3 B6A",  // 2031
    "3 96D", "5C55B", "2 49B", "5HA57", "2 A4B",
    "2 B25", "5fB25", "2 6D4", "3 ADA", "5d8B6",  // 2041
};

namespace {

constexpr int kYearDays[6] = {353, 354, 355, 383, 384, 385};

// Serials of the day before lunar 1 January of the two anchor years.
constexpr int kAnchor1881 = -6909;
// The years 1881 to 1965 add up to 31037 days, exactly the gap between the anchors, so this one
// just shortens the count; a changed entry must keep that sum.
constexpr int kAnchor1966 = 24128;

int YearLength(int year) {
    return kYearDays[LunarYearTable[year - kLunarFirstYear][0] - '1'];
}

int HexDigit(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// The months of a lunar year by position 1..12 or 1..13; the leap month, when there is
// one, sits at position `leapAt` (0: none).
struct YearMonths {
    int lengths[14] = {};
    int leapAt = 0;
    int count = 12;
};

YearMonths MonthsOf(int year) {
    const char* entry = LunarYearTable[year - kLunarFirstYear];
    const int mask = HexDigit(entry[2]) << 8 | HexDigit(entry[3]) << 4 | HexDigit(entry[4]);
    YearMonths y;
    if (entry[1] != ' ') {
        const bool upper = entry[1] >= 'A' && entry[1] <= 'Z';
        y.leapAt = (upper ? entry[1] - 'A' : entry[1] - 'a') + 1;
    }
    for (int m = 1, p = 1; m <= 12; ++m, ++p) {
        // The leap month is slipped in before regular month m, and p runs one ahead of m from here
        // on.
        if (p == y.leapAt) y.lengths[p++] = entry[1] >= 'a' ? 30 : 29;
        // Month 1 is the mask's highest bit: 57A begins 0101, so months 1 to 4 have 29, 30, 29 and
        // 30 days.
        y.lengths[p] = 29 + (mask >> (12 - m) & 1);
    }
    y.count = y.leapAt ? 13 : 12;
    return y;
}

}  // namespace

LunarConversion LunarToSolar(int year, int month, int day, bool leap) {
    LunarConversion r;
    if (year < kLunarFirstYear || year > kLunarLastYear) {
        r.error = K(u8"음력의 입력범위는 1881년 ~ 2050년 입니다!");
        return r;
    }
    if (month < 1 || month > 12 || day < 1) return r;

    const YearMonths months = MonthsOf(year);
    const int leapAt = months.leapAt;
    const int* lengths = months.lengths;

    if (leap && leapAt != month + 1) {
        r.error = Printf("%d-%d", year, month) + K(u8"월은 윤달이 없습니다!");
        return r;
    }
    // With the leap month at position 8, month 7 stays at 7, leap 7 is 8 and month 8 is 9.
    const int p = leap || (leapAt && month >= leapAt) ? month + 1 : month;
    if (day > lengths[p]) {
        r.error = Printf("%d-%d", year, month) + K(u8"월은 ") + Printf("%d", lengths[p]) +
                  K(u8"일 까지 입니다.");
        return r;
    }

    int serial = year <= 1965 ? kAnchor1881 : kAnchor1966;
    for (int y = year <= 1965 ? 1881 : 1966; y < year; ++y) serial += YearLength(y);
    // Lunar 1881-08-15 is at position 9: -6909 plus the 236 days before that month plus 15 gives
    // -6658, solar 1881-10-07.
    for (int q = 1; q < p && q <= months.count; ++q) serial += lengths[q];
    serial += day;

    const DateParts d = DecodeDateTime(serial);
    r.ok = true;
    r.year = d.year;
    r.month = d.month;
    r.day = d.day;
    return r;
}

LunarDate SolarToLunar(int year, int month, int day) {
    LunarDate r;
    if (!IsValidDate(year, month, day)) return r;
    const int serial = int(EncodeDate(year, month, day));
    // Lunar 2050 runs on into solar 2051, so LunarToSolar can return dates that are refused here.
    if (serial < int(EncodeDate(1881, 1, 30)) || serial > int(EncodeDate(2050, 12, 31))) {
        r.error = K(u8"양력의 입력범위는 1881년 1월 30일 ~ 2050년 12월 31일 입니다!");
        return r;
    }
    // Counted from the anchor the forward conversion uses for the same years.
    const bool late = serial > kAnchor1966;
    int y = late ? 1966 : kLunarFirstYear;
    // The count starts at 1, so the loops compare with >: the last day of a year or month must
    // stay in it.
    int rest = serial - (late ? kAnchor1966 : kAnchor1881);  // 1 = lunar 1 January of y
    while (rest > YearLength(y)) rest -= YearLength(y++);
    const YearMonths months = MonthsOf(y);
    int p = 1;
    while (rest > months.lengths[p]) rest -= months.lengths[p++];
    r.ok = true;
    r.year = y;
    r.leap = months.leapAt && p == months.leapAt;
    r.month = months.leapAt && p >= months.leapAt ? p - 1 : p;
    r.day = rest;
    return r;
}

std::string LunarDayText(double date) {
    const DateParts d = DecodeDateTime(date);
    const LunarDate l = SolarToLunar(d.year, d.month, d.day);
    if (!l.ok) return {};
    return K(u8"음력 ") + (l.leap ? K(u8"윤") : std::string()) + Printf("%d", l.month) +
           K(u8"월 ") + Printf("%d", l.day) + K(u8"일");
}

// Day 30 gives nothing when the month has 29 days in `year`; a date late in the lunar year can
// fall in solar `year` + 1.
std::optional<double> LunarDateInYear(int year, double storedDate) {
    const DateParts d = DecodeDateTime(storedDate);
    const LunarConversion r = LunarToSolar(year, d.month, d.day, false);
    if (!r.ok) return std::nullopt;
    return EncodeDate(r.year, r.month, r.day);
}

}  // namespace tolvan
