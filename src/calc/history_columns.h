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
#include "calc/record_field.h"

namespace tolvan {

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

// The history grid's columns that show no field; a field's column is HistoryColumnOf.
struct HistoryCol {
    enum : int { Mark = 0, Search = 3, CalcYield = 5, CalcHope = 7, Count = 23 };
};

using HistoryColumnTable = std::array<GridColumn<TCalcRecord>, HistoryCol::Count>;

namespace history_columns {
using R = TCalcRecord;
using Column = GridColumn<R>;

constexpr Column Mark(int width) {
    Column c;
    c.kind = CellKind::Mark;
    c.width = width;
    c.image = "IMAGE_CHECK";
    return c;
}

constexpr Column Action(const char* heading, int width, const char* image) {
    Column c;
    c.kind = CellKind::Action;
    c.heading = heading;
    c.width = width;
    c.image = image;
    return c;
}

constexpr Column Field(const char* heading, const char* caption, int width, const char* picture,
                       CalcField f, bool editable, bool sortable) {
    Column c;
    c.heading = heading;
    c.caption = caption;
    c.width = width;
    c.picture = picture;
    c.field = FieldOf(f).member;
    c.maxBytes = FieldOf(f).maxBytes;
    c.editable = editable;
    c.sortable = sortable;
    return c;
}

inline constexpr bool kEdit = true, kFixed = false, kSort = true, kNoSort = false;
}  // namespace history_columns

inline constexpr HistoryColumnTable kHistoryColumns = [] {
    using namespace history_columns;
    using F = CalcField;
    return HistoryColumnTable{
        Mark(26),
        Field("종목", "이름", 90, "", F::Name, kEdit, kSort),
        Field("종목", "코드", 58, "", F::Code, kEdit, kNoSort),
        Action("종목", 24, "IMAGE_SEARCH"),
        Field("기대값", "희망가", 70, "#,##0원", F::HopePrice, kEdit, kSort),
        Action("기대값", 24, "IMAGE_CALCULATOR"),
        Field("기대값", "수익률(%)", 64, "#,##0.##%", F::YieldRate, kEdit, kSort),
        Action("기대값", 24, "IMAGE_CALCULATOR"),
        Field("계산값", "수익금액", 70, "#,##0원", F::Profit, kFixed, kSort),
        Field("계산값", "실매입금액", 76, "#,##0원", F::NetBuyAmount, kFixed, kSort),
        Field("계산값", "매입금액", 70, "#,##0원", F::BuyAmount, kFixed, kNoSort),
        Field("계산값", "매입수수료", 70, "#,##0원", F::BuyFeeAmount, kFixed, kNoSort),
        Field("계산값", "실매도금액", 76, "#,##0원", F::NetSellAmount, kFixed, kSort),
        Field("계산값", "매도금액", 70, "#,##0원", F::SellAmount, kFixed, kNoSort),
        Field("계산값", "매도수수료", 70, "#,##0원", F::SellFeeAmount, kFixed, kNoSort),
        Field("계산값", "세금", 60, "#,##0원", F::TaxAmount, kFixed, kNoSort),
        Field("매수", "단가", 60, "#,##0", F::BuyPrice, kEdit, kSort),
        Field("매수", "갯수", 44, "#,##0", F::Quantity, kEdit, kSort),
        Field("매수", "수수료(%)", 64, "#,##0.####%", F::BuyFeePct, kEdit, kNoSort),
        Field("매수", "기본수수료", 70, "#,##0원", F::BuyFeeWon, kEdit, kNoSort),
        Field("매도", "수수료(%)", 64, "#,##0.####%", F::SellFeePct, kEdit, kNoSort),
        Field("매도", "기본수수료", 70, "#,##0.#원", F::SellFeeWon, kEdit, kNoSort),
        Field("매도", "세금(%)", 56, "#,##0.####%", F::TaxPct, kEdit, kNoSort),
    };
}();
static_assert(kHistoryColumns[HistoryCol::Mark].kind == CellKind::Mark &&
                  kHistoryColumns[HistoryCol::Search].kind == CellKind::Action &&
                  kHistoryColumns[HistoryCol::CalcYield].kind == CellKind::Action &&
                  kHistoryColumns[HistoryCol::CalcHope].kind == CellKind::Action,
              "HistoryCol names the grid's cells without a field");

// The grid column that shows the field; -1 when none does (CalcTime).
constexpr int HistoryColumnOf(CalcField f) {
    if (f == CalcField::None) return -1;
    const ColumnField<TCalcRecord>& m = FieldOf(f).member;
    for (int c = 0; c < HistoryCol::Count; ++c) {
        const ColumnField<TCalcRecord>& shown = kHistoryColumns[static_cast<std::size_t>(c)].field;
        if (shown.Holds() && shown.text == m.text && shown.whole == m.whole && shown.real == m.real)
            return c;
    }
    return -1;
}

inline const HistoryColumnTable& HistoryColumns() {
    return kHistoryColumns;
}
// Out of range gives an empty column (no field, not editable, not sortable).
const GridColumn<TCalcRecord>& HistoryColumn(int col);

// The workbook's columns, in order: a field's grid column with the workbook's own caption
// and picture where they differ ("" = the grid's). The "종목" column joins name and code.
struct WorkbookColumn {
    CalcField field;
    const char* caption = "";
    const char* picture = "";
};
inline constexpr std::size_t kHistoryWorkbookColumnCount = 18;
const std::array<WorkbookColumn, kHistoryWorkbookColumnCount>& HistoryWorkbookColumns();

}  // namespace tolvan
