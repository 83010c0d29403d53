// The trade book grid's editing and ordering rules, without the window: what a typed
// cell does to its row, and the orders of the sort choice and the header clicks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "diary/trade_columns.h"
#include "diary/trade_store.h"

namespace tolvan {

// A typed date: "." and "-" removed, then year = characters 1-4, month 5-6, day 7-8;
// a part missing or no number takes today's. None when that is no calendar date.
std::optional<double> ParseTypedDate(std::string_view text, double today);

// The position of a CP949 site name in "팍스넷", "네이버", "다음"; -1 for any other.
int SiteIndex(std::string_view text);

struct TradeCellEdit {
    bool applied = false;    // the text was taken (not empty, a column that edits)
    bool changed = false;    // the row differs from before
    bool badDate = false;    // an impossible date: reported, the row keeps its date
    std::vector<int> years;  // the year indexes a new date touches
};

// Applies the CP949 text typed into column `col` of `row`: empty text (after trimming)
// leaves the row as it is; amounts and counts read through ParseWon; a site text that
// is none of the three names keeps the row's choice. The valuation is worked out again.
TradeCellEdit ApplyTradeCellEdit(TradeRow& row, int col, std::string_view text, double today);

// Enter in the grid: 3 -> 5 -> 8 -> 9; -1 where it does not move.
int NextEditColumn(int col);

// The sort choice `CbSort`, in its item order.
enum class TradeOrder { Stored, NameAsc, NameDesc, RateAsc, RateDesc, PriceAsc, PriceDesc };
inline constexpr int kTradeOrderCount = 7;
const std::array<const char*, kTradeOrderCount>& TradeOrderCaptions();  // UTF-8

// Stored: the view in book order again; the others sort the view (stable, so equal
// values keep their order). Names compare byte by byte in CP949, Latin letters
// without regard to case.
void ApplyTradeOrder(TradeStore& store, TradeOrder order);

// Sorts the view by a key, ascending times `direction` (+1 or -1), stable.
void SortTradeView(TradeStore& store, TradeSortKey key, int direction);

// Header clicks: each sortable column keeps its direction, +1 at first and flipped by
// every click, so the first click sorts ascending and the next descending.
struct TradeHeaderSort {
    std::array<int, TradeCol::Count> direction;
    TradeHeaderSort() { direction.fill(1); }
    // False (and nothing sorted) for a column a click does not sort.
    bool Click(TradeStore& store, int col);
};

}  // namespace tolvan
