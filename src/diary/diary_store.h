// The diary: one file of protected lines per day in "diary/" ("yyyymmdd.dat"), the
// index "diary/header.dat" of every day with its summary, and the manager's search.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

constexpr std::size_t kDiarySummaryBytes = 80;

// One entry of the manager's list.
struct DiaryDay {
    double date = 0;      // day number
    std::string summary;  // at most kDiarySummaryBytes, CP949
};

std::string DiaryFolderPath();  // ProgramFolder() + "diary/"
std::string DiaryDayPath(double date);
std::string DiaryIndexPath();

// The date of a day file's name: exactly eight digits of a valid date and ".dat".
// False for any other name ("header.dat" included).
bool DiaryDayFromFileName(std::string_view name, double& date);

// The "%.f=" key of a day's index line.
std::string DiaryIndexKey(double date);

// The summary a save gives: the first line that is not blank, as written.
std::string DiarySummaryOf(const std::vector<std::string>& lines);

enum class DiaryRead {
    Ok,          // read whole, or missing (an empty text, no days)
    Damaged,     // read, but some lines did not unprotect and were left out
    Unreadable,  // there, but not a file that can be read
};

// The day's text, unprotected; a missing file gives no lines.
DiaryRead LoadDiaryText(double date, std::vector<std::string>& lines);
// The same over a day file's bytes (Ok or Damaged).
DiaryRead ParseDiaryText(std::string_view bytes, std::vector<std::string>& lines);

// The result of a write over the diary's files.
struct DiaryWrite {
    bool ok = false;
    // Files that could not be read, kept as they were before they were written over
    // or deleted ("<name>.unread-yyyymmdd-hhnnss", owner-only).
    std::vector<std::string> kept;
    std::string error;  // why it failed, English, with the file's path
};

struct DiarySave : DiaryWrite {
    std::string summary;  // "" for a day deleted because its text is blank
};

// Stores the day (each line protected) and its index line, or, for a blank text,
// deletes both. On failure nothing more is written; saving again retries.
DiarySave SaveDiaryText(const std::vector<std::string>& lines, double date);

enum class DiaryIndexState {
    Loaded,
    Damaged,     // some lines did not read and were left out
    Missing,     // no "header.dat": the manager rebuilds it
    Unreadable,  // there, but cannot be read
};

// The index in file order, summaries cut to kDiarySummaryBytes.
DiaryIndexState LoadDiaryIndex(std::vector<DiaryDay>& days);
// The same over the index file's bytes (Loaded or Damaged).
DiaryIndexState ParseDiaryIndex(std::string_view bytes, std::vector<DiaryDay>& days);

struct DiaryDelete : DiaryWrite {
    std::vector<double> deleted;  // the days whose file is gone, in the order asked
};

// The manager's delete: each day's file and its index line, found by its key (the list
// the manager shows may differ from the file). A missing index stays missing. A failed
// file delete keeps that day's line and stops.
DiaryDelete DeleteDiaryDays(const std::vector<double>& dates);

struct DiaryFileStamp {
    bool read = false;  // false: not there, or not read yet
    unsigned long long inode = 0;
    long long modifiedNs = 0;
    long long size = 0;
    bool operator==(const DiaryFileStamp&) const = default;
};
DiaryFileStamp DiaryFileStampOf(const std::string& path);

// The manager's scan of the day files for a missing index, one day a step so the
// window can pace it. The days are listed newest first, each with an empty summary
// until its step has read it.
class DiaryIndexRebuild {
public:
    DiaryIndexRebuild();  // lists the day files

    std::size_t Count() const { return days_.size(); }
    const std::vector<DiaryDay>& Days() const { return days_; }
    // Reads day n: its summary is its first line that is not empty.
    void Step(std::size_t n);
    // Sorts the days newest first and writes the index. Only after every step. The
    // folder is listed again first: days saved or deleted since their step (or since
    // the listing) are read again or dropped, so the index matches the files.
    DiaryWrite Finish();

private:
    std::vector<DiaryDay> days_;
    std::vector<std::string> protectedSummaries_;
    std::vector<DiaryFileStamp> stamps_;  // the day file as its step read it
};

// Every step and the finish at once (tolvan-cli).
DiaryWrite RebuildDiaryIndex(std::vector<DiaryDay>& days);

// The search text cut into words: at "," when it holds one, else at " ", each part
// trimmed; empty parts are no words. A blank text gives none.
std::vector<std::string> SplitDiarySearchWords(std::string_view text);

// One single line holds every word (whole characters, case kept). No words: true.
bool DiaryLinesMatch(const std::vector<std::string>& lines, const std::vector<std::string>& words);
// One search step: the day's file read and matched.
bool DiaryDayMatches(double date, const std::vector<std::string>& words);

// The days that match, in list order; no words: every day.
std::vector<DiaryDay> SearchDiary(const std::vector<DiaryDay>& days,
                                  const std::vector<std::string>& words);

// Day files in "diary/" by name, newest first.
std::vector<double> ListDiaryDays();

}  // namespace tolvan
