// The history workbook: "계산기록(yyyy-mm-dd).xlsx" in the documents folder's "Tolvan".
#pragma once

#include <string>

#include "calc/calc_record.h"
#include "calc/workbook.h"

namespace tolvan {

// "<documents>/Tolvan/계산기록(yyyy-mm-dd).xlsx" for the day of `today` (UTF-8 path).
std::string HistoryWorkbookPath(const std::string& documentsFolder, double today);
// The sheet of the rows in their order.
WorkbookSheet HistoryWorkbookSheet(const CalcHistory& rows, double today);
// Writes it; an older file of that name is replaced. Nothing is left behind when the
// workbook cannot be written.
WorkbookResult WriteHistoryWorkbook(const std::string& path, const CalcHistory& rows, double today);

}  // namespace tolvan
