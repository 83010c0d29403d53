#include <gtest/gtest.h>

#include "base/text.h"
#include "directory/code_directory.h"

namespace tolvan {
namespace {

// Code point of the first character of a UTF-8 text.
char32_t FirstCodePoint(const std::string& utf8) {
    auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
    };
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (b(0) < 0xF0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// First code point of each tab's consonant from tab 1 on ("나" ... "하").
const char32_t kTabStarts[] = {0xB098, 0xB2E4, 0xB77C, 0xB9C8, 0xBC14, 0xC0AC, 0xC544,
                               0xC790, 0xCC28, 0xCE74, 0xD0C0, 0xD30C, 0xD558};

int TabOfCodePoint(char32_t cp) {
    int tab = 0;
    for (char32_t start : kTabStarts)
        if (cp >= start) ++tab;
    return tab;
}

// Every syllable of the KS X 1001 set (lead bytes B0-C8, trail bytes A1-FE) lands under
// the tab of its initial consonant; this covers each boundary from both sides.
TEST(TabOfName, EveryKsX1001SyllableByItsInitialConsonant) {
    int checked = 0;
    for (int lead = 0xB0; lead <= 0xC8; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            std::string cp949{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8 = ToUtf8(cp949);
            ASSERT_FALSE(utf8.empty()) << lead << " " << trail;
            int want = TabOfCodePoint(FirstCodePoint(utf8));
            EXPECT_EQ(TabOfName(cp949), want) << utf8;
            // A name is placed by its whole text, but only the first syllable decides here.
            EXPECT_EQ(TabOfName(cp949 + K(u8"전자")), want) << utf8;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2350);
}

TEST(TabOfName, NamesAtTheBoundaries) {
    struct Case {
        const char* utf8;
        int tab;
    } cases[] = {
        // The last KS X 1001 syllable before each tab's first one, then that first one.
        {"낑", 0},
        {"나", 1},
        {"닢", 1},
        {"다", 2},
        {"띵", 2},
        {"라", 3},
        {"링", 3},
        {"마", 4},
        {"밑", 4},
        {"바", 5},
        {"삥", 5},
        {"사", 6},
        {"씽", 6},
        {"아", 7},
        {"잎", 7},
        {"자", 8},
        {"찧", 8},
        {"차", 9},
        {"칭", 9},
        {"카", 10},
        {"킹", 10},
        {"타", 11},
        {"팅", 11},
        {"파", 12},
        {"핑", 12},
        {"하", 13},
        // Double consonants under their plain ones, whole names, the ends.
        {"가", 0},
        {"까치", 0},
        {"나무", 1},
        {"따", 2},
        {"빵", 5},
        {"삼성전자", 6},
        {"쌍용", 6},
        {"찌", 8},
        {"카카오", 10},
        {"현대차", 13},
        {"힝", 13},
    };
    for (const auto& c : cases) EXPECT_EQ(TabOfName(FromUtf8(c.utf8)), c.tab) << c.utf8;
}

TEST(TabOfName, SingleByteStartsGoToTheLatinTab) {
    for (const char* name : {"NAVER", "naver", "SK하이닉스", "3S", "$x", " 삼성", ""})
        EXPECT_EQ(TabOfName(FromUtf8(name)), 14) << name;
}

TEST(TabOfName, DoubleByteCharactersBelowNaGoToTabZero) {
    // Symbols, full-width letters, lone jamo and the added syllables outside KS X 1001.
    for (const char* name : {"★", "☆스타", "ＡＢＣ", "１２３", "ㄱ", "ㅎ", "갂", "뷁"}) {
        std::string cp949 = FromUtf8(name);
        ASSERT_TRUE(IsLeadByte(static_cast<unsigned char>(cp949[0]))) << name;
        EXPECT_EQ(TabOfName(cp949), 0) << name;
    }
}

TEST(EntriesOfTab, FiltersAndSortsByNameWithoutCase) {
    std::vector<TCodeEntry> all = {
        {true, "000001", "abc"},       {false, "000002", K(u8"삼성전자")},
        {true, "000003", "ABD"},       {false, "000004", "Abb"},
        {true, "000005", K(u8"삼립")}, {false, "000006", K(u8"나무")},
    };
    auto latin = EntriesOfTab(all, 14);
    ASSERT_EQ(latin.size(), 3u);
    EXPECT_EQ(latin[0].Name, "Abb");
    EXPECT_EQ(latin[1].Name, "abc");
    EXPECT_EQ(latin[2].Name, "ABD");

    auto sa = EntriesOfTab(all, 6);
    ASSERT_EQ(sa.size(), 2u);
    EXPECT_EQ(sa[0].Code, "000005");  // 삼립 before 삼성전자
    EXPECT_TRUE(EntriesOfTab(all, 3).empty());
}

}  // namespace
}  // namespace tolvan
