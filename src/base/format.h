// Display formats of the program ("#,##0원", "#,##0.##", ...) and the general float form.
#pragma once

#include <string>
#include <string_view>

namespace tolvan {

// Formats a number with a Delphi-style picture: an optional "#,##0" part with
// thousands separators, optional ".##" / ".00" decimals, and literal text before or
// after (any bytes, e.g. "원" or "%"; the '%' is literal and does not scale).
// Halves round away from zero. The picture may be UTF-8 or CP949; the literal bytes are
// copied as given, so pass CP949 pictures for CP949 output.
std::string FormatNumber(double value, std::string_view picture);

// Shortest text with at most 15 significant digits, '.' as point, no separators,
// exponent form ("1E-6", "1.5E20") below 0.00001 or past 15 integer digits.
std::string FloatToGeneral(double value);

// "%f": fixed point with two decimals, halves away from zero.
std::string FormatFixed2(double value);

// printf-style into std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tolvan
