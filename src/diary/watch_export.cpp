/*
 * Describes the trade view as a workbook sheet, with captions and cell texts both taken from the
 * trade grid's column functions, and hands it to WriteWorkbook. The path and the sheet name are
 * formatted separately, so a caller has to give both the same day for them to agree.
 */
#include "diary/watch_export.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/datetime.h"
#include "diary/trade_columns.h"

namespace tolvan {

namespace {

// The grid columns the sheet's columns A to N show.
constexpr std::array<int, 14> kSheetColumns = {
    TradeCol::Name,       TradeCol::Price,     TradeCol::HopePrice1, TradeCol::HopePrice2,
    TradeCol::ChangeRate, TradeCol::BuyPrice,  TradeCol::Quantity,   TradeCol::EvalAmount,
    TradeCol::EvalRatio,  TradeCol::TradeDate, TradeCol::Volume,     TradeCol::PrevClose,
    TradeCol::UpperLimit, TradeCol::LowerLimit};

constexpr uint32_t kNavy = 0x000080;
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

std::string WatchWorkbookPath(const std::string& documentsFolder, double today) {
    return documentsFolder + "/Tolvan/관심종목(" + FormatDateTime("yyyy-mm-dd", today) + ").xlsx";
}

WorkbookSheet WatchWorkbookSheet(const TradeView& view, double today) {
    WorkbookSheet sheet;
    sheet.name = "관심종목(" + FormatDateTime("yyyy-mm-dd", today) + ")";
    sheet.fontName = "맑은 고딕";
    sheet.fontSize = 9;
    sheet.rowHeight = 20;
    sheet.alignRight = true;
    sheet.listFrame = true;

    // The group bounds are positions in kSheetColumns, both ends included: 0 is Name, 1 to 9 run
    // from Price to TradeDate, 10 to 13 from Volume to LowerLimit. A column added or moved there
    // shifts these numbers.
    WorkbookGroup stock{"종목", 0, 0, 0xCCFFCC, kNavy};
    stock.overCaptions = true;
    WorkbookGroup mine{"내주식정보", 1, 9, 0xFFCC99, kNavy, 0xFFCC00, kWhite};
    WorkbookGroup related{"관련정보", 10, 13, 0x99CCFF, kNavy, 0x00CCFF, kWhite};
    sheet.groups = {stock, mine, related};
    sheet.captionColour = 0xFFCC00;

    for (int col : kSheetColumns) sheet.captions.push_back(TradeColumnAt(col).caption);
    sheet.rows.reserve(view.size());
    for (TradeRow* row : view) {
        // Has to run before the texts are taken, so the valuation columns use current figures. It
        // updates the rows themselves, which the const view does not prevent because it holds
        // pointers.
        UpdateRowEvaluation(*row);
        std::vector<std::string>& values = sheet.rows.emplace_back();
        values.reserve(kSheetColumns.size());
        for (int col : kSheetColumns) values.push_back(TradeCellText(*row, col));
    }
    FitWorkbookWidths(sheet);
    return sheet;
}

WorkbookResult WriteWatchWorkbook(const std::string& path, const TradeView& view, double today) {
    return WriteWorkbook(path, WatchWorkbookSheet(view, today));
}

}  // namespace tolvan
