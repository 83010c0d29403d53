/*
 * Pins how the text helpers treat CP949 strings, where a Korean syllable takes two bytes and a
 * careless byte operation can split one. K turns a UTF-8 literal into CP949, and ToUtf8 turns
 * texts back so that failures stay readable. Several tests run a table through one helper; the
 * money test sends each text through both the cleaning and the parsing.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(Text, Cp949Conversion) {
    std::string k = K(u8"현재가 1,500원");
    EXPECT_EQ(k.size(), 14u);  // three syllables of two bytes, then 원
    EXPECT_EQ(ToUtf8(k), reinterpret_cast<const char*>(u8"현재가 1,500원"));
    EXPECT_EQ(FromUtf8(ToUtf8(k)), k);
    // A byte that is not CP949 is dropped, the rest kept.
    EXPECT_EQ(ToUtf8("a\xFF"
                     "b"),
              "ab");
    // Three bytes hold 현 and only the first byte of 재; the half character is dropped.
    EXPECT_EQ(ToUtf8(k.substr(0, 3)), reinterpret_cast<const char*>(u8"현"));
}

// The cut falls back to the last whole character: 가나다 is 6 bytes, so a limit of 5 or 4 keeps 가나 (4
// bytes) and a limit of 1 keeps nothing.
TEST(Text, CutBytesKeepsWholeCharacters) {
    std::string ga = K(u8"가나다");
    struct Case {
        std::string text;
        std::size_t n;
        std::string expected;
    } cases[] = {
        {ga, 6, ga}, {ga, 5, K(u8"가나")}, {ga, 4, K(u8"가나")}, {ga, 3, K(u8"가")},
        {ga, 1, ""}, {"a" + ga, 2, "a"},   {"abc", 2, "ab"},     {"", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutBytes(c.text, c.n), c.expected) << c.n;
}

TEST(Text, SplitFirst) {
    struct Case {
        const char* separators;
        std::string text;
        std::string field;
        std::string rest;
    } cases[] = {
        {"|", "a|b|c", "a", "b|c"},
        {"|", "abc", "abc", ""},
        {"|", "a| b ", "a", "b"},
        {"|", "|x", "", "x"},
        {"|", "", "", ""},
        {"=", " key =value", " key ", "value"},
        // The set is searched in its own order, not by position in the text.
        {"=|", "a|b=c", "a|b", "c"},
        {"|=", "a|b=c", "a", "b=c"},
    };
    for (const auto& c : cases) {
        // SplitFirst shortens the text it is given to the rest, so each case works on a copy.
        // Without a separator the field is the whole text and the rest is empty. The rest is
        // trimmed, the field is not.
        std::string text = c.text;
        EXPECT_EQ(SplitFirst(c.separators, text), c.field) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(Text, CleanMoneyTextAndParseWon) {
    struct Case {
        std::string text;
        std::string clean;
        int32_t won;
    } cases[] = {
        {"", "0", 0},
        {"-", "0", 0},
        {K(u8"12,000원"), "12000", 12000},
        {K(u8"1,500원"), "1500", 1500},
        {K(u8"5주"), "5", 5},
        {"12.5%", "12.5", 0},
        {"3.5", "3.5", 0},
        {K(u8"-1,500원"), "1500", 1500},  // the first minus goes with the unit
        {K(u8" 2,147,483,647 원 "), "2147483647", 2147483647},
        {"2147483648", "2147483648", 0},
        {K(u8"000,000,001,500원"), "000000001500", 1500},
        {K(u8"원원"), "", 0},
        {"abc", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanMoneyText(c.text), c.clean) << ToUtf8(c.text);
        // A text that is no whole number within 32 bits reads as 0: 12.5 has a fraction,
        // 2147483648 is one past the largest value.
        EXPECT_EQ(ParseWon(c.text), c.won) << ToUtf8(c.text);
    }
}

TEST(Text, StrictNumbers) {
    EXPECT_EQ(ParseInt32(" 12 "), 12);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseInt32("000000000012"), 12) << "leading zeros are not digits of the value";
    for (const char* bad : {"", "-", "12a", "1.0", "1 2", "99999999999", "2147483648"})
        EXPECT_FALSE(ParseInt32(bad)) << bad;

    EXPECT_DOUBLE_EQ(*ParseDecimal("0.015"), 0.015);
    EXPECT_DOUBLE_EQ(*ParseDecimal("-55704.1475"), -55704.1475);
    EXPECT_DOUBLE_EQ(*ParseDecimal("1E-6"), 1e-6);
    EXPECT_DOUBLE_EQ(*ParseDecimal(".5"), 0.5);
    EXPECT_DOUBLE_EQ(*ParseDecimal("12"), 12);
    for (const char* bad : {"", ".", "1,000", "1e", "abc", "1.2.3", "inf", "nan"})
        EXPECT_FALSE(ParseDecimal(bad)) << bad;
}

TEST(Text, Lines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    // A final break ends its line and opens no further one, so a lone break is one empty line and
    // empty text is none.
    EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\r\n"), (V{""}));
    EXPECT_EQ(SplitLines(""), V{});
}

TEST(Text, CaseFolding) {
    EXPECT_EQ(CompareTextNoCase("bPUSH", "bPush"), 0);
    // By raw bytes B (66) would come before a (97); this order needs the folding.
    EXPECT_LT(CompareTextNoCase("a", "B"), 0);
    EXPECT_NE(CompareTextNoCase(K(u8"가"), K(u8"각")), 0);
    EXPECT_EQ(LowerAscii(K(u8"AbC가")), K(u8"abc가"));
    // "갂" is 0x81 0x41: its trail byte is an "A" that must stay.
    EXPECT_EQ(LowerAscii(K(u8"A갂B")), K(u8"a갂b"));
    // Folding byte by byte would make these two equal, since the trail byte 0x41 would become
    // 0x61.
    EXPECT_NE(CompareTextNoCase(K(u8"갂"),
                                "\x81"
                                "a"),
              0);
}

}  // namespace
}  // namespace tolvan
