/*
 * Converts between calendar fields and date serials, and formats serials as text. Dates pass
 * through a day count from 1970-01-01, which kSerialEpoch shifts so that 1899-12-30 is day 0. The
 * functions that take a serial apart rely on SplitSerial, directly or through each other, so they
 * agree on the rounding to whole milliseconds. The Encode functions do not check their arguments;
 * IsValidDate and IsValidTime are separate calls.
 */
#include "datetime.h"

#include <cmath>
#include <cstdint>

#include "format.h"
#include "text.h"

namespace tolvan {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, which puts the leap day at the very end: January 2024 counts as
    // part of 2023.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first: year -1 gives (-1 -
    // 399) / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March: 0 is March, 9 is December and 10 is January, which belongs to the
    // next calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// A constant, so dates made during static initialisation in other files are right too.
constexpr int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);

// A serial is split as the program's date type does: the whole days by truncation and
// the time as the absolute fraction, so -1.25 is 1899-12-29 06:00.
void SplitSerial(double serial, int64_t& days, int64_t& ms) {
    double whole = std::trunc(serial);
    days = static_cast<int64_t>(whole);
    ms = std::llround(std::fabs(serial - whole) * static_cast<double>(kMsPerDay));
    // Rounding can reach a full day: 0.999999999999 gives 86400000 ms and becomes day 1 at 00:00.
    // The carry goes forward for negative serials too, so -1.999999999999 becomes day 0.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++days;
    }
}

const char* const kDayNames[7] = {"일요일", "월요일", "화요일", "수요일",
                                  "목요일", "금요일", "토요일"};
const char* const kShortDayNames[7] = {"일", "월", "화", "수", "목", "금", "토"};

// Only the text is folded, so the word must be given in lower case.
bool StartsNoCase(std::string_view s, std::size_t at, std::string_view word) {
    if (at + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = s[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Counts a run without regard to ASCII case, so "yyYY" is 4. The index must lie inside the text,
// as that character is read first.
std::size_t RunLength(std::string_view s, std::size_t at) {
    char c = s[at];
    auto lower = [](char x) {
        return (x >= 'A' && x <= 'Z') ? static_cast<char>(x - 'A' + 'a') : x;
    };
    std::size_t n = 0;
    while (at + n < s.size() && lower(s[at + n]) == lower(c)) ++n;
    return n;
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has no days, and this test keeps it from indexing the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

double EncodeDate(int year, int month, int day) {
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kSerialEpoch);
}

double EncodeTime(int hour, int minute, int second, int msec) {
    int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

double EncodeDateTime(const DateParts& p) {
    // For 1899-12-29 06:00 the date is -1 and the time 0.25, giving -1.25, the form SplitSerial
    // takes apart again.
    double date = EncodeDate(p.year, p.month, p.day);
    double time = EncodeTime(p.hour, p.minute, p.second, p.msec);
    // Before the epoch the time still counts forward from the day's start.
    return date < 0 ? date - time : date + time;
}

DateParts DecodeDateTime(double serial) {
    int64_t days = 0, ms = 0;
    SplitSerial(serial, days, ms);
    DateParts p;
    CivilFromDays(days + kSerialEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

double DateOf(double serial) {
    int64_t days = 0, ms = 0;
    SplitSerial(serial, days, ms);
    return static_cast<double>(days);
}

// Negative serials give a positive time as well: -1.25 gives 0.25.
double TimeOf(double serial) {
    int64_t days = 0, ms = 0;
    SplitSerial(serial, days, ms);
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

int DayOfWeekIso(double serial) {
    // The remainder keeps its sign in C++, hence the second + 7 below: day -6 gives -1, then 6,
    // and the result is 7, a Sunday.
    int64_t days = static_cast<int64_t>(DateOf(serial));
    // Day 0, 1899-12-30, was a Saturday (6).
    return static_cast<int>(((days + 5) % 7 + 7) % 7) + 1;
}

int DayOfYear(double serial) {
    DateParts p = DecodeDateTime(serial);
    return static_cast<int>(DateOf(serial) - EncodeDate(p.year, 1, 1)) + 1;
}

std::string FormatDateTime(std::string_view pattern, double serial) {
    DateParts p = DecodeDateTime(serial);
    int weekday = DayOfWeekIso(serial) % 7;  // 0 = Sunday
    // Searched for ahead of the output, because "ampm" may stand after the hour it changes.
    bool twelveHour = false;
    for (std::size_t i = 0; i + 4 <= pattern.size(); ++i)
        if (StartsNoCase(pattern, i, "ampm")) twelveHour = true;

    std::string out;
    // Copied characters leave this set, so the colon in "hh:mm" does not turn the minutes into a
    // month. The other field letters clear it.
    bool afterHour = false;  // "m" right after an hour token means minutes
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (c == '"' || c == '\'') {
            std::size_t close = pattern.find(c, i + 1);
            // An unclosed quote runs to the end of the pattern; the index then passes the end and
            // the loop stops.
            if (close == std::string_view::npos) close = pattern.size();
            out += pattern.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        // Tested before the switch, which would copy the "a" and take the "m" for a month.
        if (StartsNoCase(pattern, i, "ampm")) {
            out += p.hour < 12 ? "오전" : "오후";
            i += 4;
            continue;
        }
        std::size_t n = 0;
        switch (lc) {
            case 'y':
                n = RunLength(pattern, i);
                out += n <= 2 ? Printf("%02d", p.year % 100) : Printf("%04d", p.year);
                afterHour = false;
                break;
            case 'm':
                // Longer runs are split by this cap: "mmm" in May prints 05 and then 5.
                n = std::min<std::size_t>(RunLength(pattern, i), 2);
                if (afterHour)
                    out += n == 2 ? Printf("%02d", p.minute) : std::to_string(p.minute);
                else
                    out += n == 2 ? Printf("%02d", p.month) : std::to_string(p.month);
                afterHour = false;
                break;
            case 'd':
                n = std::min<std::size_t>(RunLength(pattern, i), 4);
                if (n == 4)
                    out += kDayNames[weekday];
                else if (n == 3)
                    out += kShortDayNames[weekday];
                else
                    out += n == 2 ? Printf("%02d", p.day) : std::to_string(p.day);
                afterHour = false;
                break;
            case 'h': {
                n = std::min<std::size_t>(RunLength(pattern, i), 2);
                int h = p.hour;
                if (twelveHour) {
                    // Midnight and noon both leave 0 here and show as 12; 13 shows as 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += n == 2 ? Printf("%02d", h) : std::to_string(h);
                afterHour = true;
                break;
            }
            case 'n':
                n = std::min<std::size_t>(RunLength(pattern, i), 2);
                out += n == 2 ? Printf("%02d", p.minute) : std::to_string(p.minute);
                afterHour = false;
                break;
            case 's':
                n = std::min<std::size_t>(RunLength(pattern, i), 2);
                out += n == 2 ? Printf("%02d", p.second) : std::to_string(p.second);
                afterHour = false;
                break;
            case 'z':
                // Fewer than three are taken one at a time, each printing the milliseconds without
                // padding.
                n = RunLength(pattern, i) >= 3 ? 3 : 1;
                out += n == 3 ? Printf("%03d", p.msec) : std::to_string(p.msec);
                afterHour = false;
                break;
            default:
                // Copies a single byte; the bytes of a multi-byte UTF-8 character follow one by
                // one and arrive unchanged.
                out += c;
                n = 1;
                break;
        }
        i += n;
    }
    return out;
}

std::string FormatDateTimeK(std::string_view patternUtf8, double serial) {
    return FromUtf8(FormatDateTime(patternUtf8, serial));
}

}  // namespace tolvan
