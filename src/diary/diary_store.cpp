/*
 * Keeps the diary on disk: one file of protected lines for a day's text, and an index of
 * "number=protected summary" lines. The index is derived from the day files, so a save writes the
 * day file first and DiaryIndexRebuild can make the index again from the folder alone. Save,
 * delete and rebuild pass a file through ReadForRewrite before touching it, then store new lines
 * through WriteOwnerOnly. Loading reports damage in its return value, and search reads the day
 * files rather than the index.
 */
#include "diary/diary_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "base/cipher.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

namespace {

// Turns the cipher's exception into a bool, so callers can skip one bad line and go on. On false,
// plain keeps its earlier value, because the throw comes before the assignment. Exceptions other
// than CipherError still pass through.
bool Unprotects(const std::string& line, std::string& plain) {
    try {
        plain = Unprotect(Trim(line));
        return true;
    } catch (const CipherError&) {
        return false;
    }
}

// The key of an index line read as a number; false for a line of another shape.
bool IndexKey(const std::string& line, double& date) {
    // The first '=' ends the key, so the protected part may hold more of them. date is written
    // only on success.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    auto key = ParseDecimal(std::string_view(line).substr(0, eq));
    if (!key) return false;
    date = *key;
    return true;
}

// One line that does not unprotect makes the whole file unsound; a file without lines is sound.
// plain is only scratch here.
bool DayLinesSound(const std::vector<std::string>& lines) {
    std::string plain;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return Unprotects(l, plain); });
}

// IndexKey must come first: its success proves there is an '=', so find cannot give npos in the
// substr.
bool IndexLineSound(const std::string& line) {
    std::string plain;
    double date = 0;
    return IndexKey(line, date) && Unprotects(line.substr(line.find('=') + 1), plain);
}

// Blank lines pass here but fail IndexLineSound alone. They therefore cause no kept copy, yet the
// erase_if in save and delete still drops them.
bool IndexLinesSound(const std::vector<std::string>& lines) {
    return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
        return Trim(line).empty() || IndexLineSound(line);
    });
}

// Looks at the directory entry itself, not at a link's target. A link that leads nowhere thus
// counts as present, so the read after it fails and is reported instead of the file passing for
// missing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Reads a file about to be written over or deleted. A file whose lines are not all
// sound is first kept beside it; one that cannot be read at all is left alone (false).
bool ReadForRewrite(const std::string& path, bool (*sound)(const std::vector<std::string>&),
                    std::vector<std::string>& lines, bool& exists, DiaryWrite& w) {
    lines.clear();
    exists = Exists(path);
    // A missing file is a success with exists false; the callers decide what that means for them.
    if (!exists) return true;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        w.error = "cannot read " + path + "; it was left as it is";
        return false;
    }
    // lines receives unsound lines too, even when a copy is kept, so a caller that writes them
    // back has to filter them first.
    lines = SplitLines(bytes);
    if (sound(lines)) return true;
    std::string kept = KeepCopyBeside(path, bytes);
    if (kept.empty()) {
        w.error = "cannot keep a copy of the unreadable " + path + "; it was left as it is";
        return false;
    }
    w.kept.push_back(kept);
    return true;
}

// Sets only the error. ok stays with the caller, which may have more steps to do after this one.
bool WriteOwnerOnly(const std::string& path, const std::vector<std::string>& lines, DiaryWrite& w) {
    if (WriteFileAtomic(path, JoinLinesCrLf(lines), FileAccess::OwnerOnly)) return true;
    w.error = "cannot write " + path;
    return false;
}

// Compares doubles exactly, which works because both sides are whole day numbers; a date with a
// time part would differ from its own file's date.
bool OtherDayFileExists(double date) {
    for (double d : ListDiaryDays())
        if (d != date) return true;
    return false;
}

// Whole characters only: a trail byte followed by a lead byte never makes a match.
bool HoldsWord(std::string_view line, std::string_view word) {
    if (word.size() > line.size()) return false;
    for (std::size_t i = 0; i + word.size() <= line.size();) {
        if (line.compare(i, word.size(), word) == 0) return true;
        // Steps over a two-byte character at once. With A1 and B1 as lead bytes, the line A1 B1 B1
        // C1 is tried at 0 and 2 only, so the word B1 B1 is not found at 1. A lead byte that ends
        // the line steps by one.
        i += IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    }
    return false;
}

}  // namespace

namespace {

// Which version of a file was read: a save writes a new file and renames it over the
// old one, so the inode changes even where the clock is too coarse to tell.
DiaryFileStamp StampOf(const struct stat& st) {
    return {true, static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size)};
}

struct DayFileSeen {
    double date;
    DiaryFileStamp stamp;
};

// The day files with their stamps, newest first: one pass over the folder, each file
// looked at beside it (no path walk per file), for the finish of a long scan.
std::vector<DayFileSeen> SeeDayFiles() {
    std::vector<DayFileSeen> seen;
    DIR* dir = ::opendir(DiaryFolderPath().c_str());
    if (!dir) return seen;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        double date = 0;
        if (!DiaryDayFromFileName(e->d_name, date)) continue;
        struct stat st {};
        // Flag 0 follows links just as stat does in DiaryFileStampOf, so the stamps of both can be
        // compared. A file that vanished after readdir is left out.
        if (::fstatat(fd, e->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
        seen.push_back({date, StampOf(st)});
    }
    ::closedir(dir);
    // readdir promises no order, and Finish writes the index in the order of this list.
    std::sort(seen.begin(), seen.end(),
              [](const DayFileSeen& a, const DayFileSeen& b) { return a.date > b.date; });
    return seen;
}

}  // namespace

// A failed stat gives a default stamp with read false, which cannot equal the stamp of a file that
// was seen.
DiaryFileStamp DiaryFileStampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return StampOf(st);
}

std::string DiaryFolderPath() {
    return ProgramFolder() + "diary/";
}

// Only year, month and day enter the name, so any time within a day leads to the same file.
std::string DiaryDayPath(double date) {
    const DateParts p = DecodeDateTime(date);
    return Printf("%s%04d%02d%02d.dat", DiaryFolderPath().c_str(), p.year, p.month, p.day);
}

std::string DiaryIndexPath() {
    return DiaryFolderPath() + "header.dat";
}

// Writes date only when the name passes every check. "20240229.dat" gives year 2*1000+0*100+2*10+4
// = 2024, month 0*10+2 = 2 and day 2*10+9 = 29, which is then tested as a calendar date.
bool DiaryDayFromFileName(std::string_view name, double& date) {
    if (name.size() != 12 || name.substr(8) != ".dat") return false;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        v[i] = name[i] - '0';
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int month = v[4] * 10 + v[5];
    const int day = v[6] * 10 + v[7];
    if (!IsValidDate(year, month, day)) return false;
    date = EncodeDate(year, month, day);
    return true;
}

// "%.f" rounds instead of cutting: 45000.75 would become "45001", the next day. Pass a whole day
// number, as SaveDiaryText does.
std::string DiaryIndexKey(double date) {
    return Printf("%.f", date);
}

// The line comes back untrimmed. An empty result means the whole text is blank, which
// SaveDiaryText takes as the order to delete the day.
std::string DiarySummaryOf(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (!Trim(line).empty()) return line;
    return {};
}

DiaryRead LoadDiaryText(double date, std::vector<std::string>& lines) {
    lines.clear();
    const std::string path = DiaryDayPath(date);
    if (!Exists(path)) return DiaryRead::Ok;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return DiaryRead::Unreadable;
    return ParseDiaryText(bytes, lines);
}

// Lines that read keep their order and bad ones are skipped, so after Damaged the result can be
// shorter than the file.
DiaryRead ParseDiaryText(std::string_view bytes, std::vector<std::string>& lines) {
    lines.clear();
    DiaryRead result = DiaryRead::Ok;
    std::string plain;
    for (const auto& line : SplitLines(bytes)) {
        if (Unprotects(line, plain))
            lines.push_back(std::move(plain));
        else
            result = DiaryRead::Damaged;
    }
    return result;
}

// Works in two stages, day file then index, and returns at the first failure with ok still false.
// A failure in the second stage leaves the day file already changed while the index keeps its old
// line.
DiarySave SaveDiaryText(const std::vector<std::string>& lines, double date) {
    DiarySave s;
    // The path, the key and the == tests against index keys below all rely on this one value.
    date = DateOf(date);
    if (!EnsureDirectory(DiaryFolderPath())) {
        s.error = "cannot create " + DiaryFolderPath();
        return s;
    }
    const std::string dayPath = DiaryDayPath(date);
    const std::string indexPath = DiaryIndexPath();
    std::vector<std::string> old;
    bool dayExists = false;
    if (!ReadForRewrite(dayPath, DayLinesSound, old, dayExists, s)) return s;
    s.summary = DiarySummaryOf(lines);
    const bool blank = s.summary.empty();

    if (blank) {
        // A blank text for a day that has no file is no error; its index line is still looked for
        // below.
        if (dayExists && !RemoveFile(dayPath)) {
            s.error = "cannot delete " + dayPath;
            return s;
        }
    } else {
        std::vector<std::string> protectedLines;
        protectedLines.reserve(lines.size());
        for (const auto& line : lines) protectedLines.push_back(Protect(line));
        if (!WriteOwnerOnly(dayPath, protectedLines, s)) return s;
    }

    std::vector<std::string> index;
    bool indexExists = false;
    if (!ReadForRewrite(indexPath, IndexLinesSound, index, indexExists, s)) return s;
    // Lines that did not read are kept beside by now, and would be kept again each save.
    std::erase_if(index, [](const std::string& l) { return !IndexLineSound(l); });
    if (blank) {
        if (indexExists) {
            double key = 0;
            // Removes each line with this key, duplicates included. A missing index is not created
            // just to leave a day out.
            std::erase_if(index,
                          [&](const std::string& l) { return IndexKey(l, key) && key == date; });
            if (!WriteOwnerOnly(indexPath, index, s)) return s;
        }
        s.ok = true;
        return s;
    }
    // The summary goes in at full length; ParseDiaryIndex cuts it when the index is loaded.
    const std::string entry = DiaryIndexKey(date) + "=" + Protect(s.summary);
    if (!indexExists) {
        // A one-line index over older day files would hide them from the manager; left
        // missing, the manager's next open rebuilds it with every day.
        if (!OtherDayFileExists(date) && !WriteOwnerOnly(indexPath, {entry}, s)) return s;
        s.ok = true;
        return s;
    }
    double key = 0;
    auto same = std::find_if(index.begin(), index.end(),
                             [&](const std::string& l) { return IndexKey(l, key) && key == date; });
    if (same != index.end()) {
        *same = entry;
    } else {
        // Keeps the index newest first. With keys 45002 and 45000, saving 45001 stops at 45000 and
        // inserts before it. When no key is earlier, find_if gives end() and the entry is
        // appended.
        auto earlier = std::find_if(index.begin(), index.end(), [&](const std::string& l) {
            return IndexKey(l, key) && key < date;
        });
        index.insert(earlier, entry);
    }
    if (!WriteOwnerOnly(indexPath, index, s)) return s;
    s.ok = true;
    return s;
}

DiaryIndexState LoadDiaryIndex(std::vector<DiaryDay>& days) {
    days.clear();
    const std::string path = DiaryIndexPath();
    if (!Exists(path)) return DiaryIndexState::Missing;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return DiaryIndexState::Unreadable;
    return ParseDiaryIndex(bytes, days);
}

DiaryIndexState ParseDiaryIndex(std::string_view bytes, std::vector<DiaryDay>& days) {
    days.clear();
    DiaryIndexState state = DiaryIndexState::Loaded;
    std::string plain;
    for (const auto& line : SplitLines(bytes)) {
        if (Trim(line).empty()) continue;
        DiaryDay day;
        // A bad line is left out and marks the index Damaged, while the lines after it are still
        // read. The order of the two tests matters: the substr needs the '=' that IndexKey found.
        if (!IndexKey(line, day.date) || !Unprotects(line.substr(line.find('=') + 1), plain)) {
            state = DiaryIndexState::Damaged;
            continue;
        }
        day.summary = CutBytes(plain, kDiarySummaryBytes);
        days.push_back(std::move(day));
    }
    return state;
}

// The index is read before any day file goes, so an index that cannot be read stops the delete
// with nothing removed.
DiaryDelete DeleteDiaryDays(const std::vector<double>& dates) {
    DiaryDelete d;
    const std::string indexPath = DiaryIndexPath();
    std::vector<std::string> index;
    bool indexExists = false;
    if (!ReadForRewrite(indexPath, IndexLinesSound, index, indexExists, d)) return d;
    std::erase_if(index, [](const std::string& l) { return !IndexLineSound(l); });
    for (double date : dates) {
        date = DateOf(date);
        const std::string dayPath = DiaryDayPath(date);
        std::vector<std::string> old;
        bool dayExists = false;
        // Leaves the loop instead of returning, so the index is still written for the days already
        // deleted.
        if (!ReadForRewrite(dayPath, DayLinesSound, old, dayExists, d)) break;
        if (dayExists && !RemoveFile(dayPath)) {
            d.error = "cannot delete " + dayPath;
            break;
        }
        // A day without a file counts as deleted as well, which lets an index line with no day
        // file behind it be removed.
        d.deleted.push_back(date);
        double key = 0;
        std::erase_if(index, [&](const std::string& l) { return IndexKey(l, key) && key == date; });
    }
    if (indexExists && !WriteOwnerOnly(indexPath, index, d)) return d;
    d.ok = d.error.empty();
    return d;
}

std::vector<double> ListDiaryDays() {
    std::vector<double> dates;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; it ends the loop,
    // and a missing folder gives an empty list. typeEc is separate, so a failed type check does
    // not end the listing.
    for (std::filesystem::directory_iterator it(DiaryFolderPath(), ec), end; !ec && it != end;
         it.increment(ec)) {
        double date = 0;
        if (!DiaryDayFromFileName(it->path().filename().string(), date)) continue;
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        dates.push_back(date);
    }
    std::sort(dates.begin(), dates.end(), std::greater<>());
    return dates;
}

// days_, protectedSummaries_ and stamps_ run in parallel: entry n of each belongs to the same day,
// so they must grow and shrink together.
DiaryIndexRebuild::DiaryIndexRebuild() {
    for (double date : ListDiaryDays()) days_.push_back({date, {}});
    protectedSummaries_.resize(days_.size());
    stamps_.resize(days_.size());
}

void DiaryIndexRebuild::Step(std::size_t n) {
    if (n >= days_.size()) return;
    days_[n].summary.clear();
    protectedSummaries_[n].clear();
    const std::string path = DiaryDayPath(days_[n].date);
    // The stamp is taken before the read. A save that lands between the two leaves an old stamp,
    // so Finish sees a difference and reads the day again; the other order could pair a new stamp
    // with old text.
    stamps_[n] = DiaryFileStampOf(path);
    // Only the summary line is unprotected: a step stays cheap whatever the day holds.
    std::string bytes, plain;
    if (!ReadFileBytes(path, bytes)) return;
    for (const auto& line : SplitLines(bytes)) {
        if (!Unprotects(line, plain) || plain.empty()) continue;
        days_[n].summary = CutBytes(plain, kDiarySummaryBytes);
        protectedSummaries_[n] = Protect(days_[n].summary);
        return;
    }
}

DiaryWrite DiaryIndexRebuild::Finish() {
    DiaryWrite w;
    // The scan is paced over minutes; what changed in the folder meanwhile counts.
    std::map<double, std::size_t> read;
    for (std::size_t i = 0; i < days_.size(); ++i) read.emplace(days_[i].date, i);
    // Moves the scan's results aside, so the three vectors can be filled again in the order of the
    // fresh listing.
    std::vector<DiaryDay> oldDays = std::move(days_);
    std::vector<std::string> oldSummaries = std::move(protectedSummaries_);
    std::vector<DiaryFileStamp> oldStamps = std::move(stamps_);
    days_.clear();
    protectedSummaries_.clear();
    stamps_.clear();
    for (const DayFileSeen& file : SeeDayFiles()) {
        const double date = file.date;
        auto it = read.find(date);
        if (it != read.end() && oldStamps[it->second].read && oldStamps[it->second] == file.stamp) {
            days_.push_back(std::move(oldDays[it->second]));
            protectedSummaries_.push_back(std::move(oldSummaries[it->second]));
            stamps_.push_back(oldStamps[it->second]);
            continue;
        }
        // Step works on an existing slot, so all three vectors get their new entry before it is
        // called.
        days_.push_back({date, {}});
        protectedSummaries_.emplace_back();
        stamps_.emplace_back();
        Step(days_.size() - 1);
    }
    std::vector<std::string> lines;
    lines.reserve(days_.size());
    for (std::size_t i = 0; i < days_.size(); ++i)
        lines.push_back(FloatToGeneral(days_[i].date) + "=" + protectedSummaries_[i]);
    std::vector<std::string> old;
    bool exists = false;
    if (!EnsureDirectory(DiaryFolderPath())) {
        w.error = "cannot create " + DiaryFolderPath();
        return w;
    }
    // old is not merged into the new index, which comes from the day files alone; the call is made
    // for the copy it keeps of an unsound index.
    if (!ReadForRewrite(DiaryIndexPath(), IndexLinesSound, old, exists, w)) return w;
    w.ok = WriteOwnerOnly(DiaryIndexPath(), lines, w);
    return w;
}

// days is copied after Finish, which may have changed the list, and is filled even when writing
// the index failed.
DiaryWrite RebuildDiaryIndex(std::vector<DiaryDay>& days) {
    DiaryIndexRebuild rebuild;
    for (std::size_t n = 0; n < rebuild.Count(); ++n) rebuild.Step(n);
    DiaryWrite w = rebuild.Finish();
    days = rebuild.Days();
    return w;
}

std::vector<std::string> SplitDiarySearchWords(std::string_view text) {
    const std::string trimmed = Trim(text);
    std::vector<std::string> words;
    if (trimmed.empty()) return words;
    const char cut = trimmed.find(',') != std::string::npos   ? ','
                     : trimmed.find(' ') != std::string::npos ? ' '
                                                              : '\0';
    std::size_t start = 0;
    while (true) {
        // A comma wins over blanks: "a b, c" gives "a b" and "c". Without either, cut is '\0' and
        // the whole text is one word. For the last part at is npos, and substr clamps the huge
        // length to the end.
        const std::size_t at = cut ? trimmed.find(cut, start) : std::string::npos;
        std::string word = Trim(std::string_view(trimmed).substr(start, at - start));
        // "삼성  매수" has an empty part between the blanks: it is no word, not one that
        // no line could hold.
        if (!word.empty()) words.push_back(std::move(word));
        if (at == std::string::npos) break;
        // start can reach the text's length but not pass it. "a," gives start 2, a valid empty
        // substr, and that part is dropped.
        start = at + 1;
    }
    return words;
}

// The words must share one line; words spread over several lines of a day do not match.
bool DiaryLinesMatch(const std::vector<std::string>& lines, const std::vector<std::string>& words) {
    if (words.empty()) return true;
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::all_of(words.begin(), words.end(),
                           [&](const std::string& w) { return HoldsWord(line, w); });
    });
}

bool DiaryDayMatches(double date, const std::vector<std::string>& words) {
    if (words.empty()) return true;
    std::vector<std::string> lines;
    // The result is not looked at: a damaged day is matched on the lines that did read, and an
    // unreadable one has no lines to match.
    LoadDiaryText(date, lines);
    return DiaryLinesMatch(lines, words);
}

std::vector<DiaryDay> SearchDiary(const std::vector<DiaryDay>& days,
                                  const std::vector<std::string>& words) {
    std::vector<DiaryDay> shown;
    for (const auto& day : days)
        if (DiaryDayMatches(day.date, words)) shown.push_back(day);
    return shown;
}

}  // namespace tolvan
