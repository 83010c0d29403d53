#include "calc/history_columns.h"

#include <type_traits>

namespace tolvan {

namespace {

using R = TCalcRecord;
using Column = GridColumn<R>;

Column Mark(int width) {
    Column c;
    c.kind = CellKind::Mark;
    c.width = width;
    c.image = "IMAGE_CHECK";
    return c;
}

Column Action(const char* heading, int width, const char* image) {
    Column c;
    c.kind = CellKind::Action;
    c.heading = heading;
    c.width = width;
    c.image = image;
    return c;
}

Column Text(const char* heading, const char* caption, int width, std::string R::*m,
            std::size_t maxBytes, bool sortable) {
    Column c;
    c.heading = heading;
    c.caption = caption;
    c.width = width;
    c.field = TextField(m);
    c.maxBytes = maxBytes;
    c.editable = true;
    c.sortable = sortable;
    return c;
}

template <class M>
Column Number(const char* heading, const char* caption, int width, const char* picture, M m,
              bool editable, bool sortable) {
    Column c;
    c.heading = heading;
    c.caption = caption;
    c.width = width;
    c.picture = picture;
    if constexpr (std::is_same_v<M, int32_t R::*>)
        c.field = WholeField(m);
    else
        c.field = RealField(m);
    c.editable = editable;
    c.sortable = sortable;
    return c;
}

constexpr bool kEdit = true, kFixed = false, kSort = true, kNoSort = false;

}  // namespace

const HistoryColumnTable& HistoryColumns() {
    static const HistoryColumnTable table = {
        Mark(26),
        Text("종목", "이름", 90, &R::Name, 80, kSort),
        Text("종목", "코드", 58, &R::Code, 10, kNoSort),
        Action("종목", 24, "IMAGE_SEARCH"),
        Number("기대값", "희망가", 70, "#,##0원", &R::HopePrice, kEdit, kSort),
        Action("기대값", 24, "IMAGE_CALCULATOR"),
        Number("기대값", "수익률(%)", 64, "#,##0.##%", &R::YieldRate, kEdit, kSort),
        Action("기대값", 24, "IMAGE_CALCULATOR"),
        Number("계산값", "수익금액", 70, "#,##0원", &R::Profit, kFixed, kSort),
        Number("계산값", "실매입금액", 76, "#,##0원", &R::NetBuyAmount, kFixed, kSort),
        Number("계산값", "매입금액", 70, "#,##0원", &R::BuyAmount, kFixed, kNoSort),
        Number("계산값", "매입수수료", 70, "#,##0원", &R::BuyFeeAmount, kFixed, kNoSort),
        Number("계산값", "실매도금액", 76, "#,##0원", &R::NetSellAmount, kFixed, kSort),
        Number("계산값", "매도금액", 70, "#,##0원", &R::SellAmount, kFixed, kNoSort),
        Number("계산값", "매도수수료", 70, "#,##0원", &R::SellFeeAmount, kFixed, kNoSort),
        Number("계산값", "세금", 60, "#,##0원", &R::TaxAmount, kFixed, kNoSort),
        Number("매수", "단가", 60, "#,##0", &R::BuyPrice, kEdit, kSort),
        Number("매수", "갯수", 44, "#,##0", &R::Quantity, kEdit, kSort),
        Number("매수", "수수료(%)", 64, "#,##0.####%", &R::BuyFeePct, kEdit, kNoSort),
        Number("매수", "기본수수료", 70, "#,##0원", &R::BuyFeeWon, kEdit, kNoSort),
        Number("매도", "수수료(%)", 64, "#,##0.####%", &R::SellFeePct, kEdit, kNoSort),
        Number("매도", "기본수수료", 70, "#,##0.#원", &R::SellFeeWon, kEdit, kNoSort),
        Number("매도", "세금(%)", 56, "#,##0.####%", &R::TaxPct, kEdit, kNoSort),
    };
    return table;
}

const GridColumn<TCalcRecord>& HistoryColumn(int col) {
    static const Column none;
    return col >= 0 && col < HistoryCol::Count ? HistoryColumns()[static_cast<std::size_t>(col)]
                                               : none;
}

const std::array<WorkbookColumn, kHistoryWorkbookColumnCount>& HistoryWorkbookColumns() {
    // The workbook shows the buy price in won, as the window does not.
    static const std::array<WorkbookColumn, kHistoryWorkbookColumnCount> columns = {{
        {HistoryCol::Name, "종목"},
        {HistoryCol::Hope},
        {HistoryCol::Yield},
        {HistoryCol::Profit},
        {HistoryCol::NetBuy},
        {HistoryCol::BuyAmount},
        {HistoryCol::BuyFee},
        {HistoryCol::NetSell},
        {HistoryCol::SellAmount},
        {HistoryCol::SellFee},
        {HistoryCol::TaxAmount},
        {HistoryCol::BuyPrice, "", "#,##0원"},
        {HistoryCol::Quantity},
        {HistoryCol::BuyFeePct},
        {HistoryCol::BuyFeeWon},
        {HistoryCol::SellFeePct},
        {HistoryCol::SellFeeWon},
        {HistoryCol::TaxPct},
    }};
    return columns;
}

}  // namespace tolvan
