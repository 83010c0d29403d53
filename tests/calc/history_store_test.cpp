#include "calc/history_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {

// Failures show the record as its history line.
void PrintTo(const TCalcRecord& r, std::ostream* os) {
    *os << ToUtf8(CalcHistoryLine(r));
}

namespace {

// Computed amounts are stored with 15 significant digits, so a list read back equals the
// list in memory as the file writes it, not bit for bit.
std::vector<std::string> AsLines(const CalcHistory& history) {
    std::vector<std::string> lines;
    for (const auto& r : history) lines.push_back(CalcHistoryLine(r));
    return lines;
}

class HistoryStore : public ::testing::Test {
protected:
    void SetUp() override { SetAppClock(&clock_); }
    void TearDown() override { SetAppClock(nullptr); }

    std::vector<std::string> FileLines() {
        std::vector<std::string> lines;
        ReadLines(CalcHistoryPath(), lines);
        return lines;
    }
    void WriteFile(const std::vector<std::string>& lines) {
        ASSERT_TRUE(WriteLines(CalcHistoryPath(), lines));
    }

    static TCalcRecord Computed(int32_t hope) {
        TCalcRecord r;
        r.BuyPrice = 12000;
        r.Quantity = 37;
        r.BuyFeePct = 0.015;
        r.SellFeePct = 0.015;
        r.TaxPct = 0.3;
        r.HopePrice = hope;
        ComputeYield(r);
        return r;
    }

    test::TempHome home_;
    SettableClock clock_{45000.5};  // 2023-03-15 12:00
};

const char* kKeyOfExample =
    "||13550|12.5440975520339|12000|37|0.015|0|0.015|0|0.3|55704.1475|444066.6|444000|66.6|"
    "499770.7475|501350|75.2025|1504.05";

TEST_F(HistoryStore, AppendWritesThePanelLineOnceAndKeepsTheListInStep) {
    CalcHistory history;
    EXPECT_EQ(CalcHistoryPath(), home_ / "mervok.dat");
    EXPECT_TRUE(LoadCalcHistory().empty());  // no file yet

    TCalcRecord r = Computed(13550);
    EXPECT_EQ(CalcKeyText(r), kKeyOfExample);
    ASSERT_TRUE(AppendCalcHistory(history, r));
    clock_.Advance(1);
    EXPECT_FALSE(AppendCalcHistory(history, r));  // the same inputs again

    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].CalcTime, 45000.5);
    EXPECT_EQ(FileLines(), std::vector<std::string>{std::string(kKeyOfExample) + "|45000.5|0"});

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(CalcHistoryPath(), bytes));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // A different calculation is stored after it.
    ASSERT_TRUE(AppendCalcHistory(history, Computed(14000)));
    EXPECT_EQ(FileLines().size(), 2u);
    EXPECT_EQ(history.size(), 2u);
    EXPECT_EQ(AsLines(LoadCalcHistory()), AsLines(history));
}

TEST_F(HistoryStore, DuplicateIsStillFoundAfterTheHistoryWindowSaved) {
    CalcHistory history;
    ASSERT_TRUE(AppendCalcHistory(history, Computed(13550)));
    clock_.Advance(1);
    ASSERT_TRUE(AppendCalcHistory(history, Computed(14000)));

    // A save with a change (a named row added) writes every line in the window's form.
    CalcHistory rows = history;
    rows.push_back(Computed(15000));
    rows.back().Name = "added";
    rows.back().CalcTime = 45003;
    ASSERT_TRUE(SaveCalcHistory(history, rows));
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(kKeyOfExample) + "|45000.5");  // 20 fields, no "|0"

    clock_.Advance(1);
    EXPECT_FALSE(AppendCalcHistory(history, Computed(13550)));
    EXPECT_FALSE(AppendCalcHistory(history, Computed(14000)));
    EXPECT_EQ(FileLines().size(), 3u);
    EXPECT_EQ(history.size(), 3u);
}

TEST_F(HistoryStore, SaveSortsByTimeAndReplacesList) {
    CalcHistory history = {Computed(1)};
    TCalcRecord late = Computed(13550), early = Computed(14000), same = Computed(15000);
    late.CalcTime = 45002;
    early.CalcTime = 45001;
    same.CalcTime = 45002;
    late.Code = "005930";
    late.Name = K(u8"삼성전자");
    ASSERT_TRUE(SaveCalcHistory(history, {late, early, same}));

    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].HopePrice, 14000);
    EXPECT_EQ(history[1].HopePrice, 13550);  // equal times keep their order
    EXPECT_EQ(history[2].HopePrice, 15000);
    EXPECT_EQ(FileLines()[1], "005930|" + K(u8"삼성전자") + CalcKeyText(late).substr(1) + "|45002");
    EXPECT_EQ(AsLines(LoadCalcHistory()), AsLines(history));

    // A file that cannot be written leaves the list as the file still has it.
    const CalcHistory before = history;
    ASSERT_TRUE(RemoveFile(CalcHistoryPath()));
    std::filesystem::create_directory(CalcHistoryPath());
    EXPECT_FALSE(SaveCalcHistory(history, {early}));
    EXPECT_EQ(history, before);
}

TEST_F(HistoryStore, BothKindsOfLinesLoad) {
    WriteFile({
        std::string(kKeyOfExample) + "|45000.5|0",
        "005930|" + K(u8"삼성전자") +
            "|70000|5.5|66000|10|0.015|0|0.015|0|0.23|3630|660099|660000|99|663729|700000|105|"
            "1610|45001.25",
    });
    CalcHistory h = LoadCalcHistory();
    ASSERT_EQ(h.size(), 2u);

    TCalcRecord expected = Computed(13550);
    expected.CalcTime = 45000.5;  // the trailing "0" field is not read
    EXPECT_EQ(CalcHistoryLine(h[0]), CalcHistoryLine(expected));

    EXPECT_EQ(h[1].Code, "005930");
    EXPECT_EQ(ToUtf8(h[1].Name), "삼성전자");
    EXPECT_EQ(h[1].HopePrice, 70000);
    EXPECT_EQ(h[1].YieldRate, 5.5);
    EXPECT_EQ(h[1].Quantity, 10);
    EXPECT_EQ(h[1].TaxPct, 0.23);
    EXPECT_EQ(h[1].TaxAmount, 1610);
    EXPECT_EQ(h[1].CalcTime, 45001.25);
}

TEST_F(HistoryStore, FifteenDigitsWrittenAndReadBack) {
    TCalcRecord r = Computed(13550);
    ASSERT_EQ(r.YieldRate, 12.544097552033866);
    r.CalcTime = 45000.12345678912345;
    std::string line = CalcHistoryLine(r);
    EXPECT_NE(line.find("|12.5440975520339|"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 17), "|45000.1234567891");

    TCalcRecord back = ParseCalcHistoryLine(line);
    EXPECT_EQ(back.YieldRate, 12.5440975520339);
    EXPECT_NE(back.YieldRate, r.YieldRate);
    EXPECT_EQ(CalcHistoryLine(back), line);  // stable from the first write on

    // Below 0.00001 and past 15 integer digits the exponent form is used and read.
    r.BuyFeeAmount = 0.000001;
    r.SellAmount = 1.5e20;
    back = ParseCalcHistoryLine(CalcHistoryLine(r));
    EXPECT_EQ(back.BuyFeeAmount, 0.000001);
    EXPECT_EQ(back.SellAmount, 1.5e20);
}

TEST_F(HistoryStore, ReaderRules) {
    struct Case {
        const char* line;
        TCalcRecord want;
    };
    auto rec = [](auto fill) {
        TCalcRecord r;
        fill(r);
        return r;
    };
    const Case cases[] = {
        // HopePrice that is not an integer reads as -1.
        {"||13550.5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17", rec([](TCalcRecord& r) {
             r.HopePrice = -1, r.YieldRate = 1, r.BuyPrice = 2, r.Quantity = 3, r.BuyFeePct = 4;
             r.BuyFeeWon = 5, r.SellFeePct = 6, r.SellFeeWon = 7, r.TaxPct = 8, r.Profit = 9;
             r.NetBuyAmount = 10, r.BuyAmount = 11, r.BuyFeeAmount = 12, r.NetSellAmount = 13;
             r.SellAmount = 14, r.SellFeeAmount = 15, r.TaxAmount = 16, r.CalcTime = 17;
         })},
        // Missing and non-numeric other fields read as 0; fields past the 20th are ignored.
        {"A|B|100|x|2.5|3", rec([](TCalcRecord& r) {
             r.Code = "A", r.Name = "B", r.HopePrice = 100, r.BuyPrice = 0, r.Quantity = 3;
         })},
        {"||1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21", rec([](TCalcRecord& r) {
             r.HopePrice = 1, r.YieldRate = 2, r.BuyPrice = 3, r.Quantity = 4, r.BuyFeePct = 5;
             r.BuyFeeWon = 6, r.SellFeePct = 7, r.SellFeeWon = 8, r.TaxPct = 9, r.Profit = 10;
             r.NetBuyAmount = 11, r.BuyAmount = 12, r.BuyFeeAmount = 13, r.NetSellAmount = 14;
             r.SellAmount = 15, r.SellFeeAmount = 16, r.TaxAmount = 17, r.CalcTime = 18;
         })},
        // The rest is trimmed after each cut: blanks before a name go, blanks inside stay.
        {"X1|   Name with blanks |  7 |",
         rec([](TCalcRecord& r) { r.Code = "X1", r.Name = "Name with blanks ", r.HopePrice = 7; })},
        // Code and name are cut to 10 and 80 bytes.
        {"ABCDEFGHIJKL|"
         "0123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789XYZ|1",
         rec([](TCalcRecord& r) {
             r.Code = "ABCDEFGHIJ";
             r.Name =
                 "01234567890123456789012345678901234567890123456789012345678901234567890123"
                 "456789";
             r.HopePrice = 1;
         })},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCalcHistoryLine(c.line), c.want) << c.line;

    // An empty line holds no record.
    WriteFile({"||1", "", "  ", "||2"});
    CalcHistory h = LoadCalcHistory();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].HopePrice, 2);
}

TEST_F(HistoryStore, CodeAndNameCannotBreakTheLine) {
    TCalcRecord r = Computed(13550);
    r.Code = "00|59\r30";
    r.Name = "a|b\nc";
    TCalcRecord back = ParseCalcHistoryLine(CalcHistoryLine(r));
    EXPECT_EQ(back.Code, "00 59 30");
    EXPECT_EQ(back.Name, "a b c");
    EXPECT_EQ(back.HopePrice, 13550);
    EXPECT_EQ(back.TaxAmount, r.TaxAmount);
}

TEST_F(HistoryStore, AppendKeepsLinesItDoesNotUnderstand) {
    WriteFile({"garbage", std::string(kKeyOfExample) + "|1|0"});
    CalcHistory history;
    EXPECT_FALSE(AppendCalcHistory(history, Computed(13550)));
    ASSERT_TRUE(AppendCalcHistory(history, Computed(13600)));
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "garbage");
}

// An append that cannot be written says so and leaves list and file as they were. The
// targets fail for root too: a folder in the file's place, a FIFO, a path under a file.
TEST_F(HistoryStore, AppendThatCannotBeWrittenReportsFailure) {
    CalcHistory history;
    ASSERT_TRUE(EnsureDirectory(CalcHistoryPath()));
    EXPECT_EQ(AppendToCalcHistory(history, Computed(13550)), HistoryAppend::NotWritten);
    EXPECT_TRUE(history.empty());
    EXPECT_FALSE(SaveCalcHistory(history, {Computed(13550)}));
    EXPECT_TRUE(history.empty());
    std::filesystem::remove(CalcHistoryPath());

    ASSERT_EQ(::mkfifo(CalcHistoryPath().c_str(), 0600), 0);
    EXPECT_TRUE(LoadCalcHistory().empty()) << "a FIFO reads as an unreadable file, at once";
    EXPECT_EQ(AppendToCalcHistory(history, Computed(13550)), HistoryAppend::NotWritten);
    EXPECT_TRUE(history.empty());
    std::filesystem::remove(CalcHistoryPath());

    // A program folder that is a file: nothing under it can be written.
    ASSERT_TRUE(WriteFileAtomic(home_ / "plain", "x"));
    SetProgramFolder(home_ / "plain", home_.Path(), FolderSetup::ReadOnly);
    EXPECT_EQ(AppendToCalcHistory(history, Computed(13550)), HistoryAppend::NotWritten);
    EXPECT_TRUE(history.empty());
    SetProgramFolder(home_.Path(), home_.Path());

    // A repeat is no failure: the caller warns only when the line was not written.
    ASSERT_EQ(AppendToCalcHistory(history, Computed(13550)), HistoryAppend::Appended);
    EXPECT_EQ(AppendToCalcHistory(history, Computed(13550)), HistoryAppend::AlreadyStored);
    EXPECT_EQ(history.size(), 1u);
}

// Saving the records the file holds (a confirm without a change) leaves it byte for
// byte: lines the reader mended, blank lines and the file's order all stay.
TEST_F(HistoryStore, SaveWithoutChangeLeavesTheFile) {
    const std::string mended = "005930|name|7.5|1|2";  // too few fields, text for numbers
    const std::string later = std::string(kKeyOfExample) + "|45001|0";
    const std::string earlier = std::string(kKeyOfExample) + "|44000|0";
    WriteFile({later, "", mended, earlier});
    std::string before;
    ASSERT_TRUE(ReadFileBytes(CalcHistoryPath(), before));
    CalcHistory history = LoadCalcHistory();
    CalcHistory rows = history;
    std::reverse(rows.begin(), rows.end());  // the window hands its own order back
    ASSERT_TRUE(SaveCalcHistory(history, rows));
    std::string after;
    ASSERT_TRUE(ReadFileBytes(CalcHistoryPath(), after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].CalcTime, 0) << "the list is still sorted as a save sorts it";

    // One change and the whole file is written as the save writes it.
    rows[0].Name = "other";
    ASSERT_TRUE(SaveCalcHistory(history, rows));
    EXPECT_EQ(FileLines().size(), 3u);
}

}  // namespace
}  // namespace tolvan
