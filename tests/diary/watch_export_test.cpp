// The watch-list workbook read back from the .xlsx: name, sheet, header block, row
// texts in display order, and the framing of the data area.
#include "diary/watch_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <regex>

#include "base/datetime.h"
#include "base/files.h"
#include "base/text.h"
#include "workbook_reader.h"

namespace tolvan {
namespace {

using test::ReadSheet;
using test::Sheet;
using test::ZipEntry;

// The <border> a cell's style uses, as XML.
std::string BorderOf(const Sheet& s, const std::string& ref) {
    // Follows the links in the styles: the cell's style number picks an entry of xfs, and that
    // entry's borderId picks a border element by position. An entry without borderId gives an
    // empty string; an unknown cell or a number past the end makes at() throw, which fails the
    // test.
    std::smatch m;
    const std::string& xf = s.xfs.at(static_cast<std::size_t>(s.style.at(ref)));
    std::regex id("borderId=\"([0-9]+)\"");
    if (!std::regex_search(xf, m, id)) return {};
    std::size_t at = s.styles.find("<borders");
    // The lazy .*? ends each match at the nearest closing tag; a greedy one would take the whole
    // list as one border. The self-closed form has to be counted too, or the later borders would
    // shift to wrong positions.
    std::regex border("<border>.*?</border>|<border/>");
    std::string block = s.styles.substr(at, s.styles.find("</borders>", at) - at);
    std::vector<std::string> borders;
    for (auto it = std::sregex_iterator(block.begin(), block.end(), border);
         it != std::sregex_iterator(); ++it)
        borders.push_back((*it)[0]);
    return borders.at(std::stoul(m[1]));
}

bool Has(const std::string& xml, const std::string& part) {
    return xml.find(part) != std::string::npos;
}

// Each test gets its own temporary folder and three rows, but no workbook: the test has to write
// it before reading.
class WatchExport : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp puts the chosen name in place of the X's.
        char tmpl[] = "/tmp/tolvan-watch-XXXXXX";
        docs_ = mkdtemp(tmpl);
        today_ = EncodeDate(2024, 1, 5) + EncodeTime(14, 30, 0);
        path_ = WatchWorkbookPath(docs_, today_);
        // The rate is stored without a sign: 카카오 fell from 46000 to 45000, 1000 / 46000 = 2.17 %,
        // and holds 2.17. The minus expected in the sheet has to come from elsewhere, here the
        // price standing below prevClose.
        const struct {
            const char8_t* name;
            int32_t price, prev;
            double rate;
            int32_t buy, qty;
        } rows[] = {{u8"삼성전자", 55000, 53659, 2.5, 50000, 10},
                    {u8"카카오", 45000, 46000, 2.17, 50000, 3},
                    {u8"신규", 0, 0, 0, 0, 0}};
        for (const auto& r : rows) {
            TradeRow* row = AddTradeRow(store_, std::to_string(store_.tradeBook.size()), K(r.name));
            row->stock->price = r.price;
            row->stock->prevClose = r.prev;
            row->stock->changeRate = r.rate;
            row->buyPrice = r.buy;
            row->quantity = r.qty;
        }
        // The other rows leave these fields unset, so 카카오 is expected with blank date, volume and
        // limit cells.
        store_.tradeBook[0]->tradeDate = EncodeDate(2024, 1, 2);
        store_.tradeBook[0]->hopePrice2 = 60000;
        store_.tradeBook[0]->stock->volume = 1500;
        store_.tradeBook[0]->stock->upperLimit = 69700;
        store_.tradeBook[0]->stock->lowerLimit = 37600;
        // Display order differs from the stored one.
        store_.tradeView = {store_.tradeBook[1].get(), store_.tradeBook[0].get(),
                            store_.tradeBook[2].get()};
    }
    void TearDown() override { std::filesystem::remove_all(docs_); }
    std::string docs_;
    double today_ = 0;
    std::string path_;
    // tradeView holds plain pointers to rows that tradeBook owns, so a row must stay in the book
    // as long as the view shows it.
    TradeStore store_;
};

TEST_F(WatchExport, LayoutReadBack) {
    // The name carries the date but not the 14:30 of today_. The fixture creates only docs_, so
    // the Tolvan folder has to come from the export code.
    EXPECT_EQ(path_, docs_ + "/Tolvan/관심종목(2024-01-05).xlsx");
    ASSERT_EQ(WriteWatchWorkbook(path_, store_.tradeView, today_), WorkbookResult::Written);
    Sheet s = ReadSheet(path_);
    ASSERT_FALSE(s.xml.empty());
    EXPECT_TRUE(Has(s.workbook, "name=\"관심종목(2024-01-05)\""));
    EXPECT_TRUE(Has(s.styles, "맑은 고딕"));
    EXPECT_TRUE(Has(s.styles, "<sz val=\"9\"/>"));
    EXPECT_TRUE(Has(s.xml, "defaultRowHeight=\"20\""));

    EXPECT_EQ(s.cells["A1"], "종목");
    EXPECT_EQ(s.cells["B1"], "내주식정보");
    EXPECT_EQ(s.cells["K1"], "관련정보");
    // A merged range keeps its text in its top left cell, hence A1, B1 and K1 above. The nine
    // columns B to J and the four K to N add up to the 13 captions of row 2.
    for (const char* merge : {"A1:A2", "B1:J1", "K1:N1"})
        EXPECT_TRUE(Has(s.xml, std::string("<mergeCell ref=\"") + merge + "\"/>")) << merge;
    const char* captions[13] = {"현재가",   "희망가1",  "희망가2",   "등락률(%)", "매수단가",
                                "수량",     "평가금액", "평가률(%)", "거래일",    "거래량",
                                "전일종가", "상한가↑",  "하한가↓"};
    for (int c = 0; c < 13; ++c) {
        std::string ref = std::string(1, static_cast<char>('B' + c)) + "2";
        EXPECT_EQ(s.cells[ref], captions[c]) << ref;
    }
    // Fills and text colours of the header block.
    for (const char* fill : {"FFCCFFCC", "FFFFCC99", "FF99CCFF", "FFFFCC00", "FF00CCFF"})
        EXPECT_TRUE(Has(s.styles, std::string("rgb=\"") + fill + "\"")) << fill;
    // Like the fills, these are searched in the styles as a whole: a match shows that the colour
    // is defined, not which cell uses it.
    EXPECT_TRUE(Has(s.styles, "rgb=\"FF000080\""));
    EXPECT_TRUE(Has(s.styles, "rgb=\"FFFFFFFF\""));

    // Rows in display order: the falling stock first, with "-" before its rate.
    const std::vector<std::string> falling = {"카카오",   "45,000원", "",          "",   "-2.17",
                                              "50,000원", "3",        "135,000원", "90", "",
                                              "",         "46,000원", "",          ""};
    // The derived columns are H and I: 55,000 x 10 = 550,000 and 55,000 / 50,000 = 110 %. For the
    // falling stock they are 45,000 x 3 = 135,000 and 90 %.
    const std::vector<std::string> rising = {
        "삼성전자",  "55,000원", "",           "60,000원", "2.5",      "50,000원", "10",
        "550,000원", "110",      "2024.01.02", "1,500",    "53,659원", "69,700원", "37,600원"};
    for (int c = 0; c < 14; ++c) {
        std::string col(1, static_cast<char>('A' + c));
        EXPECT_EQ(s.cells[col + "3"], falling[static_cast<std::size_t>(c)]) << col << 3;
        EXPECT_EQ(s.cells[col + "4"], rising[static_cast<std::size_t>(c)]) << col << 4;
        // Ask with count before any [] read of row 5: on a map, [] adds the missing key and the
        // check could no longer fail.
        ASSERT_TRUE(s.cells.count(col + "5")) << "an empty cell is still framed";
    }
    EXPECT_EQ(s.cells["A5"], "신규");
    EXPECT_FALSE(s.cells.count("A6"));

    // The frame: medium around A3:N5, thin right and bottom inside.
    EXPECT_TRUE(Has(BorderOf(s, "A3"), "<left style=\"medium\">"));
    EXPECT_TRUE(Has(BorderOf(s, "A3"), "<top style=\"medium\">"));
    EXPECT_TRUE(Has(BorderOf(s, "N5"), "<right style=\"medium\">"));
    EXPECT_TRUE(Has(BorderOf(s, "N5"), "<bottom style=\"medium\">"));
    // E4 touches no outer edge. Its left line is the right border of D4 and its top line the
    // bottom border of E3, so it must not carry them itself.
    std::string inner = BorderOf(s, "E4");
    EXPECT_TRUE(Has(inner, "<right style=\"thin\">")) << inner;
    EXPECT_TRUE(Has(inner, "<bottom style=\"thin\">")) << inner;
    EXPECT_FALSE(Has(inner, "<left style")) << inner;
    EXPECT_FALSE(Has(inner, "<top style")) << inner;
    std::string header = BorderOf(s, "C2");
    EXPECT_TRUE(Has(header, "<top style=\"thin\">")) << header;
    EXPECT_FALSE(Has(header, "<left style")) << header;
}

TEST_F(WatchExport, SecondExportOfTheDayReplacesTheFirst) {
    ASSERT_EQ(WriteWatchWorkbook(path_, store_.tradeView, today_), WorkbookResult::Written);
    // Keeps only 카카오, the first row in display order. Rows left over from the longer first export
    // would show up in A4.
    store_.tradeView.resize(1);
    ASSERT_EQ(WriteWatchWorkbook(path_, store_.tradeView, today_ + 0.1), WorkbookResult::Written);
    Sheet s = ReadSheet(path_);
    EXPECT_EQ(s.cells["A3"], "카카오");
    EXPECT_FALSE(s.cells.count("A4"));
    std::vector<std::string> names;
    // The exact comparison of the listing also fails on a leftover temporary file or a second,
    // renamed copy.
    for (const auto& e : std::filesystem::directory_iterator(docs_ + "/Tolvan"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"관심종목(2024-01-05).xlsx"});
}

}  // namespace
}  // namespace tolvan
