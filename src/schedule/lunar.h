// The Korean lunisolar calendar for lunar years 1881-2050: lunar to solar only.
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

// The month and day of `storedDate` as a regular lunar date of `year`, as a date serial.
std::optional<double> LunarDateInYear(int year, double storedDate);

}  // namespace tolvan
