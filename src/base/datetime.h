// Date serials: days since 1899-12-30 as double, the fraction is the time of day.
#pragma once

#include <string>
#include <string_view>

namespace tolvan {

struct DateParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec = 0);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Serial of a date (whole days) and of a time of day (fraction).
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec = 0);
double EncodeDateTime(const DateParts& p);
DateParts DecodeDateTime(double serial);
double DateOf(double serial);  // the whole days
double TimeOf(double serial);  // the fraction

int DayOfWeekIso(double serial);  // 1 = Monday ... 7 = Sunday
int DayOfYear(double serial);     // 1 = 1 January

// Patterns (Korean words built in, no locale): yyyy, yy, mm, m, dd, d, hh, h, nn, ss,
// zzz, "ampm" (오전/오후, makes hh a 12-hour clock), "dddd" (월요일...), "ddd" (월...);
// other characters are copied. "mm" right after "hh"/"h" means minutes as in Delphi.
// The pattern and result are UTF-8 (Korean words UTF-8); use FormatDateTimeK for CP949.
std::string FormatDateTime(std::string_view pattern, double serial);
std::string FormatDateTimeK(std::string_view patternUtf8, double serial);

}  // namespace tolvan
