#include "calc/history_store.h"

#include <algorithm>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

namespace {

std::string G(double v) {
    return FloatToGeneral(v);
}

// The line format has no escape: a separator or line break inside a text would shift
// every later field, so it is written as a blank.
std::string FieldText(const std::string& text, std::size_t limit) {
    std::string out = CutBytes(text, limit);
    for (char& c : out)
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    return out;
}

int32_t IntField(const std::string& field, int32_t fallback) {
    return ParseInt32(field).value_or(fallback);
}

double FloatField(const std::string& field) {
    return ParseDecimal(field).value_or(0);
}

std::string FieldValue(const CalcFieldInfo& f, const TCalcRecord& r) {
    if (f.member.text) return FieldText(r.*f.member.text, f.maxBytes);
    if (f.member.whole) return std::to_string(r.*f.member.whole);
    return G(r.*f.member.real);
}

// The fields from `first` to `last`, each after a "|".
std::string Fields(const TCalcRecord& r, CalcField first, CalcField last) {
    std::string out;
    for (auto i = static_cast<std::size_t>(first); i <= static_cast<std::size_t>(last); ++i)
        out += "|" + FieldValue(kCalcFields[i], r);
    return out;
}

// The stored records, in the order a save would write them, give exactly `lines`.
bool SameAsStored(const std::vector<std::string>& lines) {
    std::vector<std::string> fileLines;
    if (!ReadLines(CalcHistoryPath(), fileLines)) return false;
    CalcHistory stored;
    for (const auto& line : fileLines)
        if (!Trim(line).empty()) stored.push_back(ParseCalcHistoryLine(line));
    if (stored.size() != lines.size()) return false;
    std::stable_sort(stored.begin(), stored.end(), [](const TCalcRecord& a, const TCalcRecord& b) {
        return a.CalcTime < b.CalcTime;
    });
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (CalcHistoryLine(stored[i]) != lines[i]) return false;
    return true;
}

}  // namespace

std::string CalcHistoryPath() {
    return ProgramFolder() + "mervok.dat";
}

std::string CalcKeyText(const TCalcRecord& r) {
    return "|" + Fields(r, CalcField::HopePrice, CalcField::TaxAmount);
}

std::string CalcHistoryLine(const TCalcRecord& r) {
    return FieldValue(FieldOf(CalcField::Code), r) +
           Fields(r, CalcField::Name, CalcField::CalcTime);
}

TCalcRecord ParseCalcHistoryLine(const std::string& line) {
    std::string rest = line;
    TCalcRecord r;
    for (const CalcFieldInfo& f : kCalcFields) {
        std::string field = SplitFirst("|", rest);
        if (f.member.text)
            r.*f.member.text = CutBytes(field, f.maxBytes);
        else if (f.member.whole)
            // A hope price that is no number is told apart from one of 0.
            r.*f.member.whole = IntField(field, f.id == CalcField::HopePrice ? -1 : 0);
        else
            r.*f.member.real = FloatField(field);
    }
    return r;
}

CalcHistory LoadCalcHistory() {
    CalcHistory history;
    std::vector<std::string> lines;
    if (!FileExists(CalcHistoryPath()) || !ReadLines(CalcHistoryPath(), lines)) return history;
    for (const auto& line : lines) {
        if (Trim(line).empty()) continue;  // an empty line holds no calculation
        history.push_back(ParseCalcHistoryLine(line));
    }
    return history;
}

HistoryAppend AppendToCalcHistory(CalcHistory& history, TCalcRecord record) {
    const std::string path = CalcHistoryPath();
    std::vector<std::string> lines;
    // A file that exists but cannot be read must not be replaced by one line.
    if (FileExists(path) && !ReadLines(path, lines)) return HistoryAppend::NotWritten;
    const std::string key = CalcKeyText(record);
    for (const auto& line : lines)
        if (Contains(line, key)) return HistoryAppend::AlreadyStored;
    record.CalcTime = AppClock().Now();
    lines.push_back(key + "|" + G(record.CalcTime) + "|0");
    if (!WriteLines(path, lines)) return HistoryAppend::NotWritten;
    history.push_back(std::move(record));
    return HistoryAppend::Appended;
}

bool AppendCalcHistory(CalcHistory& history, TCalcRecord record) {
    return AppendToCalcHistory(history, std::move(record)) == HistoryAppend::Appended;
}

bool SaveCalcHistory(CalcHistory& history, CalcHistory rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TCalcRecord& a, const TCalcRecord& b) {
        return a.CalcTime < b.CalcTime;
    });
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const auto& r : rows) lines.push_back(CalcHistoryLine(r));
    // Rows that are the file's own records (a confirm without a change) leave it byte for
    // byte: rewriting would mend its odd lines, drop blank ones and reorder it.
    if (!SameAsStored(lines)) {
        // The list stays in step with the file: a write that failed changes neither.
        if (!WriteLines(CalcHistoryPath(), lines)) return false;
    }
    history = std::move(rows);
    return true;
}

}  // namespace tolvan
