// The Korean lunisolar calendar for lunar years 1881-2050, both ways.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tolvan {

// One five-character entry a year from 1881: length class, leap letter, month mask.
extern const std::array<const char*, 170> LunarYearTable;

inline constexpr int kLunarFirstYear = 1881;
inline constexpr int kLunarLastYear = 2050;

struct LunarConversion {
    bool ok = false;
    int year = 0, month = 0, day = 0;  // the solar date when ok
    std::string error;                 // CP949 text when not ok
};

// `leap` asks for the leap month that follows `month`. A month outside 1..12 or a day
// below 1 fails with an empty error text (callers pass them from real dates).
LunarConversion LunarToSolar(int year, int month, int day, bool leap);

struct LunarDate {
    bool ok = false;
    int year = 0, month = 0, day = 0;  // the lunar date when ok
    bool leap = false;                 // a day of the leap month that follows `month`
    std::string error;                 // CP949 text when not ok
};

// Solar dates from 1881-01-30 (lunar 1881-01-01) to 2050-12-31. An invalid date fails
// with an empty error text.
LunarDate SolarToLunar(int year, int month, int day);
// "음력 8월 15일", "음력 윤4월 1일" (CP949) for the day of a date serial; empty outside
// the range.
std::string LunarDayText(double date);

// The month and day of `storedDate` as a regular lunar date of `year`, as a date serial.
std::optional<double> LunarDateInYear(int year, double storedDate);

}  // namespace tolvan
