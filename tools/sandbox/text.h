#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// Pages of the portal and the directory travel in code page 949; sources keep UTF-8.
std::optional<std::string> Utf8ToCp949(std::string_view utf8);
std::optional<std::string> Cp949ToUtf8(std::string_view cp949);
// For literals known to convert; an unconvertible one is a bug in the sandbox itself.
std::string Cp949(std::string_view utf8);

bool IsValidUtf8(std::string_view s);

std::string HtmlEscape(std::string_view s);
// Every byte of 0x80 and above becomes \u00XX, so a JSON reader gets one code point per
// byte and the text comes back byte for byte whatever its encoding.
std::string JsonBytes(std::string_view s);

// "1234567" -> "1,234,567", as the portal writes numbers.
std::string Thousands(long long n);

}  // namespace sandbox
