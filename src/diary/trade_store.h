// The watch list and the trade book: records, the three lists, "stock.dat" and
// "trade.dat" (each line protected), row ids and the yearly day index in "trade/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// One per stock code, with the last quote read for it.
struct WatchStock {
    std::string code;       // at most 10 bytes
    std::string name;       // at most 50 bytes, CP949
    double changeRate = 0;  // magnitude, percent
    int32_t price = 0;
    int32_t volume = 0;
    int32_t prevClose = 0;
    int32_t upperLimit = 0;
    int32_t lowerLimit = 0;
};

struct TradeRow {
    std::string id;               // "tr" and five digits
    std::string code;             // at most 6 bytes
    WatchStock* stock = nullptr;  // the watch-list entry of `code`, never null after load/add
    double tradeDate = 0;         // whole days; 0 = not set
    double evalRatio = 0;         // worked out by the grid
    int32_t hopePrice1 = 0;       // 0 = none
    int32_t buyPrice = 0;
    int32_t quantity = 0;
    int64_t evalAmount = 0;  // price x quantity, worked out by the grid
    int32_t newsSite = 0;    // 0 팍스넷, 1 네이버, 2 다음
    int32_t talkSite = 0;
    int32_t hopePrice2 = 0;  // 0 = none
};

using WatchList = std::vector<std::unique_ptr<WatchStock>>;  // owns the stocks
using TradeBook = std::vector<std::unique_ptr<TradeRow>>;    // owns the rows, stored order
using TradeView = std::vector<TradeRow*>;                    // the same rows, display order

// A number no store of the run had before: every change of a book's rows takes a new
// one, so an answer asked for under one generation is known to be stale.
uint64_t NewBookGeneration();

// A file whose lines did not all read at load: those lines are not in the book, so the
// file as it was is kept beside it before the first save over it.
struct UnreadTradeFile {
    std::string path;
    std::size_t lines = 0;  // lines that could not be read
    std::string keptAs;     // the kept copy, once saved over; "" before
    bool told = false;      // the user was told about the kept copy
};

// The lists the main window's program state owns for the whole run. Rows point into
// `watchList`, so the store moves but never copies.
struct TradeStore {
    WatchList watchList;
    TradeBook tradeBook;
    TradeView tradeView;
    // A file exists but could not be read: the lists stay empty and are never saved over
    // it, which would lose the whole book.
    bool unreadable = false;
    // Files of the load with lines left out (stock.dat, trade.dat).
    std::vector<UnreadTradeFile> unread;
    // Changed by every add, delete and reorder of the rows (and new for a loaded store).
    uint64_t generation = NewBookGeneration();

    TradeStore() = default;
    TradeStore(TradeStore&&) = default;
    TradeStore& operator=(TradeStore&&) = default;
    TradeStore(const TradeStore&) = delete;
    TradeStore& operator=(const TradeStore&) = delete;
};

std::string StockFilePath();               // ProgramFolder() + "stock.dat"
std::string TradeFilePath();               // ProgramFolder() + "trade.dat"
std::string TradeYearCachePath(int year);  // ProgramFolder() + "trade/<year>.tr"

// Plain (unprotected) lines of the two files.
std::string StockLine(const WatchStock& stock);
WatchStock ParseStockLine(const std::string& plain);
std::string TradeLine(const TradeRow& row);
// `stock` is left null; every layout of old files reads.
TradeRow ParseTradeLine(const std::string& plain);

// Replaces `store` with the files' contents (missing files give empty lists) and copies
// the book into the view. A row whose code has no "stock.dat" line gets a new stock with
// an empty name. False when a file exists but cannot be read; the lists are then empty
// and must not be saved over the files.
bool LoadTradeStore(TradeStore& store);

// Writes both files (an empty list deletes its file; an unchanged file is not rewritten;
// new files are owner-only), then "RefreshPeriod" of "Environment" as typed. False when
// any of them could not be written, and without writing anything for a store whose files
// could not be read. A file with lines that did not read at load is first kept as
// "<file>.unread-yyyymmdd-hhnnss" (owner-only); when that fails the file is not written.
bool SaveTradeStore(TradeStore& store, std::string_view refreshPeriodText);

// Once: the notice (CP949) naming the copies kept since the last call, or "" when none.
std::string TakeKeptUnreadNotice(TradeStore& store);

WatchStock* FindWatchStock(const WatchList& list, std::string_view code);

// NextEntryId with "tr" over the book; empty when the ids are used up (past tr99999 the
// seven-byte field would cut the number and repeat an id).
std::string NextTradeRowId(const TradeBook& book);

// Appends a row for (code, name) to the book and the view, reusing the code's stock or
// appending a new one. The code is cut to the six bytes a row holds. Null when no id is
// left.
TradeRow* AddTradeRow(TradeStore& store, std::string_view code, std::string_view name);

// Removes the row at `viewIndex` of the view from both lists, and its stock when no
// other row has the code. Returns the years whose index this change touches (the row's
// own and those of every row whose book position moved up).
std::vector<int> DeleteTradeRow(TradeStore& store, std::size_t viewIndex);

// Sets a row's trade date; returns the years whose index it touches (old and new).
std::vector<int> SetTradeDate(TradeRow& row, double tradeDate);

// "정렬안함": the view in book order again.
void CopyBookToView(TradeStore& store);
// After a move in the grid: the book takes the view's order. Returns the years of the
// rows whose book position changed.
std::vector<int> CopyViewToBook(TradeStore& store);

// The year of a set trade date; 0 when not set.
int TradeYear(double tradeDate);

// "day=p|q" lines of a year, days ascending.
std::vector<std::string> TradeYearCacheLines(const TradeBook& book, int year);
// Writes the year's file from the book (creating "trade/" when missing).
bool BuildTradeYearCache(const TradeBook& book, int year);
// Builds each of the years (0 skipped); false when any write failed.
bool BuildTradeYearCaches(const TradeBook& book, const std::vector<int>& years);
// Builds the year's file only when it does not exist yet.
bool EnsureTradeYearCache(const TradeBook& book, int year);
// The year's file as day -> book positions; positions beyond the book are left out.
std::map<int, std::vector<std::size_t>> ReadTradeYearCache(const TradeBook& book, int year);

// An empty slot becomes the token; else "|" and the token are appended unless the token
// already occurs in the slot text.
std::string AddUniqueToken(const std::string& slot, std::string_view token);

// Row valuation as the grid works it out: only when buyPrice and price are positive.
void UpdateRowEvaluation(TradeRow& row);

struct TradeTotals {
    int64_t cost = 0;       // sum of buyPrice x quantity
    int64_t valuation = 0;  // sum of price x quantity
};
TradeTotals SumTradeView(const TradeView& view);

}  // namespace tolvan
