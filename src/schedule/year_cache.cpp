#include "schedule/year_cache.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "schedule/lunar.h"

namespace tolvan {

namespace {

// Marks of one year by day of year (index 0 unused).
using DayTable = std::array<std::string, 367>;

struct YearMarks {
    DayTable all;
    DayTable payments;
};

bool HasPiece(std::string_view marks, std::string_view id) {
    for (std::size_t at = 0; at <= marks.size();) {
        std::size_t bar = marks.find('|', at);
        if (bar == std::string_view::npos) bar = marks.size();
        if (marks.substr(at, bar - at) == id) return true;
        at = bar + 1;
    }
    return false;
}

void AddPiece(std::string& marks, std::string_view id) {
    if (HasPiece(marks, id)) return;
    if (!marks.empty()) marks += '|';
    marks += id;
}

int YearOf(double date) {
    return DecodeDateTime(date).year;
}

int DaysInYear(int year) {
    return IsLeapYear(year) ? 366 : 365;
}

class MarkBuilder {
public:
    MarkBuilder(int year, YearMarks& out) : year_(year), out_(out) {}

    // Days outside the year being built are not its marks (a span that runs past
    // 31 December is marked in the next year instead).
    void Mark(double date, const ScheduleEntry& e) {
        if (YearOf(date) != year_) return;
        const int i = DayOfYear(date);
        AddPiece(out_.all[i], e.id);
        if (e.category == kCategoryPayment) AddPiece(out_.payments[i], e.id);
    }

private:
    int year_;
    YearMarks& out_;
};

// The solar month and day of an entry in `year`, or none (steps before any marking).
std::optional<double> EntryDate(const ScheduleEntry& e, int year) {
    if (e.recurrence != 1 && e.created > EncodeDate(year, 12, 31)) return std::nullopt;
    const DateParts s = DecodeDateTime(e.start);
    int m = s.month, d = s.day;
    if (e.lunar) {
        LunarConversion r = LunarToSolar(year, m, d, false);
        if (r.ok && r.year > year) r = LunarToSolar(year - 1, m, d, false);
        if (!r.ok || r.year != year) return std::nullopt;
        m = r.month;
        d = r.day;
    }
    if (!IsValidDate(year, m, d)) return std::nullopt;
    return EncodeDate(year, m, d);
}

// The first day of the entry's span in `year`, when the entry is marked with its span.
std::optional<double> SpanStart(const ScheduleEntry& e, int year) {
    if (e.days <= 0 || year < 1) return std::nullopt;
    auto date = EntryDate(e, year);
    if (!date || (e.recurrence == 0 && DateOf(e.start) != *date)) return std::nullopt;
    return date;
}

double StepToWeekday(double date, int weekday, int direction) {
    while (DayOfWeekIso(date) != weekday) date += direction;
    return date;
}

void MarkRecurrence(MarkBuilder& b, const ScheduleEntry& e, int year) {
    const int code = e.recurrence;
    const int w = code % 10;
    const DateParts s = DecodeDateTime(e.start);
    // A rule repeats from its start on, not in the years before it.
    if (s.year > year) return;
    const bool startsInYear = s.year == year;
    const int m0 = startsInYear ? s.month : 1;
    // A weekday outside 1..7 (a damaged code) would never be reached.
    const bool weekdayRule = code > 300 || code < 200;
    if (weekdayRule && (w < 1 || w > 7)) return;

    if (code > 310) {
        const int n = (code - 300) / 10;
        for (int m = m0; m <= 12; ++m)
            b.Mark(StepToWeekday(EncodeDate(year, m, 1), w, 1) + 7.0 * (n - 1), e);
    } else if (code > 300) {
        for (int m = m0; m <= 12; ++m)
            b.Mark(StepToWeekday(EncodeDate(year, m, DaysInMonth(year, m)), w, -1), e);
    } else if (code > 200) {
        const int n = code - 200;
        for (int m = m0; m <= 12; ++m)
            if (IsValidDate(year, m, n)) b.Mark(EncodeDate(year, m, n), e);
    } else if (code == 200) {
        for (int m = m0; m <= 12; ++m) b.Mark(EncodeDate(year, m, DaysInMonth(year, m)), e);
    } else {
        double d = startsInYear ? DateOf(e.start) : EncodeDate(year, 1, 1);
        for (d = StepToWeekday(d, w, 1); YearOf(d) == year; d += 7) b.Mark(d, e);
    }
}

YearMarks ComputeYearMarks(const ScheduleStore& store, int year) {
    YearMarks out;
    MarkBuilder b(year, out);

    // A later holiday of the list wins its days. Walked from the last holiday, a day takes
    // the first one that reaches it and is then skipped through the links to the next
    // free day, so a list of any length costs one pass over it and over the year.
    const int yearDays = DaysInYear(year);
    const double jan1 = EncodeDate(year, 1, 1);
    std::array<int, 368> nextFree;
    for (int i = 0; i < 368; ++i) nextFree[i] = i;
    auto freeFrom = [&nextFree](int i) {
        int root = i;
        while (nextFree[root] != root) root = nextFree[root];
        while (nextFree[i] != root) i = std::exchange(nextFree[i], root);
        return root;
    };
    // Holidays repeat the same few lunar dates: each is converted once per build.
    std::array<std::optional<LunarConversion>, 13 * 32> lunar;
    for (auto h = store.holidays.rbegin(); h != store.holidays.rend(); ++h) {
        if (freeFrom(1) > yearDays) break;
        if (h->year > 0 && h->year != year) continue;
        int m = h->month, d = h->day;
        if (h->lunar) {
            if (m < 1 || m > 12 || d < 1 || d > 31) continue;
            auto& r = lunar[m * 32 + d];
            if (!r) r = LunarToSolar(year, m, d, false);
            if (!r->ok || r->year != year) continue;
            m = r->month;
            d = r->day;
        }
        if (!IsValidDate(year, m, d)) continue;
        int first = static_cast<int>(EncodeDate(year, m, d) - jan1) + 1;
        if (h->lunar && h->days > 1) first -= 1;
        // A solar holiday of several days runs from its own date; it marks no more than
        // the days of this year, whatever the downloaded list says.
        const int last = std::min(first + std::clamp(h->days, 1, 367) - 1, yearDays);
        for (int i = freeFrom(std::max(first, 1)); i <= last; i = freeFrom(i + 1)) {
            out.all[i] = h->id;
            nextFree[i] = i + 1;
        }
    }

    for (const auto& e : store.entries) {
        // Only the days that can reach this year are walked: a damaged day count in the
        // file must not keep the build going for billions of days.
        const int span = std::min(e.days, 2 * 366);
        // The days of last year's span that run into this year.
        if (auto prev = SpanStart(e, year - 1))
            for (int k = 0; k <= span; ++k) b.Mark(*prev + k, e);

        auto date = EntryDate(e, year);
        if (!date) continue;
        const double D = *date;
        if (e.recurrence == 0 && e.lunar) b.Mark(D, e);
        if (e.recurrence == 0 && DateOf(e.start) != D) continue;
        // `days` counts the days after the first, so the span ends on the end date.
        if (e.days > 0)
            for (int k = 0; k <= span; ++k) b.Mark(D + k, e);
        if (e.lunar || e.recurrence <= 10) {
            b.Mark(D, e);
            continue;
        }
        MarkRecurrence(b, e, year);
    }
    return out;
}

MarkLines ToLines(const DayTable& table) {
    MarkLines lines;
    for (int i = 1; i <= 366; ++i)
        if (!table[i].empty()) lines.push_back({i, table[i]});
    return lines;
}

bool WriteIfChanged(const std::string& path, const MarkLines& lines) {
    std::string bytes;
    for (const auto& line : MarkLinesText(lines)) bytes += line + "\r\n";
    std::string old;
    if (FileExists(path) && ReadFileBytes(path, old) && old == bytes) return true;
    return WriteFileAtomic(path, bytes);
}

bool WritePayments(int year, const MarkLines& payments) {
    if (payments.empty()) return RemoveFile(PaymentCachePath(year));
    return WriteIfChanged(PaymentCachePath(year), payments);
}

MarkLine* FindLine(MarkLines& lines, int day) {
    for (auto& line : lines)
        if (line.day == day) return &line;
    return nullptr;
}

const MarkLine* FindLine(const MarkLines& lines, int day) {
    for (const auto& line : lines)
        if (line.day == day) return &line;
    return nullptr;
}

void AddIds(MarkLines& lines, int day, const std::string& ids) {
    MarkLine* line = FindLine(lines, day);
    if (!line) {
        lines.push_back({day, ids});
        return;
    }
    for (const auto& id : SplitMarks(ids)) AddPiece(line->marks, id);
}

void TakeIds(MarkLines& lines, int day, const std::string& ids) {
    MarkLine* line = FindLine(lines, day);
    if (!line) return;
    std::string kept;
    for (const auto& piece : SplitMarks(line->marks))
        if (!HasPiece(ids, piece)) AddPiece(kept, piece);
    line->marks = kept;
}

// Ids of the entries whose days are not working days, looked up once per build.
std::unordered_set<std::string_view> DayOffIds(const ScheduleStore& store) {
    std::unordered_set<std::string_view> ids;
    for (const auto& e : store.entries)
        if (e.category == kCategoryDayOff) ids.insert(e.id);
    return ids;
}

int NextWorkingDay(const std::unordered_set<std::string_view>& dayOff, const MarkLines& lines,
                   int year, int day) {
    const double jan1 = EncodeDate(year, 1, 1);
    for (;;) {
        const int weekday = DayOfWeekIso(jan1 + day - 1);
        if (weekday >= 6) day += 8 - weekday;
        const MarkLine* line = FindLine(lines, day);
        if (!line) return day;
        bool off = Contains(line->marks, "ho");
        if (!off && !dayOff.empty())
            for (const auto& piece : SplitMarks(line->marks))
                if ((off = dayOff.count(piece) > 0)) break;
        if (!off) return day;
        ++day;
    }
}

}  // namespace

std::string YearCachePath(int year) {
    return ScheduleFolder() + Printf("%d.tmp", year);
}

std::string PaymentCachePath(int year) {
    return ScheduleFolder() + Printf("%dp.tmp", year);
}

std::vector<std::string> MarkLinesText(const MarkLines& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& line : lines) out.push_back(Printf("%d=%s", line.day, line.marks.c_str()));
    return out;
}

bool ReadMarkLines(const std::string& path, MarkLines& lines) {
    std::vector<std::string> text;
    if (!ReadLines(path, text)) return false;
    lines.clear();
    for (const auto& t : text) {
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        auto day = ParseInt32(std::string_view(t).substr(0, eq));
        if (day) lines.push_back({*day, t.substr(eq + 1)});
    }
    return true;
}

bool BuildYearMarks(const ScheduleStore& store, int year) {
    const YearMarks marks = ComputeYearMarks(store, year);
    const bool ok = WriteIfChanged(YearCachePath(year), ToLines(marks.all));
    return WritePayments(year, ToLines(marks.payments)) && ok;
}

int NextWorkingDay(const ScheduleStore& store, const MarkLines& lines, int year, int day) {
    return NextWorkingDay(DayOffIds(store), lines, year, day);
}

namespace {

MarkLines MovePaymentDays(const ScheduleStore& store, int year, const YearMarks& marks) {
    MarkLines lines = ToLines(marks.all);
    const MarkLines payments = ToLines(marks.payments);
    const auto dayOff = DayOffIds(store);

    if (year > 1) {
        const YearMarks prev = ComputeYearMarks(store, year - 1);
        const MarkLines prevLines = ToLines(prev.all);
        const int after = DayOfYear(EncodeDate(year - 1, 12, 20));
        for (const auto& p : ToLines(prev.payments)) {
            if (p.day <= after) continue;
            if (NextWorkingDay(dayOff, prevLines, year - 1, p.day) <= DaysInYear(year - 1))
                continue;
            AddIds(lines, NextWorkingDay(dayOff, lines, year, 2), p.marks);
        }
    }

    for (const auto& p : payments) {
        const int to = NextWorkingDay(dayOff, lines, year, p.day);
        // Past 31 December: the next year's cache carries it over.
        if (to > DaysInYear(year)) break;
        if (to == p.day) continue;
        TakeIds(lines, p.day, p.marks);
        AddIds(lines, to, p.marks);
    }
    std::erase_if(lines, [](const MarkLine& l) { return l.marks.empty(); });
    return lines;
}

}  // namespace

MarkLines ComputeYearCache(const ScheduleStore& store, int year) {
    return MovePaymentDays(store, year, ComputeYearMarks(store, year));
}

YearCacheFiles ComputeYearCacheFiles(const ScheduleStore& store, int year) {
    const YearMarks marks = ComputeYearMarks(store, year);
    return {MovePaymentDays(store, year, marks), ToLines(marks.payments)};
}

bool WriteYearCacheFiles(int year, const YearCacheFiles& files) {
    WritePayments(year, files.payments);
    return WriteIfChanged(YearCachePath(year), files.lines);
}

bool BuildYearCache(const ScheduleStore& store, int year, MarkLines* out) {
    YearCacheFiles files = ComputeYearCacheFiles(store, year);
    const bool ok = WriteYearCacheFiles(year, files);
    if (out) *out = std::move(files.lines);
    return ok;
}

void ClearYearCaches() {
    std::error_code ec;
    std::vector<std::filesystem::path> doomed;
    for (const auto& item : std::filesystem::directory_iterator(ScheduleFolder(), ec)) {
        std::error_code e2;
        if (item.path().extension() == ".tmp" && !item.is_directory(e2))
            doomed.push_back(item.path());
    }
    for (const auto& path : doomed) RemoveFile(path.string());
}

std::vector<std::string> SplitMarks(std::string_view marks) {
    std::vector<std::string> out;
    if (marks.empty()) return out;
    for (std::size_t at = 0;;) {
        std::size_t bar = marks.find('|', at);
        out.emplace_back(marks.substr(at, bar == std::string_view::npos ? bar : bar - at));
        if (bar == std::string_view::npos) break;
        at = bar + 1;
    }
    return out;
}

bool IsHolidayMark(std::string_view mark) {
    return Contains(mark, "ho");
}

bool IsEntryMark(std::string_view mark) {
    return Contains(mark, "sc");
}

int MarkCategory(const ScheduleStore& store, std::string_view mark) {
    const ScheduleEntry* e = FindScheduleEntry(store, mark);
    return e ? e->category : kCategoryDayOff;
}

std::string YearCacheReader::MarksOf(double date) {
    const DateParts d = DecodeDateTime(date);
    if (d.year != year_) {
        lines_.clear();
        // A cache that cannot be written or read (a full or read-only folder, something
        // else in its place) is worked out here instead, so the days keep their marks.
        if (inMemory_)
            lines_ = ComputeYearCache(store_, d.year);
        else if (!FileExists(YearCachePath(d.year)))
            BuildYearCache(store_, d.year, &lines_);
        else if (!ReadMarkLines(YearCachePath(d.year), lines_))
            lines_ = ComputeYearCache(store_, d.year);
        year_ = d.year;
    }
    const MarkLine* line = FindLine(lines_, DayOfYear(date));
    return line ? line->marks : std::string();
}

std::string DayMarks(const ScheduleStore& store, double date) {
    YearCacheReader reader(store);
    return reader.MarksOf(date);
}

}  // namespace tolvan
