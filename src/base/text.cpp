/*
 * Works on strings held as CP949 bytes, where a character is one byte or a lead byte with a trail
 * byte. Conversion goes through iconv, with UTF-8 on the other side. Cuts, case folding and money
 * cleaning walk from the start with IsLeadByte, since a trail byte can equal an ASCII letter.
 * Trims and line splits may look at single bytes, because trail bytes begin at 0x41, above blanks
 * and line ends. The number parsers trim first and then accept the whole text or nothing; ParseWon
 * chains CleanMoneyText and ParseInt32.
 */
#include "text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace tolvan {

namespace {

// One converter per thread and direction; iconv_open is too slow to repeat per call.
class Converter {
public:
    // A failed iconv_open leaves -1 in cd_; Run then returns an empty string for every input.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Run(std::string_view in) {
        std::string out;
        if (in.empty() || cd_ == reinterpret_cast<iconv_t>(-1)) return out;
        // Resets the shift state, which an earlier call on this descriptor may have left in the
        // middle of a sequence.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A first guess that suits Korean text: two CP949 bytes become three in UTF-8, so 4 bytes
        // need 6 and get 24. The E2BIG branch grows it when the guess is short.
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            // On failure iconv leaves src and dst just past what it converted, so the next pass
            // resumes there and repeats nothing.
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                // resize can move the buffer, so the write position is saved as an offset and dst
                // is rebuilt from it.
                size_t used = static_cast<size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
            } else if (errno == EILSEQ) {
                // Drop the byte that cannot be converted and go on.
                ++src;
                --srcLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            } else {
                break;  // EINVAL: incomplete sequence at the end, dropped
            }
        }
        out.resize(static_cast<size_t>(dst - out.data()));
        return out;
    }

private:
    iconv_t cd_;
};

// The parameter is unsigned on purpose: as a signed char, bytes from 0x80 up would be negative and
// count as blank.
bool IsBlank(unsigned char c) {
    return c <= 0x20;
}

}  // namespace

std::string ToUtf8(std::string_view cp949) {
    // A descriptor carries conversion state, so two threads must not use the same one at once.
    thread_local Converter conv("UTF-8", "CP949");
    return conv.Run(cp949);
}

std::string FromUtf8(std::string_view utf8) {
    thread_local Converter conv("CP949", "UTF-8");
    return conv.Run(utf8);
}

bool IsValidUtf8(std::string_view text) {
    // Smallest code point that needs n continuation bytes; a lower result is an overlong form.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n;  // continuation bytes
        if (c < 0x80)
            n = 0;
        else if ((c & 0xE0) == 0xC0)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if ((c & 0xF8) == 0xF0)
            n = 3;
        else
            return false;
        // A sequence needs its lead byte and n more, so text cut off inside a character is refused
        // before the loop reads past the end.
        if (text.size() - i <= n) return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. EC 9B 90
        // starts as 0xC, grows to 0x31B and ends as U+C6D0.
        uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::string K(std::u8string_view utf8) {
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Walks from the start because a byte seen alone does not tell whether it leads or trails. Three
// two-byte characters cut at 5 give 4 bytes.
std::string CutBytes(std::string_view text, std::size_t n) {
    if (text.size() <= n) return std::string(text);
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + len > n) break;
        i += len;
    }
    return std::string(text.substr(0, i));
}

std::string Trim(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && IsBlank(static_cast<unsigned char>(text[n - 1]))) --n;
    return std::string(text.substr(i, n - i));
}

std::string TrimLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && IsBlank(static_cast<unsigned char>(text[n - 1]))) --n;
    return std::string(text.substr(0, n));
}

// The order of `separators` wins over the position in the text: with ",|" the text "a|b,c" gives
// the field "a|b" and leaves "c". The field itself is not trimmed, only the rest.
std::string SplitFirst(std::string_view separators, std::string& text) {
    for (char sep : separators) {
        std::size_t pos = text.find(sep);
        if (pos == std::string::npos) continue;
        std::string field = text.substr(0, pos);
        // In place: a long line is cut field by field, and a copy of the rest for each
        // field is most of the cost of reading a large file.
        std::size_t from = pos + 1, to = text.size();
        while (from < to && IsBlank(static_cast<unsigned char>(text[from]))) ++from;
        while (to > from && IsBlank(static_cast<unsigned char>(text[to - 1]))) --to;
        // The tail goes first; erasing the front would shift the text and make `to` point at the
        // wrong byte.
        text.erase(to);
        text.erase(0, from);
        return field;
    }
    // With no separator the whole text is the last field, and the emptied text ends a caller's
    // loop.
    std::string field = std::move(text);
    text.clear();
    return field;
}

namespace {

// Position of `what` in `text` at a character boundary (never inside a two-byte one).
std::size_t FindChar(std::string_view text, std::string_view what) {
    for (std::size_t i = 0; i + what.size() <= text.size();) {
        if (text.compare(i, what.size(), what) == 0) return i;
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return std::string_view::npos;
}

}  // namespace

// "-1,500원" loses the unit, the sign and the comma and gives "1500", so the result never carries a
// sign. An empty text gives "0". A decimal point stays, so "1,234.5" gives "1234.5".
std::string CleanMoneyText(std::string_view text) {
    static const std::string won = K(u8"원");
    std::string s(text);
    if (std::size_t p = FindChar(s, won); p != std::string::npos) s.erase(p, won.size());
    if (std::size_t p = FindChar(s, "-"); p != std::string::npos) s.erase(p, 1);
    // Only a text that was nothing but the unit and sign reads as zero; other text
    // without digits cleans to "", which callers take as "not a number".
    if (s.empty()) return "0";
    std::string kept;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            i += 2;
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '.') kept += static_cast<char>(c);
        ++i;
    }
    return Trim(kept);
}

// Never negative, as the cleaning removes signs. A text with a decimal point is not an integer and
// gives 0.
int32_t ParseWon(std::string_view text) {
    return ParseInt32(CleanMoneyText(text)).value_or(0);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    std::string t = Trim(text);
    std::string_view s = t;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Leading zeros do not count towards the ten digits a 32-bit value can have.
    while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
    // A lone sign ends here as empty. Ten digits at most also keep the sum below far inside 64
    // bits.
    if (s.empty() || s.size() > 10) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // Negated before the range check, so "-2147483648" passes while "2147483648" does not.
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<double> ParseDecimal(std::string_view text) {
    std::string t = Trim(text);
    std::string_view s = t;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // digits [. digits] [e|E [sign] digits], at least one mantissa digit
    std::size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // "5." and ".5" both pass, but "." alone has no digit and fails.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) return std::nullopt;
        i = j;
    }
    // Anything left over refuses the whole text, such as the sign in "0.3%" or the comma in "1,5".
    if (i != s.size()) return std::nullopt;
    std::string body(s);
    if (body[0] == '.') body.insert(body.begin(), '0');
    double v = 0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere. It would also take
    // "inf" and "nan", which the scan above has refused. A value out of range, such as "1e999",
    // gives nullopt.
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return negative ? -v : v;
}

// Trail bytes of two-byte characters can be ASCII letters; they are never folded.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (IsLeadByte(static_cast<unsigned char>(c)))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    std::string la = LowerAscii(a), lb = LowerAscii(b);
    // When the common part is equal the shorter text sorts first, so "ab" comes before "ABC".
    std::size_t n = std::min(la.size(), lb.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(la[i]) - static_cast<unsigned char>(lb[i]);
        if (d != 0) return d;
    }
    return la.size() < lb.size() ? -1 : (la.size() > lb.size() ? 1 : 0);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one line end, while an empty line between two of them is kept:
        // "a\r\n\r\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

bool ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
    // find matches an empty string at 0, so without this `with` would be inserted at the front and
    // reported as a replacement.
    if (what.empty()) return false;
    std::size_t p = text.find(what);
    if (p == std::string::npos) return false;
    text.replace(p, what.size(), with);
    return true;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace tolvan
