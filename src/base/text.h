// Text in code page 949: conversion at the edges, byte cuts, trims, small parsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// CP949 <-> UTF-8 through iconv. Bytes that cannot be converted are dropped.
std::string ToUtf8(std::string_view cp949);
std::string FromUtf8(std::string_view utf8);
// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Shorthand for Korean literals in source: K(u8"현재가") gives the CP949 bytes.
std::string K(std::u8string_view utf8);

// True for a byte that opens a two-byte CP949 character.
bool IsLeadByte(unsigned char b);
// At most n bytes, never splitting a two-byte character.
std::string CutBytes(std::string_view text, std::size_t n);

// Trims blanks and control characters (bytes <= 0x20) at both ends / one end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Takes the field before the first separator (first in the order of `separators`
// that occurs in `text`); `text` becomes the trimmed rest, or empty when none occurs.
std::string SplitFirst(std::string_view separators, std::string& text);

// Removes the first "원" and the first "-" ("0" when that leaves nothing), then every
// byte that is not a digit or '.' (two-byte characters whole), so "abc" gives "".
std::string CleanMoneyText(std::string_view text);
// CleanMoneyText, then a 32-bit integer; 0 when it is not one.
int32_t ParseWon(std::string_view text);

// Strict 32-bit integer: optional blanks around, optional sign, digits only.
std::optional<int32_t> ParseInt32(std::string_view text);
// Plain decimal number (digits, one '.', optional sign and exponent), no separators.
std::optional<double> ParseDecimal(std::string_view text);

// ASCII letters lowered; other bytes unchanged.
std::string LowerAscii(std::string_view text);
// Byte comparison as unsigned values, ASCII letters folded; <0, 0, >0.
int CompareTextNoCase(std::string_view a, std::string_view b);

// Line split at CR LF, LF or CR. A final line end does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
bool ReplaceFirst(std::string& text, std::string_view what, std::string_view with);
bool Contains(std::string_view text, std::string_view part);

}  // namespace tolvan
