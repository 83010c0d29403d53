/*
 * Works out what the diary's month calendar shows, without drawing it. BuildCalendarMonth lays out
 * the 42 cells, makes sure the year caches exist, and then fills in the schedule, trade and diary
 * marks by cell. The look functions turn a cell's marks and state into colours, while the summary
 * functions turn the same marks into lines of text for a clicked day. Cell numbers tie all of this
 * together, so the layout has to be set before any marks are read.
 */
#include "diary/diary_calendar.h"

#include <algorithm>
#include <map>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "diary/diary_store.h"
#include "schedule/year_cache.h"

namespace tolvan {

namespace {

constexpr int kWhite = RgbColour(255, 255, 255);
constexpr int kBlack = 0;

// The colours of the library the program ships, for a library without them.
constexpr std::array<int, 12> kDefaultMonths = {11167806, 11689078, 6856776,  9331414,
                                                5543470,  9866782,  12614172, 2388190,
                                                2655408,  3036356,  4350084,  4468900};

struct NamedColour {
    const char* name;
    int colour;
};
// The names are in lower case because ParseColourText lowers its input before comparing. Red is
// the low byte, so clred is 0x0000FF.
constexpr NamedColour kNamedColours[] = {
    {"clblack", 0x000000}, {"clmaroon", 0x000080},     {"clgreen", 0x008000},
    {"clolive", 0x008080}, {"clnavy", 0x800000},       {"clpurple", 0x800080},
    {"clteal", 0x808000},  {"clgray", 0x808080},       {"clsilver", 0xC0C0C0},
    {"clred", 0x0000FF},   {"cllime", 0x00FF00},       {"clyellow", 0x00FFFF},
    {"clblue", 0xFF0000},  {"clfuchsia", 0xFF00FF},    {"claqua", 0xFFFF00},
    {"clwhite", 0xFFFFFF}, {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xF0CAA6},
    {"clcream", 0xF0FBFF}, {"clmedgray", 0xA4A0A0},
};

bool ParseHex(std::string_view digits, int& colour) {
    // Eight digits fill the 32 bits exactly, so the shifts below lose nothing.
    if (digits.empty() || digits.size() > 8) return false;
    unsigned value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value << 4 | unsigned(d);
    }
    // The top byte is dropped rather than refused: "FF0000FF" gives 0x0000FF, plain red.
    colour = int(value & 0xFFFFFF);
    return true;
}

void EnsureTradeYear(const TradeBook& book, int year, std::vector<int>& built) {
    // `built` belongs to one call of BuildCalendarMonth and keeps a year from being checked twice
    // in it.
    if (std::find(built.begin(), built.end(), year) != built.end()) return;
    built.push_back(year);
    EnsureTradeYearCache(book, year);
}

}  // namespace

int CalendarLayout::DayNumber(int cell) const {
    return DecodeDateTime(CellDate(cell)).day;
}

CalendarLayout LayoutCalendar(double date, double today) {
    CalendarLayout l;
    const DateParts d = DecodeDateTime(date);
    const double first = EncodeDate(d.year, d.month, 1);
    // The ISO weekday runs from 1 to 7, so at least one cell of the month before is shown. May
    // 2024 starts on a Wednesday: leading is 3, end is 34 and the 1st is in cell 3. September 2024
    // starts on a Sunday and gets a full row before it, with leading 7.
    l.leading = DayOfWeekIso(first);
    l.end = l.leading + DaysInMonth(d.year, d.month);
    // This has to be the date `leading` days before the 1st, or CellDate and CellOfDay would
    // disagree.
    l.baseDate = FirstCellDate(date);
    const DateParts t = DecodeDateTime(today);
    if (t.year == d.year && t.month == d.month) l.todayCell = l.CellOfDay(t.day);
    return l;
}

double WithYearAndMonth(double date, int year, int month) {
    const DateParts d = DecodeDateTime(date);
    // The move is made by differences: from March 2024 to November 2023 is -1 year and +8 months.
    return ShiftMonths(date, year - d.year, month - d.month);
}

std::array<int, 12> PickerYears(int shownYear, int currentYear) {
    std::array<int, 12> years{};
    const int first = YearChooserFirst(shownYear, currentYear);
    for (int i = 0; i < 12; ++i) years[i] = first + i;
    return years;
}

CalendarColours::CalendarColours() : months(kDefaultMonths) {}

bool ParseColourText(std::string_view text, int& colour) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    if (t[0] == '$') return ParseHex(std::string_view(t).substr(1), colour);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return ParseHex(std::string_view(t).substr(2), colour);
    // A number out of range fails here and is not tried as a name. 16777216 is one too many,
    // whereas hex text has its top byte cut off instead.
    if (auto n = ParseInt32(t)) {
        if (*n < 0 || *n > 0xFFFFFF) return false;
        colour = *n;
        return true;
    }
    const std::string name = LowerAscii(t);
    for (const auto& c : kNamedColours) {
        if (name == c.name) {
            colour = c.colour;
            return true;
        }
    }
    return false;
}

CalendarColours ReadCalendarColours(const std::vector<std::string>& lines) {
    CalendarColours out;
    for (const auto& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = LowerAscii(Trim(std::string_view(line).substr(0, eq)));
        int colour = 0;
        // An unreadable value is skipped before its key is looked at, so the default or an earlier
        // line for that key stays. Of several readable lines with one key, the last wins.
        if (!ParseColourText(std::string_view(line).substr(eq + 1), colour)) continue;
        if (key == "sun") {
            out.sun = colour;
        } else if (key == "sat") {
            out.sat = colour;
        } else if (auto m = ParseInt32(key); m && *m >= 1 && *m <= 12) {
            out.months[*m - 1] = colour;
        }
    }
    return out;
}

MonthColours ColoursOfMonth(int monthColour) {
    MonthColours c;
    c.month = monthColour;
    c.memo = BlendColour(monthColour, kWhite, 92);
    c.title = BlendColour(monthColour, kBlack, 25);
    // This blends the title colour, not the month's, so the title must be set first. Darkening by
    // 25 % and then by 50 % leaves about 37 % of the month's colour.
    c.shadow = BlendColour(c.title, kBlack, 50);
    c.evenHeader = BlendColour(monthColour, kWhite, 40);
    return c;
}

SlotLook LookOfSlot(const ScheduleStore& store, std::string_view marks) {
    if (marks.empty()) return {};
    // Tested before the holiday and entry cases, because a joined list such as "a|b" is not a
    // single mark to look up.
    if (marks.find('|') != std::string_view::npos) return {SlotKind::Several, 0};
    if (IsHolidayMark(marks)) return {SlotKind::Holiday, kCategoryDayOff};
    // A mark whose entry is no longer in the store becomes MissingEntry, so the cell still differs
    // from an empty one.
    if (const ScheduleEntry* e = FindScheduleEntry(store, marks))
        return {SlotKind::Entry, e->category};
    return {SlotKind::MissingEntry, 0};
}

int CellBackground(const SlotLook& look, bool selected, bool today) {
    // Selection wins over today, and today over the marks, so the order of these tests matters.
    if (selected) return RgbColour(126, 190, 254);
    if (today) return RgbColour(255, 165, 121);
    switch (look.kind) {
        case SlotKind::Empty:
        case SlotKind::Several:
            return kWhite;
        case SlotKind::Holiday:
            return RgbColour(255, 242, 240);
        case SlotKind::MissingEntry:
            return kCellFrameColour;
        case SlotKind::Entry:
            break;
    }
    switch (look.category) {
        case 0:
            return RgbColour(255, 255, 221);
        case 1:
            return RgbColour(254, 249, 157);
        case 2:
            return RgbColour(247, 215, 255);
        case 3:
            return RgbColour(234, 249, 253);
        // Any other category shares the tint of a holiday.
        default:
            return RgbColour(255, 242, 240);
    }
}

DayNumberLook DayNumberLookOf(int column, bool inMonth, bool selected, bool today) {
    // A selected cell keeps bold for today, as its white number no longer shows today by colour.
    if (selected) return {kWhite, today};
    // Comes before the today and weekend tests, so days of the neighbouring months stay grey in
    // all columns.
    if (!inMonth) return {RgbColour(196, 196, 196), false};
    if (today) return {RgbColour(255, 255, 150), true};
    // These two equal the default header colours in CalendarColours but are fixed here, so colours
    // read from a file do not change them.
    if (column == 0) return {RgbColour(206, 81, 49), false};
    if (column == 6) return {RgbColour(49, 138, 182), false};
    return {RgbColour(101, 101, 101), false};
}

CalendarMonth BuildCalendarMonth(const TradeBook& book, const ScheduleStore& schedule, double date,
                                 double today) {
    CalendarMonth m;
    m.layout = LayoutCalendar(date, today);
    std::vector<int> tradeYears;
    for (double d : {ShiftMonths(date, 0, -1), date})
        EnsureTradeYear(book, DecodeDateTime(d).year, tradeYears);
    // The schedule's own reading rule builds its caches where missing, the next year's
    // included when the last cells reach into it.
    m.schedule = BuildMonthView(schedule, date);

    // No cell has year 0, so the first cell loads its year. After that the map is read again only
    // when the year changes: cell 0 of January 2024 is 31 December 2023, and cell 1 switches to
    // 2024.
    int year = 0;
    std::map<int, std::vector<std::size_t>> days;
    for (int i = 0; i < kCalendarCells; ++i) {
        const double cellDate = m.layout.CellDate(i);
        const int y = DecodeDateTime(cellDate).year;
        if (y != year) {
            year = y;
            // Covers the year after as well, which the loop above does not, when December's last
            // cells reach into January.
            EnsureTradeYear(book, year, tradeYears);
            days = ReadTradeYearCache(book, year);
        }
        auto it = days.find(DayOfYear(cellDate));
        if (it != days.end()) m.trades[i] = it->second;
    }
    ReadDiaryMarks(m);
    return m;
}

void ReadDiaryMarks(CalendarMonth& month) {
    for (int i = 0; i < kCalendarCells; ++i)
        month.diary[i] = FileExists(DiaryDayPath(month.layout.CellDate(i)));
}

std::vector<std::string> ScheduleSummaryLines(const ScheduleStore& store, const MonthView& view,
                                              int cell) {
    std::vector<std::string> lines;
    if (cell < 0 || cell >= kCalendarCells) return lines;
    const std::vector<std::string> marks = SplitMarks(view.cellMarks[cell]);
    if (marks.empty()) return lines;
    const std::string& first = marks.front();
    // Only the first mark is summarised, even when the cell has several. A holiday without a
    // record gives no lines.
    if (IsHolidayMark(first)) {
        if (const HolidayRecord* h = FindHoliday(store, first)) lines.push_back(h->name);
        return lines;
    }
    const ScheduleEntry* e = FindScheduleEntry(store, first);
    // The entry must also be listed for this very cell in the view, so a mark alone is not enough
    // for a summary.
    const bool listed =
        std::any_of(view.dayItems.begin(), view.dayItems.end(),
                    [&](const DayItem& item) { return item.cell == cell && item.id == first; });
    if (!e || !listed) return lines;
    // The period or time line is the one the schedule's details pane starts with.
    if (e->days > 0 || e->timed) lines.push_back(EntryDetailsLines(*e).front());
    std::string title = K(u8"일정: ") + e->title + (e->lunar ? K(u8"(음력)") : "");
    if (!e->place.empty()) title += K(u8", 장소: ") + e->place;
    lines.push_back(title);
    if (!e->memo.empty()) lines.push_back(K(u8"메모: ") + e->memo);
    return lines;
}

std::vector<std::string> TradeSummaryLines(const TradeBook& book,
                                           const std::vector<std::size_t>& positions) {
    std::vector<std::string> lines;
    for (std::size_t p : positions) {
        // The positions come from a cache and may lie beyond the present book, so those are passed
        // over.
        if (p >= book.size()) continue;
        const TradeRow& row = *book[p];
        // A row without a stock still gets its line, with nothing before the colon.
        const std::string name = row.stock ? row.stock->name : std::string();
        // A price of 12500 and a quantity of 10 give "name: 12,500원 10개".
        lines.push_back(name + ": " + FormatNumber(row.buyPrice, K(u8"#,##0원")) + " " +
                        Printf("%d", row.quantity) + K(u8"개"));
    }
    return lines;
}

}  // namespace tolvan
