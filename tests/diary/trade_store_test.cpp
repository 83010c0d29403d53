/*
 * Checks the trade book from its two protected files into memory and back. Loading fills a book of
 * rows that point at shared stocks, and a view of plain pointers to the same rows in display
 * order. Adding and deleting must keep book, view and stocks consistent, because a stock lives as
 * long as some row uses its code. Saving writes the current layout, leaves unchanged files alone
 * and is refused after an unreadable load. Year indexes name rows by their position in the book,
 * so moving or deleting rows makes them stale until they are rebuilt.
 */
#include "diary/trade_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/settings.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempHome;

class TradeStoreTest : public ::testing::Test {
protected:
    void SetUp() override { LoadSettings(); }

    // The protected files of an older program folder, copied in.
    void CopyFixtures() {
        // The copy goes into a fresh home: copy_file throws if the target already exists.
        for (const char* name : {"stock.dat", "trade.dat"})
            std::filesystem::copy_file(std::string(TOLVAN_FIXTURES "/diary/") + name, home_ / name);
    }

    // Here the whole line is protected, key included, so each line is unprotected in one piece.
    std::vector<std::string> PlainLines(const std::string& path) {
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadLines(path, lines)) << path;
        for (auto& line : lines) line = Unprotect(line);
        return lines;
    }

    TempHome home_;
};

// A file replaced by a new one normally gets another inode, even when the content is equal.
// Comparing two results therefore shows whether a save rewrote the file; 0 means it could not be
// examined.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(TradeStoreTest, EveryLayoutOfOldFilesLoads) {
    CopyFixtures();
    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    ASSERT_EQ(store.tradeBook.size(), 5u);

    // The rows are listed in file order, which is not the order of their ids: loading must not
    // sort them. Fields that an old layout lacks come out as 0.
    struct Row {
        const char* id;
        const char* code;
        double date;
        int hope1, buy, qty, news, talk, hope2;
    } expected[] = {
        {"tr00003", "005930", 45000, 0, 70000, 10, 0, 0, 68000},  // tail: second target only
        {"tr00005", "005930", 45000, 0, 70000, 10, 1, 0, 68000},  // one site choice
        {"tr00004", "000660", 0, 0, 0, 0, 0, 0, 0},               // code alone
        {"tr00007", "035720", 45300, 71000, 52000, 3, 2, 1, 80000},
        {"tr00008", "000660", 45327.5, 0, 1000, 5, 2, 0, 0},  // a target of 2 reads as a site
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Row& e = expected[i];
        const TradeRow& r = *store.tradeBook[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(r.id, e.id);
        EXPECT_EQ(r.code, e.code);
        EXPECT_EQ(r.tradeDate, e.date);
        EXPECT_EQ(r.hopePrice1, e.hope1);
        EXPECT_EQ(r.buyPrice, e.buy);
        EXPECT_EQ(r.quantity, e.qty);
        EXPECT_EQ(r.newsSite, e.news);
        EXPECT_EQ(r.talkSite, e.talk);
        EXPECT_EQ(r.hopePrice2, e.hope2);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(r.stock, nullptr);
        EXPECT_EQ(r.stock->code, e.code);
        // After a load the view has the book's order and points at the very same row objects.
        EXPECT_EQ(store.tradeView[i], &r);
    }
    // Rows of one code share its stock; a code without a stock line gets one, unnamed.
    EXPECT_EQ(store.tradeBook[0]->stock, store.tradeBook[1]->stock);
    EXPECT_EQ(store.tradeBook[2]->stock, store.tradeBook[4]->stock);
    EXPECT_EQ(store.tradeBook[0]->stock->name, K(u8"삼성전자"));
    // Two stocks come from stock.dat, and the one made for the missing code is put after them.
    ASSERT_EQ(store.watchList.size(), 3u);
    EXPECT_EQ(store.watchList[2]->code, "035720");
    EXPECT_EQ(store.watchList[2]->name, "");
}

TEST_F(TradeStoreTest, RowsFindTheFirstStockOfTheirCode) {
    // A repeated stock line (a damaged file) keeps the first; rows of a code without a
    // line share the one stock made for it.
    ASSERT_TRUE(
        WriteLines(home_ / "stock.dat", {Protect("000660=First"), Protect("000660=Second")}));
    ASSERT_TRUE(WriteLines(
        home_ / "trade.dat",
        {Protect("tr00001=999999"), Protect("tr00002=000660"), Protect("tr00003=999999")}));
    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    ASSERT_EQ(store.tradeBook.size(), 3u);
    // The repeated line is not dropped: it stays in the list as a stock of its own, but no row is
    // attached to it. The third stock is the one made for 999999.
    ASSERT_EQ(store.watchList.size(), 3u);
    EXPECT_EQ(store.tradeBook[1]->stock, store.watchList[0].get());
    EXPECT_EQ(store.tradeBook[1]->stock->name, "First");
    EXPECT_EQ(store.tradeBook[0]->stock, store.tradeBook[2]->stock);
    EXPECT_EQ(store.tradeBook[0]->stock, store.watchList[2].get());
    EXPECT_EQ(store.tradeBook[0]->stock->code, "999999");
}

TEST_F(TradeStoreTest, SaveWritesCurrentLayoutProtectedAndOnlyWhenChanged) {
    CopyFixtures();
    // A damaged line (no cipher text) holds no record; the others still load.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(TradeFilePath(), bytes));
    // Adds one line that cannot be unprotected and one empty line; neither may become a row or
    // make the load fail.
    ASSERT_TRUE(WriteFileAtomic(TradeFilePath(), bytes + "abcde\r\n\r\n"));
    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    ASSERT_EQ(store.tradeBook.size(), 5u);

    ASSERT_TRUE(SaveTradeStore(store, "5"));
    EXPECT_EQ(
        PlainLines(StockFilePath()),
        (std::vector<std::string>{K(u8"005930=삼성전자"), K(u8"000660=SK하이닉스"), "035720="}));
    // Rows from shorter old layouts come out with all eight fields, so the row with a code alone
    // gets seven zeros. Whole dates have no decimals, while 45327.5 keeps its half day.
    EXPECT_EQ(PlainLines(TradeFilePath()), (std::vector<std::string>{
                                               "tr00003=005930|45000|0|70000|10|0|0|68000",
                                               "tr00005=005930|45000|0|70000|10|1|0|68000",
                                               "tr00004=000660|0|0|0|0|0|0|0",
                                               "tr00007=035720|45300|71000|52000|3|2|1|80000",
                                               "tr00008=000660|45327.5|0|1000|5|2|0|0",
                                           }));
    EXPECT_EQ(ReadSetting(setting::kRefreshPeriod), "5");

    // Reading back gives the same book; saving it again leaves both files alone.
    ino_t stockFile = Inode(StockFilePath()), tradeFile = Inode(TradeFilePath());
    TradeStore again;
    ASSERT_TRUE(LoadTradeStore(again));
    ASSERT_TRUE(SaveTradeStore(again, "5"));
    EXPECT_EQ(Inode(StockFilePath()), stockFile);
    EXPECT_EQ(Inode(TradeFilePath()), tradeFile);
}

TEST_F(TradeStoreTest, NewFilesAreOwnerOnly) {
    TradeStore store;
    // Missing files are a normal first start: the load succeeds with an empty book, unlike the
    // unreadable file in the next test.
    ASSERT_TRUE(LoadTradeStore(store));
    EXPECT_TRUE(store.tradeBook.empty());
    ASSERT_NE(AddTradeRow(store, "005930", K(u8"삼성전자")), nullptr);
    ASSERT_TRUE(SaveTradeStore(store, "1"));
    for (const auto& path : {StockFilePath(), TradeFilePath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

TEST_F(TradeStoreTest, AnUnreadableBookIsNeverSavedOverIt) {
    CopyFixtures();
    // trade.dat stands in as a FIFO: unreadable, and reading it must not block.
    std::filesystem::remove(TradeFilePath());
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(TradeFilePath().c_str(), 0600), 0);
    std::string stockBefore;
    ASSERT_TRUE(ReadFileBytes(StockFilePath(), stockBefore));
    TradeStore store;
    EXPECT_FALSE(LoadTradeStore(store));
    EXPECT_TRUE(store.unreadable);
    EXPECT_TRUE(store.tradeBook.empty());
    // Rows can still be added in memory, which is why the save itself has to refuse.
    ASSERT_NE(AddTradeRow(store, "005930", K(u8"삼성전자")), nullptr);
    EXPECT_FALSE(SaveTradeStore(store, "1"));
    std::string stockAfter;
    ASSERT_TRUE(ReadFileBytes(StockFilePath(), stockAfter));
    // stock.dat was readable, but it must stay as it was too: writing the one-row book would drop
    // the names of the other stocks.
    EXPECT_EQ(stockAfter, stockBefore);
}

TEST_F(TradeStoreTest, SameCodeRowsShareOneStockUntilTheLastIsDeleted) {
    TradeStore store;
    TradeRow* a = AddTradeRow(store, "005930", K(u8"삼성전자"));
    TradeRow* b = AddTradeRow(store, "000660", K(u8"SK하이닉스"));
    // The code already has a stock, so the row joins it and the name passed here is not used.
    TradeRow* c = AddTradeRow(store, "005930", "ignored");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ((std::vector<std::string>{a->id, b->id, c->id}),
              (std::vector<std::string>{"tr00001", "tr00002", "tr00003"}));
    EXPECT_EQ(a->stock, c->stock);
    EXPECT_EQ(a->stock->name, K(u8"삼성전자"));
    ASSERT_TRUE(SaveTradeStore(store, "1"));
    // Two stocks and three rows: a shared stock is written once.
    EXPECT_EQ(PlainLines(StockFilePath()).size(), 2u);
    EXPECT_EQ(PlainLines(TradeFilePath()).size(), 3u);

    // The grid deletes by view position; the view may be sorted differently.
    store.tradeView = {c, b, a};
    // Position 2 is row a in this view but row c in the book, so using the position on the book
    // directly would delete the wrong row.
    DeleteTradeRow(store, 2);  // a
    ASSERT_EQ(store.tradeBook.size(), 2u);
    EXPECT_EQ(store.tradeBook[0].get(), b);
    EXPECT_EQ(store.tradeBook[1].get(), c);
    // The view keeps its own order after the deletion; it is not rebuilt from the book.
    EXPECT_EQ(store.tradeView, (TradeView{c, b}));
    EXPECT_EQ(store.watchList.size(), 2u) << "the other row still holds 005930";
    ASSERT_TRUE(SaveTradeStore(store, "1"));
    EXPECT_EQ(PlainLines(StockFilePath()),
              (std::vector<std::string>{K(u8"005930=삼성전자"), K(u8"000660=SK하이닉스")}));

    DeleteTradeRow(store, 0);  // c
    // That was the last row with 005930, so its stock goes too.
    ASSERT_EQ(store.watchList.size(), 1u);
    EXPECT_EQ(store.watchList[0]->code, "000660");
    // The number comes from the rows still present, so the id of a deleted row can be given out
    // again.
    EXPECT_EQ(NextTradeRowId(store.tradeBook), "tr00003") << "the highest id left is tr00002";

    // Saving an empty book deletes both files rather than leaving empty ones.
    DeleteTradeRow(store, 0);
    EXPECT_TRUE(store.watchList.empty());
    EXPECT_TRUE(store.tradeView.empty());
    ASSERT_TRUE(SaveTradeStore(store, "1"));
    EXPECT_FALSE(FileExists(StockFilePath()));
    EXPECT_FALSE(FileExists(TradeFilePath()));
}

TEST_F(TradeStoreTest, DeleteRemovesTheSameRowFromBothListsWhenIdsRepeat) {
    // Two rows of a damaged file share an id: deleting the first must not free the
    // second and leave the first behind in the book.
    ASSERT_TRUE(WriteLines(TradeFilePath(), {Protect("tr00001=005930|0|0|100|1"),
                                             Protect("tr00001=000660|0|0|200|1")}));
    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    // Taken before the deletion. The book owns its rows through unique_ptr, so this address stays
    // valid when the book's elements move up.
    TradeRow* second = store.tradeBook[1].get();
    // The row has to be matched by address, as its id fits both rows. A search by id could take
    // different rows out of book and view and leave the view with a freed pointer.
    DeleteTradeRow(store, 0);
    ASSERT_EQ(store.tradeBook.size(), 1u);
    EXPECT_EQ(store.tradeBook[0].get(), second);
    EXPECT_EQ(store.tradeView, (TradeView{second}));
    ASSERT_EQ(store.watchList.size(), 1u);
    EXPECT_EQ(store.watchList[0]->code, "000660");
}

TEST_F(TradeStoreTest, RowIds) {
    // Makes rows with nothing but an id; they have no stock, so they serve just for numbering.
    auto book = [](std::vector<std::string> ids) {
        TradeBook b;
        for (auto& id : ids) {
            b.push_back(std::make_unique<TradeRow>());
            b.back()->id = id;
        }
        return b;
    };
    EXPECT_EQ(NextTradeRowId(book({})), "tr00001");
    EXPECT_EQ(NextTradeRowId(book({"tr00001"})), "tr00002");
    EXPECT_EQ(NextTradeRowId(book({"tr00002", "tr00007"})), "tr00008");
    // The highest number counts, not that of the last row.
    EXPECT_EQ(NextTradeRowId(book({"tr00007", "tr00002"})), "tr00008");
    // A sixth digit would be cut to an id already in use.
    EXPECT_EQ(NextTradeRowId(book({"tr99999"})), "");
    TradeStore full;
    // The book is filled directly, so the view has to be brought in line before a row is added.
    full.tradeBook = book({"tr99999"});
    CopyBookToView(full);
    // With no id free the call returns null and must leave the book untouched, as the next check
    // shows.
    EXPECT_EQ(AddTradeRow(full, "005930", "x"), nullptr);
    EXPECT_EQ(full.tradeBook.size(), 1u);
}

TEST_F(TradeStoreTest, YearIndex) {
    TradeStore store;
    for (int i = 0; i < 4; ++i) AddTradeRow(store, "005930", "x");
    // The index uses the day of the year: 5 February is 31 + 5 = 36, 1 January is 1 and 31
    // December 2023 is 365.
    SetTradeDate(*store.tradeBook[0], EncodeDate(2024, 2, 5));
    SetTradeDate(*store.tradeBook[1], EncodeDate(2024, 2, 5));
    SetTradeDate(*store.tradeBook[2], EncodeDate(2024, 1, 1));
    // The row had no date before, so just the new year is affected.
    EXPECT_EQ(SetTradeDate(*store.tradeBook[3], EncodeDate(2023, 12, 31)),
              (std::vector<int>{2023}));
    // Lines are in day order, and a day with several rows lists their positions with "|" between
    // them.
    EXPECT_EQ(TradeYearCacheLines(store.tradeBook, 2024),
              (std::vector<std::string>{"1=2", "36=0|1"}));
    EXPECT_EQ(TradeYearCacheLines(store.tradeBook, 2023), (std::vector<std::string>{"365=3"}));
    EXPECT_TRUE(TradeYearCacheLines(store.tradeBook, 2022).empty());

    ASSERT_TRUE(BuildTradeYearCache(store.tradeBook, 2024));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(home_ / "trade/2024.tr", bytes));
    EXPECT_EQ(bytes, "1=2\r\n36=0|1\r\n");
    ASSERT_TRUE(BuildTradeYearCache(store.tradeBook, 2022));
    ASSERT_TRUE(ReadFileBytes(home_ / "trade/2022.tr", bytes));
    EXPECT_EQ(bytes, "") << "a year without trades gives an empty file";

    // Deleting row 0 moves every later row up: all their years need rebuilding.
    EXPECT_EQ(DeleteTradeRow(store, 0), (std::vector<int>{2023, 2024}));
    ASSERT_TRUE(BuildTradeYearCaches(store.tradeBook, {2023, 2024}));
    auto days = ReadTradeYearCache(store.tradeBook, 2024);
    // After the move, row 1 has 1 January and row 0 has 5 February.
    EXPECT_EQ(days, (std::map<int, std::vector<std::size_t>>{{1, {1}}, {36, {0}}}));

    // A stale index naming rows past the end of the book names only those that exist.
    ASSERT_TRUE(WriteLines(TradeYearCachePath(2024), {"36=0|7", "40=9", "x=1", "1=2"}));
    days = ReadTradeYearCache(store.tradeBook, 2024);
    EXPECT_EQ(days, (std::map<int, std::vector<std::size_t>>{{1, {2}}, {36, {0}}}));

    // Moving rows in the grid: the book takes the view's order.
    std::reverse(store.tradeView.begin(), store.tradeView.end());
    // Reordering changes positions, so the years of the moved rows are returned for rebuilding,
    // just as after a deletion.
    EXPECT_EQ(CopyViewToBook(store), (std::vector<int>{2023, 2024}));
    EXPECT_EQ(store.tradeBook[0].get(), store.tradeView[0]);
}

TEST(AddUniqueToken, Cases) {
    struct Case {
        const char* slot;
        const char* token;
        const char* result;
    } cases[] = {
        {"", "3", "3"},      {"3", "4", "3|4"}, {"0|4", "4", "0|4"},
        {"1", "10", "1|10"}, {"12", "2", "12"},  // containment, not equality: positions come in
                                                 // ascending order
    };
    // An empty slot takes the token without a separator. "1" does not contain "10", so that one is
    // added.
    for (const auto& c : cases) EXPECT_EQ(AddUniqueToken(c.slot, c.token), c.result) << c.slot;
}

TEST(TradeTotals, SumsPastTheRangeOfThirtyTwoBits) {
    TradeStore store;
    TradeRow* a = AddTradeRow(store, "005930", "x");
    TradeRow* b = AddTradeRow(store, "000660", "y");
    a->stock->price = 700000;
    a->buyPrice = 650000;
    a->quantity = 5000;
    b->stock->price = 100;
    b->buyPrice = 0;  // no buy price: the row's valuation is not worked out
    b->quantity = 10;
    // The valuation is stored in the row and is not refreshed by setting prices, so it has to be
    // worked out after the values above are in place.
    UpdateRowEvaluation(*a);
    UpdateRowEvaluation(*b);
    // 700,000 x 5,000 is 3.5 billion, above the signed 32-bit limit of 2,147,483,647.
    EXPECT_EQ(a->evalAmount, 3500000000LL);
    EXPECT_DOUBLE_EQ(a->evalRatio, 70000000.0 / 650000);
    EXPECT_EQ(b->evalAmount, 0);
    // The totals multiply price by quantity themselves. Row b has a stored valuation of 0 but
    // still adds 100 x 10 = 1,000 to the sum, while its cost is 0.
    TradeTotals t = SumTradeView(store.tradeView);
    EXPECT_EQ(t.cost, 3250000000LL);
    EXPECT_EQ(t.valuation, 3500001000LL);
}

}  // namespace
}  // namespace tolvan
