// The watch-list workbook: "관심종목(yyyy-mm-dd).xlsx" in the documents folder's
// "Tolvan", the trade grid's texts in display order.
#pragma once

#include <string>

#include "calc/workbook.h"
#include "diary/trade_store.h"

namespace tolvan {

// "<documents>/Tolvan/관심종목(yyyy-mm-dd).xlsx" for the day of `today` (UTF-8 path).
std::string WatchWorkbookPath(const std::string& documentsFolder, double today);
// The sheet of the view's rows, with the texts the grid shows (the valuation worked out
// from the current quotes as the grid does).
WorkbookSheet WatchWorkbookSheet(const TradeView& view, double today);
// Writes it; an older file of that name is replaced. Nothing is left behind when the
// workbook cannot be written.
WorkbookResult WriteWatchWorkbook(const std::string& path, const TradeView& view, double today);

}  // namespace tolvan
