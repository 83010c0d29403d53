// Grid columns as one named table that the grid, its editing and sorting, and the
// workbook export all read. `GridColumn` is the shape every record grid uses; the
// history grid's 23 columns follow it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "calc/calc_record.h"

namespace tolvan {

// The record field a column shows: a text, a whole number or a real number (one of them).
template <class Record>
struct ColumnField {
    std::string Record::*text = nullptr;
    int32_t Record::*whole = nullptr;
    double Record::*real = nullptr;

    bool Holds() const { return text || whole || real; }
    double Value(const Record& r) const {
        return whole ? static_cast<double>(r.*whole) : real ? r.*real : 0;
    }
};

template <class Record>
ColumnField<Record> TextField(std::string Record::*m) {
    return {m, nullptr, nullptr};
}
template <class Record>
ColumnField<Record> WholeField(int32_t Record::*m) {
    return {nullptr, m, nullptr};
}
template <class Record>
ColumnField<Record> RealField(double Record::*m) {
    return {nullptr, nullptr, m};
}

enum class CellKind { Mark, Field, Action };

template <class Record>
struct GridColumn {
    CellKind kind = CellKind::Field;
    const char* heading = "";  // group heading over the caption (UTF-8)
    const char* caption = "";  // UTF-8
    int width = 0;             // the narrowest the column gets, in pixels
    const char* picture = "";  // number format of a numeric field; "" for text
    const char* image = "";    // resource picture of a mark or action cell
    ColumnField<Record> field;
    std::size_t maxBytes = 0;  // a text field's byte limit
    bool editable = false;
    bool sortable = false;
};

// Bit set of the sortable columns, as the sort hint takes it.
template <class Record, std::size_t N>
uint32_t SortableColumns(const std::array<GridColumn<Record>, N>& columns) {
    uint32_t set = 0;
    for (std::size_t c = 0; c < N && c < 32; ++c)
        if (columns[c].sortable) set |= 1u << c;
    return set;
}

// The text a cell shows, UTF-8: a text field as it is, a number in the column's picture
// only when it is greater than 0 (so a loss shows as an empty cell).
template <class Record>
std::string ColumnText(const GridColumn<Record>& column, const Record& r,
                       const char* picture = nullptr) {
    if (column.field.text) return ToUtf8(r.*(column.field.text));
    if (!column.field.whole && !column.field.real) return {};
    double v = column.field.Value(r);
    return v > 0 ? FormatNumber(v, picture ? picture : column.picture) : std::string();
}

// Sorts by the column's field times `direction` (+1 ascending); texts without regard to
// letter case. Equal keys keep their order.
template <class Record>
void SortByColumn(std::vector<Record>& rows, const GridColumn<Record>& column, int direction) {
    if (column.field.text) {
        auto m = column.field.text;
        std::stable_sort(rows.begin(), rows.end(),
                         [m, direction](const Record& a, const Record& b) {
                             return CompareTextNoCase(a.*m, b.*m) * direction < 0;
                         });
        return;
    }
    ColumnField<Record> f = column.field;
    std::stable_sort(rows.begin(), rows.end(), [f, direction](const Record& a, const Record& b) {
        return f.Value(a) * direction < f.Value(b) * direction;
    });
}

// Named indexes of the history grid's columns.
struct HistoryCol {
    enum : int {
        Mark,
        Name,
        Code,
        Search,
        Hope,
        CalcYield,
        Yield,
        CalcHope,
        Profit,
        NetBuy,
        BuyAmount,
        BuyFee,
        NetSell,
        SellAmount,
        SellFee,
        TaxAmount,
        BuyPrice,
        Quantity,
        BuyFeePct,
        BuyFeeWon,
        SellFeePct,
        SellFeeWon,
        TaxPct,
        Count
    };
};

using HistoryColumnTable = std::array<GridColumn<TCalcRecord>, HistoryCol::Count>;
const HistoryColumnTable& HistoryColumns();
// Out of range gives an empty column (no field, not editable, not sortable).
const GridColumn<TCalcRecord>& HistoryColumn(int col);

// The workbook's columns, in order: a grid column with the workbook's own caption and
// picture where they differ ("" = the grid's). The "종목" column joins name and code.
struct WorkbookColumn {
    int column;
    const char* caption = "";
    const char* picture = "";
};
inline constexpr std::size_t kHistoryWorkbookColumnCount = 18;
const std::array<WorkbookColumn, kHistoryWorkbookColumnCount>& HistoryWorkbookColumns();

}  // namespace tolvan
