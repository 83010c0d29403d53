/*
 * Checks, without any network traffic, the text put into requests and the reading of the clock
 * reply: percent encoding, form bodies built from a flat list of names and values, and a time
 * stamp turned into a date serial.
 */
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/http.h"
#include "base/text.h"

namespace tolvan {
namespace {

TEST(HttpEncoding, UrlEncodeUtf8) {
    // Escapes use lower-case hex, one for each UTF-8 byte, and a space becomes %20, never a plus.
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"a b+c", "a%20b%2bc"},
        {"AZaz09@!$'()*-._", "AZaz09@!$'()*-._"},
        {"a/b?c=d&e", "a%2fb%3fc%3dd%26e"},
        {K(u8"가"), "%ea%b0%80"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncodeUtf8(c.text), c.expected);
}

TEST(HttpEncoding, FormBody) {
    using V = std::vector<std::string>;
    // With the flag, "x y" first becomes x%20y, and the form encoding then turns its % into %25.
    // Without it only the form encoding runs, with + for a space and upper-case hex. A last name
    // without a value is left out.
    struct Case {
        V items;
        bool encode;
        const char* expected;
    } cases[] = {
        // Encoded twice with the flag: the space travels as %2520.
        {{"id", "x y"}, true, "id=x%2520y"},
        {{"id", "x y"}, false, "id=x+y"},
        {{"msg", K(u8"가")}, true, "msg=%25ea%25b0%2580"},
        {{"msg", K(u8"가")}, false, "msg=%EA%B0%80"},
        {{"a", "1", "b", "2*-._~"}, false, "a=1&b=2*-._%7E"},
        {{"a", "1", "odd"}, true, "a=1"},
        {{"k", ""}, true, "k="},
        {{}, true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildFormBody(c.items, c.encode), c.expected);
}

TEST(HttpEncoding, ServerClockReply) {
    // The length must be exactly 17. A part that reads as 0 fails as a month but passes as an
    // hour, so 1x:07:00 means 00:07:00.
    struct Case {
        const char* reply;
        bool ok;
        DateParts when;
    } cases[] = {
        {"20240305 14:07:00", true, {2024, 3, 5, 14, 7, 0, 0}},
        {"20240305x00y00z00", true, {2024, 3, 5, 0, 0, 0, 0}},  // separators not looked at
        {"20240305 14:07:0", false, {}},
        {"20240305 14:07:000", false, {}},
        {"", false, {}},
        {"20241305 14:07:00", false, {}},
        {"20240230 14:07:00", false, {}},
        {"20240305 24:00:00", false, {}},
        {"2024ab05 14:07:00", false, {}},  // a part that is no number reads as 0
        {"00000305 14:07:00", false, {}},
        {"20240305 1x:07:00", true, {2024, 3, 5, 0, 7, 0, 0}},
    };
    for (const auto& c : cases) {
        double serial = -1;
        EXPECT_EQ(ParseServerClock(c.reply, serial), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(serial, EncodeDateTime(c.when)) << c.reply;
        }
    }
}

}  // namespace
}  // namespace tolvan
