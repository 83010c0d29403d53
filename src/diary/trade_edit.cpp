/*
 * Turns text typed into a trade grid cell into a change of its row, and puts the view in the order
 * picked from the sort choice or by a header click. An edit runs from the trimmed text through a
 * parser into one field, then refreshes the valuation and reports what changed, with the years
 * whose day index a new date touches. Sorting moves only the pointers in `tradeView`; the book
 * keeps its stored order. Both sort paths end in SortTradeView, which also takes a new generation.
 */
#include "diary/trade_edit.h"

#include <algorithm>
#include <string>

#include "base/datetime.h"
#include "base/text.h"

namespace tolvan {

namespace {

// Reads up to `n` digits from `at`; a part cut short still counts, so "2024031" gives day 1, while
// "202403" has nothing at 6 and takes the fallback.
int PartOr(const std::string& digits, std::size_t at, std::size_t n, int fallback) {
    if (digits.size() <= at) return fallback;
    std::string part = digits.substr(at, n);
    // Only digits: a sign or blank inside the typed date is no number.
    if (part.find_first_not_of("0123456789") != std::string::npos) return fallback;
    return ParseInt32(part).value_or(fallback);
}

// Every numeric key becomes a double so that one comparison serves them all. A row without a stock
// sorts as 0.
double SortValue(const TradeRow& r, TradeSortKey key) {
    const WatchStock* s = r.stock;
    switch (key) {
        case TradeSortKey::Price:
            return s ? s->price : 0;
        case TradeSortKey::HopePrice1:
            return r.hopePrice1;
        case TradeSortKey::HopePrice2:
            return r.hopePrice2;
        case TradeSortKey::ChangeRate:
            return s ? s->changeRate : 0;
        case TradeSortKey::BuyPrice:
            return r.buyPrice;
        case TradeSortKey::EvalAmount:
            return static_cast<double>(r.evalAmount);
        case TradeSortKey::EvalRatio:
            return r.evalRatio;
        case TradeSortKey::TradeDate:
            return r.tradeDate;
        case TradeSortKey::Volume:
            return s ? s->volume : 0;
        default:
            return 0;
    }
}

// Returns a reference, so the empty name has to be a static that outlives the call.
const std::string& NameOf(const TradeRow* r) {
    static const std::string kNone;
    return r->stock ? r->stock->name : kNone;
}

}  // namespace

std::optional<double> ParseTypedDate(std::string_view text, double today) {
    std::string digits;
    // Separators are dropped, not used to split, so months and days need both digits: "2024-3-5"
    // becomes "202435", whose month reads as 35 and fails the calendar check.
    for (char c : Trim(text))
        if (c != '.' && c != '-') digits += c;
    DateParts now = DecodeDateTime(today);
    int year = PartOr(digits, 0, 4, now.year);
    int month = PartOr(digits, 4, 2, now.month);
    int day = PartOr(digits, 6, 2, now.day);
    if (!IsValidDate(year, month, day)) return std::nullopt;
    return EncodeDate(year, month, day);
}

int SiteIndex(std::string_view text) {
    const auto& names = TradeSiteNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<int>(i);
    return -1;
}

TradeCellEdit ApplyTradeCellEdit(TradeRow& row, int col, std::string_view text, double today) {
    TradeCellEdit edit;
    std::string typed = Trim(text);
    if (typed.empty()) return edit;
    // Kept for the comparison at the end, which covers the typed fields but not the two worked-out
    // valuation fields.
    const TradeRow before = row;
    edit.applied = true;
    switch (col) {
        case TradeCol::HopePrice1:
            row.hopePrice1 = ParseWon(typed);
            break;
        case TradeCol::HopePrice2:
            row.hopePrice2 = ParseWon(typed);
            break;
        case TradeCol::BuyPrice:
            row.buyPrice = ParseWon(typed);
            break;
        case TradeCol::Quantity:
            row.quantity = ParseWon(typed);
            break;
        case TradeCol::TradeDate: {
            std::optional<double> date = ParseTypedDate(typed, today);
            if (!date) {
                // `applied` stays true here, so a caller tells a refused date by `badDate`; the
                // row is untouched.
                edit.badDate = true;
                return edit;
            }
            // Typing the same date again touches no year, so no index needs building for it.
            if (*date != row.tradeDate) edit.years = SetTradeDate(row, *date);
            break;
        }
        case TradeCol::News:
        case TradeCol::Board: {
            // Another text names no page: the row keeps the site it had.
            int site = SiteIndex(typed);
            // Leaves the switch with `applied` true and nothing altered, so `changed` comes out
            // false.
            if (site < 0) break;
            (col == TradeCol::News ? row.newsSite : row.talkSite) = site;
            break;
        }
        default:
            edit.applied = false;
            return edit;
    }
    // Price, buy price and quantity feed the valuation, so it follows the edit.
    UpdateRowEvaluation(row);
    edit.changed = row.hopePrice1 != before.hopePrice1 || row.hopePrice2 != before.hopePrice2 ||
                   row.buyPrice != before.buyPrice || row.quantity != before.quantity ||
                   row.tradeDate != before.tradeDate || row.newsSite != before.newsSite ||
                   row.talkSite != before.talkSite;
    return edit;
}

int NextEditColumn(int col) {
    switch (col) {
        case TradeCol::HopePrice1:
            return TradeCol::HopePrice2;
        case TradeCol::HopePrice2:
            return TradeCol::BuyPrice;
        case TradeCol::BuyPrice:
            return TradeCol::Quantity;
        default:
            return -1;
    }
}

const std::array<const char*, kTradeOrderCount>& TradeOrderCaptions() {
    // The position of a caption is the value of its TradeOrder, so the two lists must change
    // together.
    static const std::array<const char*, kTradeOrderCount> kCaptions = {
        "정렬안함",      "종목 가나다순", "종목 가나다 역순", "등락률 오름순",
        "등락률 내림순", "현재가 오름순", "현재가 내림순"};
    return kCaptions;
}

// Multiplying by `direction` turns the comparison round instead of reversing the result, so rows
// with equal values keep their present order in a descending sort too. Names take their own branch
// because they have no numeric value.
void SortTradeView(TradeStore& store, TradeSortKey key, int direction) {
    auto& view = store.tradeView;
    if (key == TradeSortKey::None) return;
    if (key == TradeSortKey::Name) {
        std::stable_sort(view.begin(), view.end(),
                         [direction](const TradeRow* a, const TradeRow* b) {
                             return CompareTextNoCase(NameOf(a), NameOf(b)) * direction < 0;
                         });
    } else {
        std::stable_sort(view.begin(), view.end(),
                         [key, direction](const TradeRow* a, const TradeRow* b) {
                             return SortValue(*a, key) * direction < SortValue(*b, key) * direction;
                         });
    }
    // Positions of the view changed: answers asked for the old order are stale.
    store.generation = NewBookGeneration();
}

void ApplyTradeOrder(TradeStore& store, TradeOrder order) {
    switch (order) {
        case TradeOrder::Stored:
            // The view holds no memory of the stored order once sorted, so it is filled from the
            // book again.
            CopyBookToView(store);
            break;
        case TradeOrder::NameAsc:
            SortTradeView(store, TradeSortKey::Name, 1);
            break;
        case TradeOrder::NameDesc:
            SortTradeView(store, TradeSortKey::Name, -1);
            break;
        case TradeOrder::RateAsc:
            SortTradeView(store, TradeSortKey::ChangeRate, 1);
            break;
        case TradeOrder::RateDesc:
            SortTradeView(store, TradeSortKey::ChangeRate, -1);
            break;
        case TradeOrder::PriceAsc:
            SortTradeView(store, TradeSortKey::Price, 1);
            break;
        case TradeOrder::PriceDesc:
            SortTradeView(store, TradeSortKey::Price, -1);
            break;
    }
}

bool TradeHeaderSort::Click(TradeStore& store, int col) {
    // The key is checked before the direction is touched, so a click on an unsortable column
    // changes neither the view nor any state.
    TradeSortKey key = TradeColumnAt(col).sortKey;
    if (key == TradeSortKey::None) return false;
    int& d = direction[static_cast<std::size_t>(col)];
    SortTradeView(store, key, d);
    // Flipped after the sort, so the stored value is the one the next click on this column uses;
    // other columns keep theirs.
    d = -d;
    return true;
}

}  // namespace tolvan
