/*
 * Converts text between UTF-8 and code page 949 through iconv, and prepares text for HTML, JSON
 * and number display. Both conversion directions share one routine that reports failure as an
 * empty optional; Cp949 turns that failure into an exception for callers that expect success. The
 * functions keep no state between calls.
 */
#include "text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace sandbox {
namespace {

// Converts all of the input or returns nullopt; no partial result gets out. Empty input skips the
// loop and gives an empty string, which is not a failure.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Usually enough at the first try: a Hangul syllable of two bytes in code page 949 takes three
    // in UTF-8.
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    bool ok = true;
    while (srcLeft > 0) {
        // Worked out anew each round, since resize may move the buffer. iconv has already advanced
        // src and srcLeft, so the next round continues where the last one stopped.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        // Only a full output buffer is worth another round; an invalid or cut-off sequence would
        // fail again.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        out.resize(out.size() * 2);
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(used);
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp949(std::string_view utf8) {
    return Convert("CP949", "UTF-8", utf8);
}

std::optional<std::string> Cp949ToUtf8(std::string_view cp949) {
    return Convert("UTF-8", "CP949", cp949);
}

std::string Cp949(std::string_view utf8) {
    auto r = Utf8ToCp949(utf8);
    if (!r) throw std::runtime_error("text not representable in code page 949");
    return *r;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; 4 marks a byte that cannot start a
        // character.
        size_t trail = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : 4;
        // The last trailing byte must lie inside the text: "가" is EA B0 80, so with only EA B0
        // left, 0 + 2 >= 2 fails it. The added term exempts single-byte characters.
        if (trail == 4 || i + trail >= s.size() + (trail == 0)) return false;
        for (size_t k = 1; k <= trail; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += trail + 1;
    }
    return true;
}

// Each input character is handled once, so the "&" of an added entity is not escaped again. Both
// quote marks are covered, so the result also fits inside a quoted attribute.
std::string HtmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JsonBytes(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string Thousands(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567, before index
        // 1 (six left) and index 4 (three left). The test on i prevents a leading comma in 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace sandbox
