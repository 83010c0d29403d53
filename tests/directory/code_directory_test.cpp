/*
 * Checks a table of stock codes, kept as lines of the form code=marker|name, from merging two
 * source files to looking codes up, and also the reading of a price from a quote page. The parsing
 * tests pass text straight in; the file tests first write code.dat or its sources into a temporary
 * home, where the tested functions then look. A line is read in two ways, into a full entry or by
 * a looser search for the market alone, and the two can disagree. Korean text passes through K
 * into a two-byte encoding and back through ToUtf8 for comparison.
 */
#include "directory/code_directory.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {
namespace {

// The first "=" ends the code and the first "|" after it ends the marker, so a later "|" stays in
// the name. Without "=" the marker is empty, which is not "0", and IsKospi is false.
TEST(ParseCodeLine, Fields) {
    struct Case {
        std::string line;
        bool isKospi;
        std::string code, name;
    } cases[] = {
        {K(u8"005930=0|삼성전자"), true, "005930", K(u8"삼성전자")},
        {"035420=1|NAVER", false, "035420", "NAVER"},
        {"035720=2|Kakao", false, "035720", "Kakao"},   // any marker but "0"
        {"035720=00|Kakao", false, "035720", "Kakao"},  // exactly "0"
        {"000660= 0|SK", true, "000660", "SK"},         // the rest is trimmed after "="
        {"000660=0 |SK", false, "000660", "SK"},        // but the marker is not
        {"005930=0|  Samsung  Elec \t", true, "005930", "Samsung  Elec"},
        {"0059301234=0|X", true, "005930", "X"},  // code cut to 6 bytes
        {"005930", false, "005930", ""},          // no "=": all code
        {"005930=0", true, "005930", ""},         // no "|": all marker
        {"005930=0|a|b", true, "005930", "a|b"},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        TCodeEntry e = ParseCodeLine(c.line);
        EXPECT_EQ(e.IsKospi, c.isKospi) << c.line;
        EXPECT_EQ(e.Code, c.code) << c.line;
        EXPECT_EQ(e.Name, c.name) << c.line;
    }
}

// 25 syllables of two bytes make 50 bytes, over the limit, and the cut at 40 falls between two
// syllables and keeps 20.
TEST(ParseCodeLine, NameCutTo40BytesNeverSplitsACharacter) {
    std::string syllables;
    for (int i = 0; i < 25; ++i) syllables += K(u8"가");
    EXPECT_EQ(ParseCodeLine("000001=0|" + syllables).Name, syllables.substr(0, 40));
    // With one byte in front the 40th byte would be half a syllable: it is dropped.
    TCodeEntry e = ParseCodeLine("000001=0|A" + syllables);
    // 1 + 19 x 2 = 39 bytes: the name ends one byte short rather than on half of the 20th
    // syllable.
    EXPECT_EQ(e.Name, "A" + syllables.substr(0, 38));
    EXPECT_EQ(ToUtf8(e.Name), "A" + std::string(ToUtf8(syllables.substr(0, 38))));
    EXPECT_EQ(ParseCodeLine("000001=0|" + std::string(45, 'x')).Name, std::string(40, 'x'));
}

class CodeFile : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper; the calling test runs on.
    void Write(const std::vector<std::string>& lines) {
        ASSERT_TRUE(WriteLines(CodeFilePath(), lines));
    }
    test::TempHome home_;
};

// The market is 0 when "0|" occurs anywhere after "=", otherwise 1, and -1 when no line has the
// code. ParseCodeLine compares the whole marker instead, so for "100000=10|" it would give IsKospi
// false where this gives 0.
TEST_F(CodeFile, MarketOfCodeMarkerRules) {
    Write({
        K(u8"005930=0|삼성전자"), "035420=1|NAVER", "A12345=0|Letters in the code",
        "100000=10|Marker ending in zero",  // "0|" occurs after "="
        "200000=1|Name with 0|bar",         // so it does here
        "300000=2|Other marker",
        "400000",                          // no "=": names no code
        "005930=1|Second line of a code",  // the first line decides
    });
    EXPECT_EQ(CodeFilePath(), home_ / "code.dat");
    struct Case {
        const char* code;
        int market;
    } cases[] = {
        {"005930", 0}, {"035420", 1},   {"a12345", 0},  {"A12345", 0},
        {"100000", 0}, {"200000", 0},   {"300000", 1},  {"400000", -1},
        {"00593", -1}, {"0059300", -1}, {"999999", -1}, {"", -1},
    };
    // Codes match whole and without regard to case: neither the shorter "00593" nor the longer
    // "0059300" finds 005930.
    for (const auto& c : cases) EXPECT_EQ(MarketOfCode(c.code), c.market) << c.code;

    // Each call reads the file anew.
    Write({"999999=0|New"});
    EXPECT_EQ(MarketOfCode("999999"), 0);
    // The second Write replaced the whole file, so an answer remembered from the first would show
    // here as 0.
    EXPECT_EQ(MarketOfCode("005930"), -1);
}

TEST_F(CodeFile, DirectoryFromTheFileInLineOrderAndDeletedAtExit) {
    Write({"035420=1|NAVER", K(u8"005930=0|삼성전자")});
    auto entries = LoadCodeDirectory();
    // Stops the test on a wrong size, before the entries are indexed. 035420 comes first because
    // loading does not sort.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Code, "035420");
    EXPECT_FALSE(entries[0].IsKospi);
    EXPECT_EQ(entries[1].Code, "005930");
    EXPECT_TRUE(entries[1].IsKospi);
    EXPECT_EQ(ToUtf8(entries[1].Name), "삼성전자");

    DeleteCodeFile();
    EXPECT_FALSE(FileExists(CodeFilePath()));
    DeleteCodeFile();  // nothing there: no harm
}

TEST_F(CodeFile, BuildSortsBothSourcesWithoutRegardToCase) {
    ASSERT_TRUE(
        WriteLines(home_ / "code1.dat", {"b00002=1|b", "A00001=0|a", K(u8"005930=0|삼성전자")}));
    ASSERT_TRUE(WriteLines(home_ / "code2.dat", {"a00003=1|c", "B00000=0|d"}));
    ASSERT_TRUE(BuildCodeFile(home_.Path()));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines(home_ / "code.dat", lines));
    // Plain byte order would put B00000 before a00003, as capitals precede small letters in ASCII.
    EXPECT_EQ(lines, (std::vector<std::string>{K(u8"005930=0|삼성전자"), "A00001=0|a", "a00003=1|c",
                                               "B00000=0|d", "b00002=1|b"}));

    // Without its folder separator too; a missing source builds nothing.
    RemoveFile(home_ / "code.dat");
    // The earlier code.dat has to go as well, or its absence at the end would prove nothing.
    RemoveFile(home_ / "code2.dat");
    std::string folder = home_.Path();
    folder.pop_back();
    EXPECT_FALSE(BuildCodeFile(folder));
    EXPECT_FALSE(FileExists(home_ / "code.dat"));
}

TEST(ParseCurrentPrice, QuotePageShapes) {
    // The list is left open after the name entry, so that each case can add its own price entry or
    // leave out the label.
    const std::string dd =
        K(u8"<dl class=\"blind\"><dt>종목 시세 정보</dt><dd>종목명 삼성전자</dd>");
    struct Case {
        std::string page;
        int price;
    } cases[] = {
        {dd + K(u8"<dd>현재가 71,500 전일대비 상승 1,400 플러스 2.00 퍼센트</dd></dl>"), 71500},
        {dd + K(u8"<dd>현재가   1,234,567</dd>"), 1234567},
        {dd + K(u8"<dd>현재가 98000"), 98000},          // no "</dd>": to the end
        {dd + K(u8"<dd>현재가 --- 전일대비</dd>"), 0},  // not a number
        {dd + K(u8"<dd>현재가</dd>"), 0},
        {K(u8"<dd>현재가 71,500</dd>"), -1},  // no "<dl"
        {dd + "<dd>71,500</dd>", -1},         // no label
        {" \r\n\t ", -1},
        {"", -1},
    };
    // 0 means the label was found but no number follows it; -1 means the list or the label is
    // missing. Commas are dropped and the number ends at the blank, so "71,500 전일대비" gives 71500.
    for (const auto& c : cases) EXPECT_EQ(ParseCurrentPrice(c.page), c.price) << ToUtf8(c.page);
}

}  // namespace
}  // namespace tolvan
