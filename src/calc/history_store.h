// "mervok.dat": the calculation history file.
#pragma once

#include <string>

#include "calc/calc_record.h"

namespace tolvan {

std::string CalcHistoryPath();  // ProgramFolder() + "mervok.dat"

// Fields 3-19 as "||%d|%s|..." (the duplicate test's key text).
std::string CalcKeyText(const TCalcRecord& r);
// The 20-field line of SaveCalcHistory.
std::string CalcHistoryLine(const TCalcRecord& r);
TCalcRecord ParseCalcHistoryLine(const std::string& line);

CalcHistory LoadCalcHistory();
enum class HistoryAppend {
    Appended,
    AlreadyStored,  // the same calculation is in the file: nothing to do, not a failure
    NotWritten,     // the file could not be read or written; list and file unchanged
};
// Appends unless the same calculation is stored; sets CalcTime from AppClock().
HistoryAppend AppendToCalcHistory(CalcHistory& history, TCalcRecord record);
// The same; true only when it was appended (a repeat and a failure are both false).
bool AppendCalcHistory(CalcHistory& history, TCalcRecord record);
// Sorts `rows` by CalcTime, rewrites the file and then replaces `history` by them;
// false with both unchanged when the file cannot be written.
bool SaveCalcHistory(CalcHistory& history, CalcHistory rows);

}  // namespace tolvan
