#include <gtest/gtest.h>

#include "base/text.h"
#include "directory/disclosures.h"

namespace tolvan {
namespace {

TEST(Disclosures, ListKindOfAddress) {
    struct Case {
        const char* address;
        int kind;
    } cases[] = {
        {"https://dart.example/dsac001/mainY.do", 1},
        {"http://127.0.0.1:5000/dsac001/mainK.do?currentPage=2", 2},
        {"/dsac001/mainY.do/mainK.do", 1},  // Y is looked for first
        {"/dsac001/mainX.do", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DisclosureListKind(c.address), c.kind) << c.address;
    EXPECT_EQ(DisclosureListPath(1), "/dsac001/mainY.do");
    EXPECT_EQ(DisclosureListPath(2), "/dsac001/mainK.do");
    EXPECT_EQ(DisclosureListPath(0), "");
}

TEST(Disclosures, RowTextsTodayAndEarlierDays) {
    const std::string today = "2026.12.21";
    // Today: the time alone, the date cell trimmed before it is compared.
    DisclosureRow r = RowOfCells(
        {" 14:05 ", K(u8" 삼성전자\n"), K(u8"  주요사항보고서 "), "x", "\t2026.12.21 "}, today);
    EXPECT_EQ(r.time, "14:05");
    EXPECT_EQ(r.company, K(u8"삼성전자"));
    EXPECT_EQ(r.report, K(u8"주요사항보고서"));
    // An earlier day: the time, a blank and the date.
    r = RowOfCells({"09:30", "NAVER", "report", "", " 2026.12.18"}, today);
    EXPECT_EQ(r.time, "09:30 2026.12.18");
    // A row without a fifth cell is not of today either.
    r = RowOfCells({"09:30", "NAVER"}, today);
    EXPECT_EQ(r.time, "09:30 ");
    EXPECT_EQ(r.report, "");
}

TEST(Disclosures, TextsCutAtEightyBytesWithoutSplittingACharacter) {
    std::string longName;
    for (int i = 0; i < 45; ++i) longName += K(u8"가");  // 90 bytes
    const DisclosureRow r = RowOfCells(
        {"1" + std::string(100, '0'), "A" + longName, longName, "", "2026.12.21"}, "2026.12.21");
    EXPECT_EQ(r.time.size(), 80u);
    EXPECT_EQ(r.company, "A" + longName.substr(0, 78));  // 79 would split a character
    EXPECT_EQ(r.report.size(), 80u);
    EXPECT_EQ(ParseNewLine(NewLine(r)).company, r.company);
}

TEST(Disclosures, LinesBackIntoTexts) {
    DisclosureRow r = ParseNewLine("10:00 2026.12.18|  LG  |  report | more");
    EXPECT_EQ(r.time, "10:00 2026.12.18");
    EXPECT_EQ(r.company, "LG  ");  // only the rest is trimmed after each cut
    EXPECT_EQ(r.report, "report | more");
    r = ParseNewLine("only");
    EXPECT_EQ(r.time, "only");
    EXPECT_EQ(r.company, "");
}

TEST(Disclosures, MatchingExactNamesOncePerCompanyForTheRun) {
    const std::string samsung = K(u8"삼성전자");
    const std::vector<std::string> watched{samsung, "NAVER", K(u8"카카오")};
    const std::vector<std::string> lines{
        "15:10|" + samsung + "|first",
        "15:00|" + samsung + "|second",                 // same company: not again
        "14:00|" + samsung + " |blank",                 // trimmed when read: same company
        "13:00|" + samsung + K(u8"우") + "|preferred",  // a suffix: another company
        "12:00|naver|lower case",                       // not the watched name's bytes
        "11:00|" + K(u8"카카오 ") + "x|blank inside",
        "10:00 2026.12.18|NAVER|older",
    };
    std::vector<std::string> alerted;
    auto got = MatchDisclosures(lines, watched, "http://h/dsac001/mainK.do", alerted);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].row.report, "first");
    EXPECT_EQ(got[0].kind, 2);
    EXPECT_EQ(got[1].row.company, "NAVER");
    EXPECT_EQ(got[1].row.time, "10:00 2026.12.18");
    EXPECT_EQ(alerted, (std::vector<std::string>{samsung, "NAVER"}));

    // A later poll, of the other list too: nothing again. The run's list ignores case.
    std::vector<std::string> watchedLower{"naver"};
    EXPECT_TRUE(MatchDisclosures(lines, watched, "/dsac001/mainY.do", alerted).empty());
    EXPECT_TRUE(MatchDisclosures({"1|naver|x"}, watchedLower, "/mainY.do", alerted).empty());
}

TEST(Disclosures, RunListFoldsOnlyOneByteLetters) {
    // Two different two-byte characters whose trail bytes differ as 'A' and 'a' do.
    const std::string upperTrail = "\x81\x41", lowerTrail = "\x81\x61";
    std::vector<std::string> alerted{upperTrail};
    auto got = MatchDisclosures({"1|" + lowerTrail + "|r"}, {lowerTrail}, "/mainY.do", alerted);
    EXPECT_EQ(got.size(), 1u);
}

TEST(Disclosures, PopupLines) {
    DisclosureRow r{"09:30 2026.12.18", "NAVER", K(u8"기업설명회")};
    EXPECT_EQ(AnnouncementLines(r),
              (std::vector<std::string>{K(u8"최근 공시 알림 - NAVER"),
                                        K(u8"NAVER '기업설명회' 09:30 2026.12.18")}));
}

}  // namespace
}  // namespace tolvan
