/*
 * Keeps the schedule entries in memory and in a text file of one "|"-separated line per entry, and
 * reads the downloaded holidays into the same store. Loading sorts the file's lines into entries
 * and unread lines, and saving weaves the two together again in their old order. An unreadable
 * file sets a flag that blocks both saving and removal. Removal works on the file first and
 * touches the store after the write has succeeded, so the two stay in step.
 */
#include "schedule/schedule_store.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/http.h"
#include "base/ids.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

namespace {

// Serials of 1 January 1 and of the day after 31 December 9999: a number outside them
// names no date, and working with it as one would overflow.
constexpr double kFirstSerial = -693593;
constexpr double kPastLastSerial = 2958466;

// False for a number that did not parse and for NaN, which fails both comparisons. The upper bound
// is exclusive so that a time on the last day still passes: 2958465.99 is a date, 2958466 is not.
bool IsDateSerial(const std::optional<double>& v) {
    return v && *v >= kFirstSerial && *v < kPastLastSerial;
}

// The id field of a stored line: the text before its first "|".
std::string IdField(const std::string& line) {
    return line.substr(0, line.find('|'));
}

}  // namespace

std::string ScheduleFolder() {
    return ProgramFolder() + "schedule/";
}

std::string ScheduleFilePath() {
    return ScheduleFolder() + "schedule.dat";
}

// Works byte by byte on CP949 text: none of the three replaced bytes can be the second half of a
// two-byte character, so no character is damaged by the replacement.
std::string CleanScheduleText(std::string_view text, std::size_t limit) {
    std::string out(text);
    for (char& c : out)
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    return CutBytes(out, limit);
}

void CleanEntryTexts(ScheduleEntry& entry) {
    entry.id = CutBytes(entry.id, 7);
    entry.title = CleanScheduleText(entry.title, 80);
    entry.place = CleanScheduleText(entry.place, 80);
    entry.memo = CleanScheduleText(entry.memo, 255);
}

// Cleans a copy, so the caller's entry stays as it is while a stray "|" in a text cannot shift the
// fields after it. The order of the 13 fields must match the reads in ParseScheduleLine.
std::string ScheduleLine(const ScheduleEntry& e) {
    ScheduleEntry c = e;
    CleanEntryTexts(c);
    return Printf("%s|%s|%s|%s|%d|%d|%d|%d|%d|%d|%s|%s|%s", c.id.c_str(),
                  FloatToGeneral(c.created).c_str(), FloatToGeneral(c.start).c_str(),
                  FloatToGeneral(c.end).c_str(), c.lunar ? 1 : 0, c.timed ? 1 : 0,
                  c.phoneAlarm ? 1 : 0, c.days, c.category, c.recurrence, c.title.c_str(),
                  c.place.c_str(), c.memo.c_str());
}

// Each next() takes one field off the front of the rest, so the order of the calls is the file
// format. A flag other than "1" reads as false. The result is built in a local entry, and the
// caller's one is left untouched when a number or date is rejected.
bool ParseScheduleLine(const std::string& line, ScheduleEntry& entry) {
    std::string rest = line;
    auto next = [&rest] { return SplitFirst("|", rest); };
    ScheduleEntry e;
    e.id = CutBytes(next(), 7);
    auto created = ParseDecimal(next());
    auto start = ParseDecimal(next());
    auto end = ParseDecimal(next());
    e.lunar = next() == "1";
    e.timed = next() == "1";
    e.phoneAlarm = next() == "1";
    auto days = ParseInt32(next());
    auto category = ParseInt32(next());
    auto recurrence = ParseInt32(next());
    e.title = CutBytes(next(), 80);
    e.place = CutBytes(next(), 80);
    e.memo = CutBytes(next(), 255);
    if (!IsDateSerial(created) || !IsDateSerial(start) || !IsDateSerial(end) || !days ||
        !category || !recurrence)
        return false;
    e.created = *created;
    e.start = *start;
    e.end = *end;
    e.days = *days;
    e.category = *category;
    e.recurrence = *recurrence;
    entry = std::move(e);
    return true;
}

bool LoadScheduleEntries(ScheduleStore& store) {
    const std::string path = ScheduleFilePath();
    std::vector<std::string> lines;
    store.entries.clear();
    store.unreadLines.clear();
    store.unreadable = false;
    std::error_code ec;
    // A folder or a FIFO in its place is there too: not "missing", so never written over.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    // The path exists but gives no lines: the flag set here makes SaveScheduleEntries and
    // RemoveEntries refuse, so the empty store cannot replace the user's file.
    if (!ReadLines(path, lines)) {
        store.unreadable = true;
        return false;
    }
    // An unread line is keyed by the last entry read so far: one that follows sc00002 is stored
    // with "sc00002", and SaveScheduleEntries puts it back after that entry.
    for (const auto& line : lines) {
        ScheduleEntry e;
        if (ParseScheduleLine(line, e))
            store.entries.push_back(std::move(e));
        else
            store.unreadLines.emplace_back(
                store.entries.empty() ? std::string() : store.entries.back().id, line);
    }
    return true;
}

bool SaveScheduleEntries(const ScheduleStore& store) {
    if (store.unreadable) return false;
    // Removing the last entry needs no save, because RemoveEntries rewrites the file by itself.
    if (store.entries.empty()) return true;
    std::vector<std::string> lines;
    lines.reserve(store.entries.size() + store.unreadLines.size());
    auto unreadAfter = [&](const std::string& id) {
        for (const auto& [after, line] : store.unreadLines)
            if (after == id) lines.push_back(line);
    };
    unreadAfter({});
    for (const auto& e : store.entries) {
        lines.push_back(ScheduleLine(e));
        // Only the first entry of an id carries the lines read after it.
        if (FindScheduleEntry(store, e.id) == &e) unreadAfter(e.id);
    }
    return WriteLines(ScheduleFilePath(), lines);
}

// Filters the lines of the file instead of writing the store, so unread lines stay in place and
// unsaved changes of other entries are not written along. An id that is listed twice takes away
// two lines and two entries if there are that many.
bool RemoveEntries(ScheduleStore& store, const std::vector<std::string>& ids) {
    if (store.unreadable) return false;
    const std::string path = ScheduleFilePath();
    if (FileExists(path)) {
        std::vector<std::string> lines;
        if (!ReadLines(path, lines)) return false;
        // Only the id field decides: a title that happens to hold another entry's id
        // must not take that entry's line with it.
        for (const auto& id : ids) {
            // Searches from the end, as the loop over the store below does, so that with duplicate
            // ids both drop the same one. next(it).base() is the forward iterator to the element
            // `it` points at. The erase invalidates the iterators, hence the break.
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                if (IdField(*it) == id) {
                    lines.erase(std::next(it).base());
                    break;
                }
            }
        }
        if (!WriteLines(path, lines)) return false;
    }
    for (const auto& id : ids) {
        auto it = std::find_if(store.entries.rbegin(), store.entries.rend(),
                               [&id](const ScheduleEntry& e) { return e.id == id; });
        if (it == store.entries.rend()) continue;
        auto gone = std::next(it).base();
        // Unread lines that followed it now follow the entry before it.
        if (FindScheduleEntry(store, id) == &*gone) {
            // With sc00001, sc00002 and an unread line after the latter, removing sc00002 keys
            // that line to sc00001. This must happen before the erase, while `gone` still has its
            // neighbour. If an earlier entry shares the id, that one keeps the lines.
            const std::string before =
                gone == store.entries.begin() ? std::string() : std::prev(gone)->id;
            for (auto& [after, line] : store.unreadLines)
                if (after == id) after = before;
        }
        store.entries.erase(gone);
    }
    return true;
}

std::string NextEntryId(const ScheduleStore& store) {
    std::vector<std::string> ids;
    ids.reserve(store.entries.size());
    for (const auto& e : store.entries) ids.push_back(e.id);
    return NextEntryId("sc", ids);
}

// An id set by the caller is overwritten. The returned reference points into the vector, so the
// next add or removal may invalidate it.
ScheduleEntry& AddScheduleEntry(ScheduleStore& store, ScheduleEntry entry) {
    entry.id = NextEntryId(store);
    CleanEntryTexts(entry);
    store.entries.push_back(std::move(entry));
    return store.entries.back();
}

const ScheduleEntry* FindScheduleEntry(const ScheduleStore& store, std::string_view id) {
    for (const auto& e : store.entries)
        if (e.id == id) return &e;
    return nullptr;
}

ScheduleEntry* FindScheduleEntry(ScheduleStore& store, std::string_view id) {
    for (auto& e : store.entries)
        if (e.id == id) return &e;
    return nullptr;
}

// The line "ho00001=0|1|3/1|name" gives a solar holiday of 1 day on 1 March in year 0, since the
// year keeps its preset 0 when nothing follows the name. An id with nothing after "=" is accepted
// with zero numbers. On false the caller's record is unchanged.
bool ParseHolidayLine(const std::string& line, HolidayRecord& holiday) {
    HolidayRecord h;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
        holiday = h;
        return true;
    }
    h.id = CutBytes(line.substr(0, eq), 7);
    std::string rest = Trim(std::string_view(line).substr(eq + 1));
    if (!rest.empty()) {
        h.lunar = SplitFirst("|", rest) == "1";
        auto days = ParseInt32(SplitFirst("|", rest));
        auto month = ParseInt32(SplitFirst("/", rest));
        auto day = ParseInt32(SplitFirst("|", rest));
        h.name = CutBytes(SplitFirst("|", rest), 20);
        std::optional<int32_t> year = 0;
        if (!rest.empty()) year = ParseInt32(rest);
        if (!days || !month || !day || !year) return false;
        h.days = *days;
        h.month = *month;
        h.day = *day;
        h.year = *year;
    }
    holiday = std::move(h);
    return true;
}

std::vector<HolidayRecord> ParseHolidayLines(const std::vector<std::string>& lines) {
    std::vector<HolidayRecord> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        HolidayRecord h;
        // The prefix test also drops the empty records that ParseHolidayLine returns for lines
        // without "=".
        if (ParseHolidayLine(line, h) && Trim(h.id).rfind("ho", 0) == 0)
            out.push_back(std::move(h));
    }
    return out;
}

void LoadHolidays(ScheduleStore& store) {
    std::vector<std::string> lines;
    FetchLines(Install().serviceHost + "/program/holiday.dat", lines);
    store.holidays = ParseHolidayLines(lines);
}

const HolidayRecord* FindHoliday(const ScheduleStore& store, std::string_view id) {
    for (const auto& h : store.holidays)
        if (h.id == id) return &h;
    return nullptr;
}

}  // namespace tolvan
