/*
 * Describes the trade book grid in one constant table and works out what a row shows in each
 * column. The table gives a column's kind and number picture; TradeCellText and TradeCellImage
 * choose by kind, while NumberOf and TradeCellLookOf choose by column number. Rows without a quote
 * go through StockOf, so the code after it needs no null test. FillTradeRowTexts has to refresh
 * the row's valuation before the texts are made, because the valuation cells are read from the
 * row.
 */
#include "diary/trade_columns.h"

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"

namespace tolvan {

namespace {

using K_ = TradeCellKind;
using S = TradeSortKey;

constexpr const char* kMine = "내주식정보";
constexpr const char* kRelated = "관련정보";
constexpr const char* kAnalysis = "분석";
constexpr const char* kWon = "#,##0원";
// Names for Col's editable argument, so the table rows do not show bare true and false.
constexpr bool kEdit = true, kFixed = false;

// Being constexpr, it lets the whole table be built at compile time, with each row naming every
// field in a fixed order.
constexpr TradeColumn Col(TradeCellKind kind, const char* heading, const char* caption, int width,
                          const char* picture, const char* image, bool editable, S key) {
    TradeColumn c;
    c.kind = kind;
    c.heading = heading;
    c.caption = caption;
    c.width = width;
    c.picture = picture;
    c.image = image;
    c.editable = editable;
    c.sortKey = key;
    return c;
}

// The position of a row is its TradeCol number, so the table and the enum must change together.
// One row too many does not compile, but a row left out does: the later columns move up one place
// and a default Number column fills the end.
constexpr TradeColumnTable kColumns = {
    Col(K_::Mark, "", "", 29, "", "IMAGE_CHECK", kFixed, S::None),
    Col(K_::Text, "", "종목", 112, "", "", kFixed, S::Name),
    Col(K_::Number, kMine, "현재가", 75, kWon, "", kFixed, S::Price),
    Col(K_::Number, kMine, "희망가1", 75, kWon, "", kEdit, S::HopePrice1),
    Col(K_::Button, kMine, "", 29, "", "IMAGE_CALCULATOR", kFixed, S::None),
    Col(K_::Number, kMine, "희망가2", 75, kWon, "", kEdit, S::HopePrice2),
    Col(K_::Button, kMine, "", 29, "", "IMAGE_CALCULATOR", kFixed, S::None),
    Col(K_::Number, kMine, "등락률(%)", 54, "#,##0.##", "", kFixed, S::ChangeRate),
    Col(K_::Number, kMine, "매수단가", 75, kWon, "", kEdit, S::BuyPrice),
    Col(K_::Number, kMine, "수량", 40, "#,##0", "", kEdit, S::None),
    Col(K_::Number, kMine, "평가금액", 75, kWon, "", kFixed, S::EvalAmount),
    Col(K_::Number, kMine, "평가률(%)", 54, "#,##0.##", "", kFixed, S::EvalRatio),
    Col(K_::Date, kMine, "거래일", 66, "yyyy.mm.dd", "", kEdit, S::TradeDate),
    Col(K_::Number, kRelated, "거래량", 75, "#,##0", "", kFixed, S::Volume),
    Col(K_::Number, kRelated, "전일종가", 75, kWon, "", kFixed, S::None),
    Col(K_::Number, kRelated, "상한가↑", 75, kWon, "", kFixed, S::None),
    Col(K_::Number, kRelated, "하한가↓", 75, kWon, "", kFixed, S::None),
    Col(K_::Link, kAnalysis, "공시", 45, "", "IMAGE_DART", kFixed, S::None),
    Col(K_::Choice, kAnalysis, "뉴스", 45, "", "", kEdit, S::None),
    Col(K_::Choice, kAnalysis, "토론", 45, "", "", kEdit, S::None),
    Col(K_::Link, kAnalysis, "회사", 45, "", "IMAGE_OFFICE", kFixed, S::None),
};

// Gives a shared default WatchStock when the row has no stock. It is static, so the returned
// reference stays valid after the call.
const WatchStock& StockOf(const TradeRow& row) {
    static const WatchStock kNone;
    return row.stock ? *row.stock : kNone;
}

// The number a Number column shows.
double NumberOf(const TradeRow& row, int col) {
    const WatchStock& s = StockOf(row);
    switch (col) {
        case TradeCol::Price:
            return s.price;
        case TradeCol::HopePrice1:
            return row.hopePrice1;
        case TradeCol::HopePrice2:
            return row.hopePrice2;
        case TradeCol::ChangeRate:
            return s.changeRate;
        case TradeCol::BuyPrice:
            return row.buyPrice;
        case TradeCol::Quantity:
            return row.quantity;
        case TradeCol::EvalAmount:
            return static_cast<double>(row.evalAmount);
        case TradeCol::EvalRatio:
            return row.evalRatio;
        case TradeCol::Volume:
            return s.volume;
        case TradeCol::PrevClose:
            return s.prevClose;
        case TradeCol::UpperLimit:
            return s.upperLimit;
        case TradeCol::LowerLimit:
            return s.lowerLimit;
        // Columns without a number give 0, which TradeCellText shows as an empty cell.
        default:
            return 0;
    }
}

// Strictly below the previous close; an equal price does not count as falling.
bool Falling(const WatchStock& s) {
    return s.price < s.prevClose;
}

}  // namespace

const TradeColumnTable& TradeColumns() {
    return kColumns;
}

const TradeColumn& TradeColumnAt(int col) {
    static const TradeColumn kEmpty = Col(K_::Text, "", "", 0, "", "", kFixed, S::None);
    // The range test comes before the cast, since a negative col would turn into a huge index.
    return col >= 0 && col < TradeCol::Count ? kColumns[static_cast<std::size_t>(col)] : kEmpty;
}

const std::array<std::string, 3>& TradeSiteNames() {
    // Built once, on the first call, and shared from then on. The order must match kImages in
    // TradeSiteImage, because the same site number picks from both.
    static const std::array<std::string, 3> kNames = {K(u8"팍스넷"), K(u8"네이버"), K(u8"다음")};
    return kNames;
}

const char* TradeSiteImage(int32_t site) {
    static const char* const kImages[] = {"IMAGE_PAXNET", "IMAGE_NAVER", "IMAGE_DAUM"};
    return site >= 0 && site < 3 ? kImages[site] : "";
}

std::string TradeCellText(const TradeRow& row, int col) {
    const TradeColumn& c = TradeColumnAt(col);
    switch (c.kind) {
        case K_::Text:
            return ToUtf8(StockOf(row).name);
        case K_::Date:
            // Dates below 1 stand for "not set" and give an empty cell.
            return row.tradeDate >= 1 ? FormatDateTime(c.picture, row.tradeDate) : std::string();
        case K_::Choice: {
            // News and Board are the two Choice columns in the table, so anything but News takes
            // the row's talkSite. A site outside 0 to 2 shows no text.
            int32_t site = col == TradeCol::News ? row.newsSite : row.talkSite;
            return site >= 0 && site < 3 ? ToUtf8(TradeSiteNames()[static_cast<std::size_t>(site)])
                                         : std::string();
        }
        case K_::Number: {
            double v = NumberOf(row, col);
            // This also drops negative change rates, so a fall has to arrive as a positive rate
            // and gets its sign below. With price 9475, previous close 10000 and rate 5.25, the
            // text "5.25" becomes "-5.25".
            if (v <= 0) return {};
            std::string text = FormatNumber(v, c.picture);
            if (col == TradeCol::ChangeRate && Falling(StockOf(row))) text.insert(0, "-");
            return text;
        }
        default:
            return {};
    }
}

// Changes the row: the valuation is stored in it first, and TradeCellText then reads it from
// there. Filling the texts first would show the valuation of an earlier quote.
std::array<std::string, TradeCol::Count> FillTradeRowTexts(TradeRow& row) {
    UpdateRowEvaluation(row);
    std::array<std::string, TradeCol::Count> texts;
    for (int c = 0; c < TradeCol::Count; ++c)
        texts[static_cast<std::size_t>(c)] = TradeCellText(row, c);
    return texts;
}

const char* TradeCellImage(const TradeRow& row, int col, bool marked) {
    const TradeColumn& c = TradeColumnAt(col);
    switch (c.kind) {
        case K_::Mark:
            // The mark box follows the caller's flag, not the picture in the table, which holds
            // the unmarked one.
            return marked ? "IMAGE_CHECKCLICK" : "IMAGE_CHECK";
        case K_::Button:
        case K_::Link:
            return c.image;
        case K_::Choice:
            return TradeSiteImage(col == TradeCol::News ? row.newsSite : row.talkSite);
        default:
            return "";
    }
}

TradeCellLook TradeCellLookOf(const TradeRow& row, int col, bool selected) {
    TradeCellLook look;
    const WatchStock& s = StockOf(row);
    switch (col) {
        case TradeCol::Price:
        case TradeCol::ChangeRate:
            // An unchanged price is drawn as a rise. A limit of 0 was never read.
            if (Falling(s)) {
                look.text = kTradeDownColour;
                // Bold marks a price that sits exactly on its day limit. The test for a price
                // above 0 keeps a row without a quote, where both may be 0, from being drawn bold.
                look.bold = s.price > 0 && s.price == s.lowerLimit;
            } else {
                look.text = kTradeUpColour;
                look.bold = s.price > 0 && s.price == s.upperLimit;
            }
            break;
        case TradeCol::HopePrice1:
        case TradeCol::HopePrice2:
            look.text = kTradeTargetText;
            look.background = kTradeTargetBackground;
            break;
        case TradeCol::EvalAmount:
            // A price equal to the buying price takes the rise colour.
            look.text = s.price < row.buyPrice ? kTradeDownColour : kTradeUpColour;
            break;
        case TradeCol::EvalRatio:
            // The ratio is a percentage with 100 as break-even: 100 and 112 take the rise colour,
            // 95 the fall colour. 0 keeps the grid's own text colour.
            if (row.evalRatio >= 100)
                look.text = kTradeUpColour;
            else if (row.evalRatio != 0)
                look.text = kTradeDownColour;
            break;
        default:
            break;
    }
    // Has to follow the switch, so the highlight replaces the background of the hope-price cells
    // too. Text colour and bold stay as chosen above.
    if (selected) look.background = kTradeHighlight;
    return look;
}

TradeStatusTexts TradeStatus(const TradeView& view) {
    TradeTotals t = SumTradeView(view);
    TradeStatusTexts s;
    s.count = Printf("전체 %zu개 종목", view.size());
    s.cost = "총매수비용: " + FormatNumber(static_cast<double>(t.cost), kWon);
    // The cost is shown even at 0, but a valuation of 0 or less leaves its text empty.
    if (t.valuation > 0)
        s.valuation = "총평가금액: " + FormatNumber(static_cast<double>(t.valuation), kWon);
    return s;
}

std::string TradeCountAfterPoll(std::size_t rows, double now) {
    // The time comes from the caller's now. The formatted string is a temporary that lives until
    // Printf returns, so passing its c_str() is valid.
    return Printf("전체 %zu개 종목 (%s)", rows, FormatDateTime("ampm hh:nn", now).c_str());
}

}  // namespace tolvan
