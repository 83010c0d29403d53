// The history workbook read back from the .xlsx: sheet, headings, captions, row texts.
#include "calc/history_export.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "base/datetime.h"
#include "base/files.h"
#include "base/text.h"
#include "calc/workbook.h"
#include "workbook_reader.h"

namespace tolvan {
namespace {

using test::ReadSheet;
using test::Sheet;
using test::ZipEntry;

constexpr WorkbookResult kWritten = WorkbookResult::Written;

// These are the results of the 13,550 won example, typed in so that the workbook tests do not run
// the calculation. The fixed fees stay unset, which gives the blank cells in columns O and Q.
TCalcRecord GainRecord() {
    TCalcRecord r;
    r.Name = K(u8"삼성전자");
    r.Code = "005930";
    r.HopePrice = 13550;
    r.YieldRate = 12.544097552033866;
    r.BuyPrice = 12000;
    r.Quantity = 37;
    r.BuyFeePct = 0.015;
    r.SellFeePct = 0.015;
    r.TaxPct = 0.3;
    r.Profit = 55704.1475;
    r.NetBuyAmount = 444066.6;
    r.BuyAmount = 444000;
    r.BuyFeeAmount = 66.6;
    r.NetSellAmount = 499770.7475;
    r.SellAmount = 501350;
    r.SellFeeAmount = 75.2025;
    r.TaxAmount = 1504.05;
    return r;
}

// Only the fields set here differ from the gain. The other amounts are still those of the gain, so
// the row does not add up as a calculation and serves only to show how cells are written.
TCalcRecord LossRecord() {
    TCalcRecord r = GainRecord();
    r.Name = K(u8"카카오");
    r.Code.clear();
    r.HopePrice = 11000;
    r.SellFeeWon = 1500;
    r.Profit = -35000;
    r.YieldRate = -7.88;
    return r;
}

class HistoryExport : public ::testing::Test {
protected:
    // Each test gets a documents folder of its own. Only the path of the workbook is worked out
    // here; the Tolvan folder does not exist until a write makes it.
    void SetUp() override {
        char tmpl[] = "/tmp/tolvan-export-XXXXXX";
        docs_ = mkdtemp(tmpl);
        // A time is a count of days with the time of day as its fraction, so 14:30 adds about
        // 0.604.
        today_ = EncodeDate(2024, 1, 5) + EncodeTime(14, 30, 0);
        path_ = HistoryWorkbookPath(docs_, today_);
    }
    void TearDown() override { std::filesystem::remove_all(docs_); }
    std::string docs_;
    double today_ = 0;
    std::string path_;
};

TEST_F(HistoryExport, PathIsDatedInTheTolvanFolder) {
    EXPECT_EQ(path_, docs_ + "/Tolvan/계산기록(2024-01-05).xlsx");
}

TEST_F(HistoryExport, SheetHoldsHeadingsCaptionsAndRowTexts) {
    ASSERT_FALSE(DirectoryExists(docs_ + "/Tolvan"));
    ASSERT_EQ(WriteHistoryWorkbook(path_, {GainRecord(), LossRecord()}, today_), kWritten);
    Sheet s = ReadSheet(path_);
    ASSERT_FALSE(s.xml.empty());

    // The sheet name carries the date without dashes, unlike the file name.
    EXPECT_NE(s.workbook.find("name=\"계산기록(20240105)\""), std::string::npos);
    EXPECT_NE(s.styles.find("맑은 고딕"), std::string::npos);
    EXPECT_NE(s.styles.find("<sz val=\"9\"/>"), std::string::npos);

    const std::map<std::string, std::string> headings = {
        {"A1", "종목"}, {"B1", "기대값"}, {"D1", "계산값"}, {"L1", "매수"}, {"P1", "매도"}};
    for (const auto& [ref, text] : headings) EXPECT_EQ(s.cells[ref], text) << ref;
    // With A1 standing alone, the merged groups span 2, 8, 4 and 3 columns, which makes the 18
    // columns of the captions below. A column added to a group has to move its merge and all those
    // after it.
    for (const char* merge : {"B1:C1", "D1:K1", "L1:O1", "P1:R1"})
        EXPECT_NE(s.xml.find(std::string("<mergeCell ref=\"") + merge + "\"/>"), std::string::npos)
            << merge;

    const char* captions[18] = {"종목",      "희망가",     "수익률(%)",  "수익금액",  "실매입금액",
                                "매입금액",  "매입수수료", "실매도금액", "매도금액",  "매도수수료",
                                "세금",      "단가",       "갯수",       "수수료(%)", "기본수수료",
                                "수수료(%)", "기본수수료", "세금(%)"};
    for (int c = 0; c < 18; ++c) {
        // One letter is enough for the columns A to R; this way of building the reference ends at
        // Z.
        std::string ref = std::string(1, static_cast<char>('A' + c)) + "2";
        EXPECT_EQ(s.cells[ref], captions[c]) << ref;
    }

    // Won amounts are rounded to whole won and the yield to two decimals, while the fee and tax
    // rates keep their digits (0.015%). A fixed fee of 0 is left blank.
    const char* gain[18] = {"삼성전자(005930)", "13,550원", "12.54%",    "55,704원",  "444,067원",
                            "444,000원",        "67원",     "499,771원", "501,350원", "75원",
                            "1,504원",          "12,000원", "37",        "0.015%",    "",
                            "0.015%",           "",         "0.3%"};
    for (int c = 0; c < 18; ++c) {
        std::string ref = std::string(1, static_cast<char>('A' + c)) + "3";
        EXPECT_EQ(s.cells[ref], gain[c]) << ref;
    }

    // A loss: no profit, no yield; the name alone without a code; blanks still bordered.
    EXPECT_EQ(s.cells["A4"], "카카오");
    EXPECT_EQ(s.cells["B4"], "11,000원");
    // The presence of the cell is checked before its text, because looking up a cell that is not
    // there would also give an empty text.
    ASSERT_TRUE(s.cells.count("C4"));
    EXPECT_EQ(s.cells["C4"], "");
    ASSERT_TRUE(s.cells.count("D4"));
    EXPECT_EQ(s.cells["D4"], "");
    EXPECT_EQ(s.cells["Q4"], "1,500원");
    EXPECT_FALSE(s.cells.count("A5"));
}

TEST_F(HistoryExport, SecondExportOfTheDayReplacesTheFirst) {
    ASSERT_EQ(WriteHistoryWorkbook(path_, {GainRecord(), LossRecord()}, today_), kWritten);
    // A tenth of a day later is 16:54, still the same date, so the path and the sheet name fit the
    // first export.
    ASSERT_EQ(WriteHistoryWorkbook(path_, {LossRecord()}, today_ + 0.1), kWritten);
    Sheet s = ReadSheet(path_);
    EXPECT_EQ(s.cells["A3"], "카카오");
    EXPECT_FALSE(s.cells.count("A4"));

    // Only the workbook is left in the folder: no temporary files.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(docs_ + "/Tolvan"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"계산기록(2024-01-05).xlsx"});
}

TEST_F(HistoryExport, UnwritableFolderFailsAndLeavesNothing) {
    // The "Tolvan" folder cannot be made where a file of that name stands.
    ASSERT_TRUE(WriteFileAtomic(docs_ + "/Tolvan", "x"));
    // A plain file in the folder's place makes the write fail whatever rights the test runs with.
    EXPECT_EQ(WriteHistoryWorkbook(path_, {GainRecord()}, today_), WorkbookResult::NotWritten);
    EXPECT_FALSE(FileExists(path_));
}

TEST_F(HistoryExport, EmptyHistoryStillWritesTheHeader) {
    ASSERT_EQ(WriteHistoryWorkbook(path_, {}, today_), kWritten);
    Sheet s = ReadSheet(path_);
    // R2 is the last caption, so the header is complete; records would start in row 3.
    EXPECT_EQ(s.cells["R2"], "세금(%)");
    EXPECT_FALSE(s.cells.count("A3"));
}

TEST_F(HistoryExport, WithoutTheWriterModuleNothingIsWritten) {
    // Missing, not a library, a library without the writer.
    ASSERT_TRUE(WriteFileAtomic(docs_ + "/tolvan_workbook.so", "not a module"));
    // The paths stay set after this test, so they must be reset below. Up to there only EXPECT is
    // used: a failing ASSERT would return early and leave later tests without the writer.
    SetWorkbookModulePaths(
        {docs_ + "/missing/tolvan_workbook.so", docs_ + "/tolvan_workbook.so", "libm.so.6"});
    EXPECT_EQ(WriteHistoryWorkbook(path_, {GainRecord()}, today_), WorkbookResult::NoWriter);
    // The writer is looked for before the folder is made, so a missing module leaves no trace on
    // disk.
    EXPECT_FALSE(DirectoryExists(docs_ + "/Tolvan"));

    // Found again once it is there.
    SetWorkbookModulePaths({});
    // An empty list brings back the usual places, and the failure before is not remembered.
    EXPECT_EQ(WriteHistoryWorkbook(path_, {GainRecord()}, today_), kWritten);
    EXPECT_EQ(ReadSheet(path_).cells["A3"], "삼성전자(005930)");
}

// The programs start without the writer's library: only the module links it.
TEST(WorkbookModule, ProgramsDoNotLinkTheWriterLibrary) {
    // ldd lists the libraries the loader brings in at start, including indirect ones. A module
    // opened while the program runs does not appear there.
    for (const char* program : {TOLVAN_PROGRAM, TOLVAN_CLI_PROGRAM}) {
        std::string command = std::string("ldd '") + program + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe) << program;
        std::string out;
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        EXPECT_EQ(pclose(pipe), 0) << program;
        // Shows that ldd really gave a list; with empty output the check for the missing name
        // below would pass for nothing.
        EXPECT_NE(out.find("libc.so"), std::string::npos) << out;
        EXPECT_EQ(out.find("xlsxwriter"), std::string::npos) << program << "\n" << out;
    }
}

}  // namespace
}  // namespace tolvan
