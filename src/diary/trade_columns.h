// The trade book grid's 21 columns as one named table, and what a row shows in them:
// cell texts (UTF-8, as the grid and the workbook take them), pictures, colours, and
// the totals of the status bar. The window only draws what these give.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "diary/trade_store.h"

namespace tolvan {

struct TradeCol {
    enum : int {
        Mark = 0,
        Name,
        Price,
        HopePrice1,
        CalcHope1,
        HopePrice2,
        CalcHope2,
        ChangeRate,
        BuyPrice,
        Quantity,
        EvalAmount,
        EvalRatio,
        TradeDate,
        Volume,
        PrevClose,
        UpperLimit,
        LowerLimit,
        Disclosure,
        News,
        Board,
        Company,
        Count
    };
};

enum class TradeCellKind {
    Mark,    // the mark box
    Text,    // the stock's name
    Number,  // a number in the column's picture, empty when 0 or less
    Date,    // "yyyy.mm.dd", empty when not set
    Button,  // the hope-price dialog
    Link,    // a page of the exchange's site
    Choice,  // a site drop-down: picture by the row's choice
};

// What a header click sorts by; None for the columns a click does not sort.
enum class TradeSortKey {
    None,
    Name,
    Price,
    HopePrice1,
    HopePrice2,
    ChangeRate,
    BuyPrice,
    EvalAmount,
    EvalRatio,
    TradeDate,
    Volume
};

struct TradeColumn {
    TradeCellKind kind = TradeCellKind::Number;
    const char* heading = "";  // group heading over the caption, UTF-8
    const char* caption = "";  // UTF-8
    int width = 0;             // pixels
    const char* picture = "";  // number format of a Number column
    const char* image = "";    // resource picture of a Mark, Button or Link column
    bool editable = false;     // typed into (the drop-downs take typed text too)
    TradeSortKey sortKey = TradeSortKey::None;
};

using TradeColumnTable = std::array<TradeColumn, TradeCol::Count>;
const TradeColumnTable& TradeColumns();
// Out of range gives an empty column.
const TradeColumn& TradeColumnAt(int col);

inline constexpr int kTradeHeaderHeight = 46;
inline constexpr int kTradeRowHeight = 25;
inline constexpr int kTradeFixedColumns = 2;  // stay in place when the grid scrolls sideways

// 0xRRGGBB.
inline constexpr uint32_t kTradeUpColour = 0xFF5B5B;
inline constexpr uint32_t kTradeDownColour = 0x20519B;
inline constexpr uint32_t kTradeHighlight = 0x92A1EC;
inline constexpr uint32_t kTradeTargetBackground = 0xFFECF9;
inline constexpr uint32_t kTradeTargetText = 0xE40EA4;
inline constexpr uint32_t kTradeWhite = 0xFFFFFF;
inline constexpr uint32_t kTradeDefaultText = 0xFFFFFFFF;  // the grid's own text colour

// The site names of the news and board drop-downs, CP949, in choice order.
const std::array<std::string, 3>& TradeSiteNames();
// The picture of a site choice; "" for one out of range.
const char* TradeSiteImage(int32_t site);

// The text of a cell, UTF-8: the site name of a drop-down, nothing for the other
// picture columns or for a number of 0 or less. The change rate carries "-" when the price is below
// the previous close.
std::string TradeCellText(const TradeRow& row, int col);
// The 21 texts of a row, after its valuation is worked out from the current quote, so
// the valuation cells show the price they are drawn with.
std::array<std::string, TradeCol::Count> FillTradeRowTexts(TradeRow& row);

// The picture a cell draws: the mark box by `marked`, the site of a drop-down, the
// column's own picture for a button or link; "" for the others.
const char* TradeCellImage(const TradeRow& row, int col, bool marked);

struct TradeCellLook {
    uint32_t text = kTradeDefaultText;
    uint32_t background = kTradeWhite;
    bool bold = false;
};
TradeCellLook TradeCellLookOf(const TradeRow& row, int col, bool selected);

// The status bar: "전체 %d개 종목", "총매수비용: %s", "총평가금액: %s" (empty when the
// valuation is not above 0). Sums are 64-bit: a book can hold more than 2^31 won.
struct TradeStatusTexts {
    std::string count, cost, valuation;  // UTF-8
};
TradeStatusTexts TradeStatus(const TradeView& view);
// Panel 0 after a poll pass: "전체 %d개 종목 (오후 hh:nn)".
std::string TradeCountAfterPoll(std::size_t rows, double now);

}  // namespace tolvan
