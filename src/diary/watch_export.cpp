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

// Width in "0"-character units: a Korean syllable (any non-ASCII character) counts 2.
double TextUnits(std::string_view utf8) {
    double units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += c < 0x80 ? 1 : 2;
    }
    return units;
}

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

    WorkbookGroup stock{"종목", 0, 0, 0xCCFFCC, kNavy};
    stock.overCaptions = true;
    WorkbookGroup mine{"내주식정보", 1, 9, 0xFFCC99, kNavy, 0xFFCC00, kWhite};
    WorkbookGroup related{"관련정보", 10, 13, 0x99CCFF, kNavy, 0x00CCFF, kWhite};
    sheet.groups = {stock, mine, related};
    sheet.captionColour = 0xFFCC00;

    std::vector<double> units;
    for (int col : kSheetColumns) {
        sheet.captions.push_back(TradeColumnAt(col).caption);
        units.push_back(TextUnits(sheet.captions.back()));
    }
    sheet.rows.reserve(view.size());
    for (TradeRow* row : view) {
        UpdateRowEvaluation(*row);
        std::vector<std::string>& values = sheet.rows.emplace_back();
        values.reserve(kSheetColumns.size());
        for (std::size_t c = 0; c < kSheetColumns.size(); ++c) {
            values.push_back(TradeCellText(*row, kSheetColumns[c]));
            units[c] = std::max(units[c], TextUnits(values.back()));
        }
    }
    // Fitted to the contents, as the history workbook is.
    for (double u : units) sheet.widths.push_back(u * 0.9 + 2);
    return sheet;
}

WorkbookResult WriteWatchWorkbook(const std::string& path, const TradeView& view, double today) {
    return WriteWorkbook(path, WatchWorkbookSheet(view, today));
}

}  // namespace tolvan
