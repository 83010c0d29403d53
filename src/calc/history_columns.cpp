/*
 * Gives access to the history grid's columns by index and holds the workbook's own column order,
 * whose entries name fields and leave blank what the grid's column supplies.
 */
#include "calc/history_columns.h"

namespace tolvan {

const GridColumn<TCalcRecord>& HistoryColumn(int col) {
    // Has no field, so ColumnText shows nothing for it. This also covers the -1 that
    // HistoryColumnOf returns for a field without a column.
    static const GridColumn<TCalcRecord> none;
    return col >= 0 && col < HistoryCol::Count ? kHistoryColumns[static_cast<std::size_t>(col)]
                                               : none;
}

const std::array<WorkbookColumn, kHistoryWorkbookColumnCount>& HistoryWorkbookColumns() {
    using F = CalcField;
    // The workbook shows the buy price in won, as the window does not.
    static const std::array<WorkbookColumn, kHistoryWorkbookColumnCount> columns = {{
        {F::Name, "종목"},
        {F::HopePrice},
        {F::YieldRate},
        {F::Profit},
        {F::NetBuyAmount},
        {F::BuyAmount},
        {F::BuyFeeAmount},
        {F::NetSellAmount},
        {F::SellAmount},
        {F::SellFeeAmount},
        {F::TaxAmount},
        {F::BuyPrice, "", "#,##0원"},
        {F::Quantity},
        {F::BuyFeePct},
        {F::BuyFeeWon},
        {F::SellFeePct},
        {F::SellFeeWon},
        {F::TaxPct},
    }};
    return columns;
}

}  // namespace tolvan
