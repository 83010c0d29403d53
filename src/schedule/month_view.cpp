/*
 * Turns the schedule store into what the month window shows: a grid of 42 days, a flat list of its
 * entry rows, and the texts made from them. The marks of each day come from year caches on disk,
 * which BuildMonthView creates when absent and otherwise takes as they are. The caches are
 * therefore shared state: after a change to the store, RefreshAfterChange has to run before the
 * next view is built. AnnounceFromView reads a finished view for the coming week's lines and
 * today's alarms.
 */
#include "schedule/month_view.h"

#include <algorithm>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "schedule/lunar.h"
#include "schedule/phone_alarms.h"
#include "schedule/year_cache.h"

namespace tolvan {

namespace {

const char* const kWeekdays[7] = {"월", "화", "수", "목", "금", "토", "일"};
const char* const kOrdinals[4] = {"첫번째", "두번째", "세번째", "네번째"};

std::string Weekday(int w) {
    return FromUtf8(kWeekdays[w - 1]);
}

double AlarmLead() {
    return EncodeTime(0, 10, 0);
}

// The moment a timed entry starts on its day: a lunar entry's start holds the lunar
// month and day, so its day is the one that lunar date falls on around `today`.
double EffectiveStart(const ScheduleEntry& e, double today) {
    if (!e.lunar) return e.start;
    const int year = DecodeDateTime(today).year;
    const DateParts s = DecodeDateTime(e.start);
    // In January 2024, lunar 12-15 of 2024 lands in January 2025, so the lunar year before is
    // tried and gives 2024-01-25. If the conversion fails, the stored start is used.
    LunarConversion r = LunarToSolar(year, s.month, s.day, false);
    if (r.ok && r.year > year) r = LunarToSolar(year - 1, s.month, s.day, false);
    if (!r.ok) return e.start;
    return EncodeDate(r.year, r.month, r.day) + TimeOf(e.start);
}

void EnsureYearCache(const ScheduleStore& store, int year) {
    // An existing file is not compared with the store, so a stale one stays until it is cleared or
    // rebuilt.
    if (!FileExists(YearCachePath(year))) BuildYearCache(store, year);
}

}  // namespace

std::string DayItemText(const DayItem& item) {
    return Printf("%d=%s", item.cell, item.id.c_str());
}

int MonthView::CellOf(double date) const {
    const double i = DateOf(date) - firstCell;
    return i >= 0 && i < 42 ? static_cast<int>(i) : -1;
}

bool MonthView::InShownMonth(int cell) const {
    const DateParts c = DecodeDateTime(CellDate(cell));
    const DateParts s = DecodeDateTime(shownDate);
    return c.year == s.year && c.month == s.month;
}

double ShiftMonths(double date, int years, int months) {
    DateParts p = DecodeDateTime(date);
    // Counting in months carries a shift across years: January 2024 less one is 24287, which is
    // 2023 and month 12. The day is then cut to fit, so 31 March less one month is the last of
    // February.
    int total = p.year * 12 + (p.month - 1) + years * 12 + months;
    p.year = total / 12;
    p.month = total % 12 + 1;
    p.day = std::min(p.day, DaysInMonth(p.year, p.month));
    return EncodeDateTime(p);
}

double FirstCellDate(double date) {
    const DateParts p = DecodeDateTime(date);
    const double first = EncodeDate(p.year, p.month, 1);
    // Monday is 1 and Sunday 7, so the grid starts on a Sunday and the first of the month sits in
    // one of cells 1 to 7, after at least one day of the month before.
    return first - DayOfWeekIso(first);
}

MonthView BuildMonthView(const ScheduleStore& store, double date) {
    MonthView view;
    view.shownDate = date;
    // Cell 0 lies in the month before, so a January view also needs the December marks of the
    // previous year.
    EnsureYearCache(store, DecodeDateTime(ShiftMonths(date, 0, -1)).year);
    EnsureYearCache(store, DecodeDateTime(date).year);
    view.firstCell = FirstCellDate(date);
    YearCacheReader reader(store);
    for (int i = 0; i < 42; ++i) {
        view.cellMarks[i] = reader.MarksOf(view.CellDate(i));
        // Rows are added in cell order; FirstRowToSelect and AnnounceFromView rely on dayItems
        // being sorted by date.
        for (const auto& mark : SplitMarks(view.cellMarks[i]))
            if (IsEntryMark(mark)) view.dayItems.push_back({i, mark});
    }
    return view;
}

MonthView EmptyMonthView(double date) {
    MonthView view;
    view.shownDate = date;
    view.firstCell = FirstCellDate(date);
    return view;
}

std::vector<int> MonthViewYears(double date) {
    std::vector<int> years;
    // The last cell can reach the next year: a December 2024 view runs to 4 January 2025 and gives
    // 2024 and 2025.
    for (double d : {ShiftMonths(date, 0, -1), date, FirstCellDate(date) + 41}) {
        const int y = DecodeDateTime(d).year;
        if (std::find(years.begin(), years.end(), y) == years.end()) years.push_back(y);
    }
    return years;
}

// Finds the first row of today or later. When the rows are all past, row 0 comes back with
// `checked` false, and -1 when there are none.
int FirstRowToSelect(const MonthView& view, double today, bool& checked) {
    checked = false;
    for (std::size_t r = 0; r < view.dayItems.size(); ++r) {
        if (view.CellDate(view.dayItems[r].cell) >= DateOf(today)) {
            checked = true;
            return static_cast<int>(r);
        }
    }
    return view.dayItems.empty() ? -1 : 0;
}

int YearChooserFirst(int shownYear, int currentYear) {
    // Shown 2024 with current 2026 starts at 2015, 11 before the later year; shown 2015 is more
    // than 5 behind and starts at 2010.
    return currentYear < shownYear + 6 ? std::max(shownYear, currentYear) - 11 : shownYear - 5;
}

Announcement AnnounceComingDays(const ScheduleStore& store, double now) {
    return AnnounceFromView(store, BuildMonthView(store, now), now);
}

Announcement AnnounceFromView(const ScheduleStore& store, const MonthView& view, double now) {
    Announcement out;
    const double today = DateOf(now);
    const double weekEnd = today + 7;
    double lastHeader = -1e9;
    for (const auto& item : view.dayItems) {
        const double d = view.CellDate(item.cell);
        if (d < today || d >= weekEnd) continue;
        const ScheduleEntry* e = FindScheduleEntry(store, item.id);
        if (!e) continue;
        if (d != lastHeader) {
            lastHeader = d;
            std::string header;
            if (d == today) {
                header = K(u8"[ 오늘 ]");
            } else if (d == today + 1) {
                header = K(u8"[ 내일 ]");
            } else if (d == today + 2) {
                header = K(u8"[ 모레 ]");
            } else {
                // Within seven days a lower weekday number means a Sunday has passed: from Friday
                // (5), Sunday (7) is this week and Monday (1) the next.
                const bool nextWeek = DayOfWeekIso(d) < DayOfWeekIso(today);
                header = (nextWeek ? K(u8"[ 다음주 ") : K(u8"[ 이번주 ")) +
                         FormatDateTimeK("dddd", d) + " ]";
            }
            out.lines.push_back(header);
        }
        std::string line;
        if (e->timed) {
            line = FormatDateTime("hh:nn", e->start) + " " + e->title;
            const double start = EffectiveStart(*e, today);
            const double alarm = start - AlarmLead();
            const std::string itemText = FloatToGeneral(alarm) + "=" + e->id;
            // A 09:00 start has its alarm at 08:50 and is not queued from then on. The search
            // keeps an entry marked on several days from being queued twice.
            if (DateOf(start) == today && now < alarm &&
                std::find(out.alarms.begin(), out.alarms.end(), itemText) == out.alarms.end())
                out.alarms.push_back(itemText);
        } else {
            line = e->title;
        }
        if (!e->place.empty()) line += K(u8", 장소: ") + e->place;
        out.lines.push_back(line);
    }
    return out;
}

std::string RecurrenceSummary(int code) {
    const int w = code % 10;
    const bool weekday = w >= 1 && w <= 7;
    // Ranges are tested from the highest down: 325 is the second Friday of the month, 305 the last
    // Friday, 215 day 15, and 15 every Friday. The last digit is checked because Weekday uses it
    // as an index.
    if (code > 310) {
        const int n = (code - 300) / 10;
        if (!weekday || n < 1 || n > 4) return {};
        return K(u8"/그달의 ") + FromUtf8(kOrdinals[n - 1]) + " " + Weekday(w) + K(u8"요일마다");
    }
    if (code > 300) return weekday ? K(u8"/그달의 마지막 ") + Weekday(w) + K(u8"요일마다") : "";
    if (code > 200) return K(u8"/그달의 ") + Printf("%d", code - 200) + K(u8"일마다");
    if (code == 200) return K(u8"/그달의 마지막 날마다");
    if (code > 10) return weekday ? K(u8"/매주 ") + Weekday(w) + K(u8"요일마다") : "";
    return {};
}

std::vector<std::string> EntryDetailsLines(const ScheduleEntry& e) {
    std::vector<std::string> lines;
    const char* withTime = "yyyy년 mm월 dd일 hh:nn";
    if (e.days > 0) {
        const char* pattern = e.timed ? withTime : "yyyy년 mm월 dd일";
        lines.push_back(K(u8"기간: ") + FormatDateTimeK(pattern, e.start) + " ~ " +
                        FormatDateTimeK(pattern, e.end));
    } else if (e.timed) {
        lines.push_back(K(u8"시간: ") + FormatDateTimeK(withTime, e.start) + " ~ " +
                        FormatDateTimeK(withTime, e.end));
    }
    lines.push_back(K(u8"일정: ") + e.title + (e.lunar ? K(u8"(음력)") : "") +
                    RecurrenceSummary(e.recurrence));
    if (!e.place.empty()) lines.push_back(K(u8"장소: ") + e.place);
    if (!e.memo.empty()) lines.push_back(e.memo);
    lines.push_back(K(u8"만든 날짜: ") + FormatDateTimeK("yyyy년 m월 d일 h시 n분", e.created));
    return lines;
}

std::vector<DayInfoPiece> DayInfoPieces(const ScheduleStore& store, std::string_view marks) {
    std::vector<DayInfoPiece> pieces;
    for (const auto& mark : SplitMarks(marks)) {
        if (const ScheduleEntry* e = FindScheduleEntry(store, mark)) {
            pieces.push_back({e->category, e->title});
        } else if (const HolidayRecord* h = FindHoliday(store, mark)) {
            pieces.push_back({kCategoryDayOff, h->name});
        } else {
            // A mark that is neither entry nor holiday ends the list, and the marks after it are
            // not looked up.
            break;
        }
    }
    return pieces;
}

std::string JoinDayInfoNames(const std::vector<DayInfoPiece>& pieces) {
    std::vector<std::string> names;
    for (const auto& p : pieces) names.push_back(p.name);
    return Join(names, ", ");
}

std::string DeletionQuestion(const ScheduleStore& store, const std::vector<std::string>& rowIds) {
    if (rowIds.size() == 1) {
        const ScheduleEntry* e = FindScheduleEntry(store, rowIds.front());
        return "'" + (e ? e->title : std::string()) + K(u8" 일정'을 삭제하시겠습니까?");
    }
    return K(u8"'일정 ") + Printf("%zu", rowIds.size()) + K(u8"개'를 삭제하시겠습니까?");
}

// One entry can stand in several day rows; ids keep the order of their first row.
std::vector<std::string> DistinctIds(const std::vector<std::string>& rowIds) {
    std::vector<std::string> out;
    for (const auto& id : rowIds)
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

Announcement RefreshAfterChange(const ScheduleStore& store, const MessagingAccount& account,
                                double now) {
    // The current year is rebuilt first because its file may still hold the state before the
    // change, and the alarm sync works from the year caches. After the clearing, the announcement
    // builds the years it needs anew.
    BuildYearCache(store, DecodeDateTime(now).year);
    SyncServerAlarms(store, account, now);
    ClearYearCaches();
    return AnnounceComingDays(store, now);
}

bool DeleteEntryRows(ScheduleStore& store, const std::vector<std::string>& rowIds,
                     const MessagingAccount& account, double now, Announcement& result) {
    // On failure `result` keeps its old value and no refresh is run.
    if (!RemoveEntries(store, DistinctIds(rowIds))) return false;
    result = RefreshAfterChange(store, account, now);
    return true;
}

std::optional<double> DateToShowAfterChange(const ScheduleEntry& entry,
                                            std::optional<double> lunarSolarDate, double now) {
    const double target = entry.lunar && lunarSolarDate ? *lunarSolarDate : entry.start;
    // Whole days are compared, so a target later today also gives no date to move to.
    if (DateOf(target) <= DateOf(now)) return std::nullopt;
    return target;
}

}  // namespace tolvan
