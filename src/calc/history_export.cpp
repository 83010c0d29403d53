/*
 * Turns calculation records into a workbook sheet and has it written. HistoryWorkbookColumns sets
 * the order: each entry is resolved to its grid column, which supplies the group heading and,
 * where the entry has none of its own, the caption and number picture. Captions, group ranges and
 * row values are all indexed by that one order, so a change to the list moves them together.
 */
#include "calc/history_export.h"

#include <algorithm>
#include <string_view>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "calc/history_columns.h"

namespace tolvan {

namespace {

// A record without a code shows the bare name; name "A" with code "000123" gives "A(000123)".
std::string StockText(const TCalcRecord& r) {
    std::string name = ToUtf8(r.Name);
    return r.Code.empty() ? name : name + "(" + ToUtf8(r.Code) + ")";
}

const GridColumn<TCalcRecord>& GridColumnOf(const WorkbookColumn& w) {
    return HistoryColumn(HistoryColumnOf(w.field));
}

std::string Caption(const WorkbookColumn& w) {
    return *w.caption ? w.caption : GridColumnOf(w).caption;
}

std::string CellText(const WorkbookColumn& w, const TCalcRecord& r) {
    if (w.field == CalcField::Name) return StockText(r);
    // ColumnText tests the pointer, not its text: an empty picture must become nullptr to select
    // the grid's picture, since "" would itself be used as the format.
    return ColumnText(GridColumnOf(w), r, *w.picture ? w.picture : nullptr);
}

constexpr int kColumnCount = static_cast<int>(kHistoryWorkbookColumnCount);

// Heading colours of the groups, by heading.
uint32_t GroupColour(std::string_view heading) {
    static const std::pair<std::string_view, uint32_t> kColours[] = {{"종목", 0xD9E1F2},
                                                                     {"기대값", 0xFCE4D6},
                                                                     {"계산값", 0xE2EFDA},
                                                                     {"매수", 0xFFF2CC},
                                                                     {"매도", 0xEDEDED}};
    for (const auto& [h, colour] : kColours)
        if (h == heading) return colour;
    return 0xEDEDED;
}

constexpr const char* kFont = "맑은 고딕";

}  // namespace

std::string HistoryWorkbookPath(const std::string& documentsFolder, double today) {
    return documentsFolder + "/Tolvan/계산기록(" + FormatDateTime("yyyy-mm-dd", today) + ").xlsx";
}

WorkbookSheet HistoryWorkbookSheet(const CalcHistory& rows, double today) {
    WorkbookSheet sheet;
    sheet.name = "계산기록(" + FormatDateTime("yyyymmdd", today) + ")";
    sheet.fontName = kFont;
    sheet.fontSize = 9;
    sheet.captionColour = 0xF2F2F2;

    const auto& columns = HistoryWorkbookColumns();
    for (int c = 0; c < kColumnCount; ++c) sheet.captions.push_back(Caption(columns[c]));
    // Each run of columns under one heading is one merged group cell.
    for (int first = 0, last; first < kColumnCount; first = last + 1) {
        // With the present columns the runs are 0-0, 1-2, 3-10, 11-14 and 15-17. Only neighbours
        // merge, so a heading that returned after another one would open a second group.
        const char* heading = GridColumnOf(columns[first]).heading;
        last = first;
        // The string_view makes this compare the characters; two const char* would compare
        // addresses, which equal literals need not share.
        while (last + 1 < kColumnCount &&
               std::string_view(GridColumnOf(columns[last + 1]).heading) == heading)
            ++last;
        sheet.groups.push_back({heading, first, last, GroupColour(heading)});
    }
    sheet.rows.reserve(rows.size());
    for (const TCalcRecord& r : rows) {
        std::vector<std::string>& values = sheet.rows.emplace_back();
        values.reserve(kColumnCount);
        for (int c = 0; c < kColumnCount; ++c) values.push_back(CellText(columns[c], r));
    }
    FitWorkbookWidths(sheet);
    return sheet;
}

WorkbookResult WriteHistoryWorkbook(const std::string& path, const CalcHistory& rows,
                                    double today) {
    return WriteWorkbook(path, HistoryWorkbookSheet(rows, today));
}

}  // namespace tolvan
