// Schedule entries, the public holidays and the file "schedule.dat".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// Category codes; the editor lists them in this order.
enum ScheduleCategory : int {
    kCategoryTodo = 0,
    kCategoryAppointment = 1,
    kCategoryAnniversary = 2,
    kCategoryPayment = 3,  // moved to the next working day
    kCategoryDayOff = 4,   // its days are not working days
};

struct ScheduleEntry {
    std::string id;      // "sc" and five digits, at most 7 bytes
    double created = 0;  // first confirmed in the editor
    double start = 0;    // lunar: month and day are lunar, the year means nothing
    double end = 0;
    bool lunar = false;
    bool timed = false;
    bool phoneAlarm = false;
    int days = 0;  // whole days between the editor's start and end dates
    int category = kCategoryTodo;
    int recurrence = 0;
    std::string title;  // at most 80 bytes
    std::string place;  // at most 80 bytes
    std::string memo;   // at most 255 bytes
};

struct HolidayRecord {
    std::string id;  // contains "ho", at most 7 bytes
    bool lunar = false;
    int days = 0;  // a lunar holiday of several days starts the day before its date
    int month = 0;
    int day = 0;
    int year = 0;      // 0: every year
    std::string name;  // at most 20 bytes
};

// What the schedule holds for the whole run: the entries in creation order and the
// holidays in the order they were downloaded. The window layer owns one.
struct ScheduleStore {
    std::vector<ScheduleEntry> entries;
    std::vector<HolidayRecord> holidays;
    // Lines of "schedule.dat" that did not read as entries, each with the id of the entry
    // read before it (empty: before the first); written back as read at every save.
    std::vector<std::pair<std::string, std::string>> unreadLines;
    // "schedule.dat" exists but could not be read: it is never saved over.
    bool unreadable = false;
};

std::string ScheduleFolder();    // ProgramFolder() + "schedule/"
std::string ScheduleFilePath();  // ScheduleFolder() + "schedule.dat"

// The line format has no escape: "|", CR and LF become blanks, then the byte cut.
std::string CleanScheduleText(std::string_view text, std::size_t limit);
// Title, place and memo cleaned and cut to their widths (80, 80, 255 bytes).
void CleanEntryTexts(ScheduleEntry& entry);

std::string ScheduleLine(const ScheduleEntry& entry);
// False for a line whose numbers do not parse (it is skipped on loading).
bool ParseScheduleLine(const std::string& line, ScheduleEntry& entry);

// Replaces the entries by those of "schedule.dat"; a missing file gives none. False only
// when something is there that cannot be read (no permission, a FIFO, a folder): the
// store is then empty and marked unreadable.
bool LoadScheduleEntries(ScheduleStore& store);
// Writes every entry, and the lines that could not be read where they were; nothing
// happens for an empty store or an unchanged file. False when the write failed or the
// file could not be read at loading (it is left as it is).
bool SaveScheduleEntries(const ScheduleStore& store);
// Rewrites "schedule.dat" without the lines whose id field is one of `ids` (the last such
// line for each id), then takes the entries out of the store. False, with the store
// unchanged, when the file could not be read or written.
bool RemoveEntries(ScheduleStore& store, const std::vector<std::string>& ids);

std::string NextEntryId(const ScheduleStore& store);  // "sc00001", ...
// Appends a new entry with the next id; texts are cleaned. Returns the stored entry.
ScheduleEntry& AddScheduleEntry(ScheduleStore& store, ScheduleEntry entry);

// The first entry whose id equals `id` exactly; nullptr when none.
const ScheduleEntry* FindScheduleEntry(const ScheduleStore& store, std::string_view id);
ScheduleEntry* FindScheduleEntry(ScheduleStore& store, std::string_view id);

// One holiday from a line "id=lunar|days|month/day|name[|year]"; false when a number
// does not parse (the line is skipped). A line without "=" gives an empty record.
bool ParseHolidayLine(const std::string& line, HolidayRecord& holiday);
// The list of the download: lines that do not parse, and lines whose id is no holiday id
// (does not start with "ho"), are skipped; the service must not name schedule entries.
std::vector<HolidayRecord> ParseHolidayLines(const std::vector<std::string>& lines);
// Downloads serviceHost + "/program/holiday.dat"; any failure gives no holidays. Blocks.
void LoadHolidays(ScheduleStore& store);
const HolidayRecord* FindHoliday(const ScheduleStore& store, std::string_view id);

}  // namespace tolvan
