/*
 * Turns doubles into display text through a string of decimal digits, so that rounding, padding
 * and grouping work on characters and not on the binary value. A picture format takes the shortest
 * digits from ToDecimal, rounds them once with RoundDecimal, then builds the integer and fraction
 * parts separately. The general form has ToDecimal round to 15 significant digits and chooses
 * plain or exponent notation from the result. Both deal with NaN and infinity first, since
 * ToDecimal needs finite input. The printf wrapper stands apart and shares nothing with them.
 */
#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tolvan {

namespace {

// A finite non-negative value as decimal digits: value = 0.d1d2d3... x 10^pointPos,
// i.e. pointPos digits stand before the decimal point (may be <= 0 or > digits.size()).
struct Decimal {
    std::string digits;
    int pointPos = 0;
};

// precision < 0: the shortest text that reads back as the same double; else that many
// significant digits, correctly rounded.
Decimal ToDecimal(double magnitude, int precision) {
    char buf[64];
    auto res = precision < 0
                   ? std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific)
                   : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                   precision - 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    Decimal d;
    std::size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    // Scientific text has one digit before its point, hence the + 1: 66.6 arrives as "6.66e+01"
    // and becomes digits "666" with pointPos 2.
    d.pointPos = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits == "0") d.pointPos = 1;
    return d;
}

// Rounds to `decimals` places, halves away from zero (the digits are a magnitude).
void RoundDecimal(Decimal& d, int decimals) {
    // Count of leading digits that survive; for 1.005 to two places it is 1 + 2 = 3, so the final
    // 5 decides and "100" becomes "101".
    int keep = d.pointPos + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first dropped place lies before the first stored digit and so is 0: 0.04 to no decimals
    // gives keep -1 and rounds to zero. With keep 0, as for 0.6, the first digit still decides.
    if (keep < 0) {
        d.digits = "0";
        d.pointPos = 1;
        return;
    }
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            char& c = d.digits[static_cast<std::size_t>(i)];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        // The carry ran past the first digit, or no digit was kept: 9.99 to one place turns "99"
        // into "00", then "100" with pointPos 2, which reads 10.0.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.digits = "0";
        d.pointPos = 1;
    }
}

bool IsZero(const Decimal& d) {
    return d.digits.find_first_not_of('0') == std::string::npos;
}

char DigitAt(const Decimal& d, int index) {  // index 0 = first digit of digits
    // Places outside the stored digits read as zero, which restores stripped trailing zeros and
    // those after the point in values like 0.05.
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

bool IsPictureChar(char c) {
    return c == '#' || c == '0' || c == ',' || c == '.';
}

}  // namespace

std::string FormatNumber(double value, std::string_view picture) {
    std::size_t start = 0;
    while (start < picture.size() && !IsPictureChar(picture[start])) ++start;
    std::size_t end = start;
    while (end < picture.size() && IsPictureChar(picture[end])) ++end;
    std::string_view prefix = picture.substr(0, start);
    std::string_view number = picture.substr(start, end - start);
    std::string_view suffix = picture.substr(end);

    bool thousands = false;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool inFraction = false;
    for (char c : number) {
        if (c == '.') {
            inFraction = true;
        } else if (inFraction) {
            if (c == '0') ++minDec, ++maxDec;
            if (c == '#') ++maxDec;
        } else {
            if (c == ',') thousands = true;
            if (c == '0') ++minInt;
        }
    }

    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // Rounded in decimal from the shortest text of the double, so that 66.6 shows 67
    // and 1.005 with two decimals shows 1.01, as the value reads to a person; rounding
    // the binary value would give 1.00.
    Decimal d = ToDecimal(std::fabs(value), -1);
    RoundDecimal(d, maxDec);
    // Tested after rounding, so -0.4 shown without decimals gives "0" and not "-0".
    bool negative = value < 0 && !IsZero(d);

    std::string intPart;
    for (int i = 0; i < d.pointPos; ++i) intPart += DigitAt(d, i);
    std::size_t lead = intPart.find_first_not_of('0');
    // Leading zeros come only from the picture's '0' marks: 0.5 gives ".5" with "#.##" but "0.5"
    // with "0.##".
    intPart = lead == std::string::npos ? "" : intPart.substr(lead);
    while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
    if (thousands) {
        // Works from the right, so an insertion never shifts the positions still to come: 1234567
        // gets commas at 4, then 1.
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(static_cast<std::size_t>(i), 1, ',');
    }

    std::string fraction;
    for (int i = 0; i < maxDec; ++i) fraction += DigitAt(d, d.pointPos + i);
    // Zeros go only down to the required places: 1.5 keeps "50" under ".00" but becomes "5" under
    // ".##".
    while (static_cast<int>(fraction.size()) > minDec && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    if (negative) out += '-';
    out += prefix;
    out += intPart;
    if (!fraction.empty()) out += '.' + fraction;
    out += suffix;
    return out;
}

std::string FloatToGeneral(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    Decimal d = ToDecimal(std::fabs(value), 15);
    std::string out = value < 0 ? "-" : "";
    int exponent = d.pointPos - 1;
    // Judged on the rounded digits: 0.00001 has exponent -5 and stays plain, while 0.000001
    // becomes "1E-6".
    if (d.pointPos > 15 || exponent < -5) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
        out += 'E' + std::to_string(exponent);
        return out;
    }
    if (d.pointPos <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-d.pointPos), '0') + d.digits;
    } else {
        for (int i = 0; i < d.pointPos; ++i) out += DigitAt(d, i);
        if (static_cast<int>(d.digits.size()) > d.pointPos)
            out += '.' + d.digits.substr(static_cast<std::size_t>(d.pointPos));
    }
    return out;
}

std::string FormatFixed2(double value) {
    return FormatNumber(value, "0.00");
}

std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call consumes its argument list, so it gets a copy and the original remains
    // usable for the second call.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra byte holds the terminator vsnprintf writes, and is cut off afterwards. A
        // formatting error or empty result skips this and returns an empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

}  // namespace tolvan
