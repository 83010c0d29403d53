// The three percent-encodings exactly as they go on the wire: the services decode them
// byte for byte, so any change of a kept character, the blank's form or the hex case
// shows here.
#include <gtest/gtest.h>

#include "base/http.h"
#include "base/text.h"
#include "schedule/phone_alarms.h"

namespace tolvan {
namespace {

std::string Ascii() {
    std::string s;
    for (int c = 1; c < 128; ++c) s += static_cast<char>(c);
    return s;
}

TEST(HttpWire, ThreeEncodings) {
    struct Case {
        std::string text;
        const char* url;    // UrlEncodeUtf8
        const char* form;   // the form encoding of PostForm
        const char* alarm;  // the queued phone alarm's content
    } cases[] = {
        {Ascii(),
         "%01%02%03%04%05%06%07%08%09%0a%0b%0c%0d%0e%0f%10%11%12%13%14%15%16%17%18%19%1a%1b%1c%"
         "1d%1e%1f%20!%22%23$%25%26'()*%2b%2c-.%2f0123456789%3a%3b%3c%3d%3e%3f@"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ%5b%5c%5d%5e_%60abcdefghijklmnopqrstuvwxyz%7b%7c%7d%7e%7f",
         "%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%"
         "1D%1E%1F+%21%22%23%24%25%26%27%28%29*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D%7E%7F",
         "%01%02%03%04%05%06%07%08%09%0a%0b%0c%0d%0e%0f%10%11%12%13%14%15%16%17%18%19%1a%1b%1c%"
         "1d%1e%1f+!%22%23$%25%26'()*%2b%2c-.%2f0123456789%3a%3b%3c%3d%3e%3f@"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ%5b%5c%5d%5e_%60abcdefghijklmnopqrstuvwxyz%7b%7c%7d%7e%7f"},
        {"", "", "", ""},
        {"a b+c", "a%20b%2bc", "a+b%2Bc", "a+b%2bc"},
        {K(u8"삼성전자 가"), "%ec%82%bc%ec%84%b1%ec%a0%84%ec%9e%90%20%ea%b0%80",
         "%EC%82%BC%EC%84%B1%EC%A0%84%EC%9E%90+%EA%B0%80",
         "%ec%82%bc%ec%84%b1%ec%a0%84%ec%9e%90+%ea%b0%80"},
        {K(u8"[09:30] 회의, 장소: 본사\r\n"),
         "%5b09%3a30%5d%20%ed%9a%8c%ec%9d%98%2c%20%ec%9e%a5%ec%86%8c%3a%20%eb%b3%b8%ec%82%ac%0d%0a",
         "%5B09%3A30%5D+%ED%9A%8C%EC%9D%98%2C+%EC%9E%A5%EC%86%8C%3A+%EB%B3%B8%EC%82%AC%0D%0A",
         "%5b09%3a30%5d+%ed%9a%8c%ec%9d%98%2c+%ec%9e%a5%ec%86%8c%3a+%eb%b3%b8%ec%82%ac%0d%0a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncodeUtf8(c.text), c.url) << c.text;
        EXPECT_EQ(FormEncode(c.text), c.form) << c.text;
        EXPECT_EQ(EncodeAlarmContent(c.text), c.alarm) << c.text;
    }
}

}  // namespace
}  // namespace tolvan
