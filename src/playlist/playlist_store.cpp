/*
 * Turns list lines into song records and back, and keeps them as list files in the program folder.
 * ReadPlaylist is the way in: an empty name fetches the default list over HTTP, a plain name is
 * read from disk, and both end in ParseSongLines. LoadPlaylist drops the status, while
 * LoadStartPlaylist uses it to fall back to the default list. IsPlainListName is asked before a
 * given name becomes part of a path.
 */
#include "playlist_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "base/files.h"
#include "base/format.h"
#include "base/http.h"
#include "base/ids.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

// "3:45" gives 3 * 60 + 45 + 1 = 226. The sum is made in 64 bits because large minutes times 60
// would overflow int32 before the clamp.
int32_t PlaySecondsOf(std::string_view duration) {
    std::string rest(duration);
    const std::string minutes = SplitFirst(":", rest);
    const int64_t total =
        int64_t{ParseInt32(minutes).value_or(0)} * 60 + ParseInt32(rest).value_or(0) + 1;
    // A made-up duration must not wrap into a negative running time.
    return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Each SplitFirst takes one field off the front of `rest`. What remains after the third "|" is the
// duration, so a further "|" stays inside it.
TSongRecord ParseSongLine(std::string_view line) {
    TSongRecord s;
    std::string rest(line);
    s.Key = CutBytes(SplitFirst("=", rest), kSongKeyBytes);
    s.Artist = CutBytes(SplitFirst("|", rest), kSongArtistBytes);
    s.Title = CutBytes(SplitFirst("|", rest), kSongTitleBytes);
    s.VideoCode = CutBytes(SplitFirst("|", rest), kSongCodeBytes);
    s.Duration = CutBytes(rest, kSongDurationBytes);
    s.PlaySeconds = PlaySecondsOf(s.Duration);
    return s;
}

// Nothing is escaped: a "|" or line end inside a field would shift the fields when the line is
// read back. PlaySeconds is left out, as ParseSongLine derives it.
std::string SongLine(const TSongRecord& s) {
    return s.Key + "=" + s.Artist + "|" + s.Title + "|" + s.VideoCode + "|" + s.Duration;
}

std::vector<TSongRecord> ParseSongLines(const std::vector<std::string>& lines) {
    std::vector<TSongRecord> songs;
    songs.reserve(lines.size());
    for (const auto& line : lines)
        if (!Trim(line).empty()) songs.push_back(ParseSongLine(line));
    return songs;
}

// The explicit length 3 brings the NUL into the set; without it the literal would end before that
// character.
bool IsPlainListName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsValidVideoCode(std::string_view code) {
    if (code.empty()) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

PlaylistRead ReadPlaylist(const std::string& name) {
    PlaylistRead r;
    if (name.empty()) {
        std::vector<std::string> lines;
        if (FetchLines(Install().serviceHost + "/program/movietime.dat", lines))
            r.songs = ParseSongLines(lines);
        return r;
    }
    if (!IsPlainListName(name)) {
        r.status = PlaylistStatus::Refused;
        return r;
    }
    // Existence is tested first so that Missing and Unreadable can be told apart.
    const std::string path = ProgramFolder() + name;
    if (!FileExists(path)) {
        r.status = PlaylistStatus::Missing;
        return r;
    }
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        r.status = PlaylistStatus::Unreadable;
        return r;
    }
    r.songs = ParseSongLines(lines);
    return r;
}

std::vector<TSongRecord> LoadPlaylist(const std::string& name) {
    return ReadPlaylist(name).songs;
}

// A readable file without entries still counts as Ok and gives an empty list, not the default one.
std::vector<TSongRecord> LoadStartPlaylist(const std::string& songList) {
    if (!songList.empty() && IsPlainListName(songList)) {
        PlaylistRead r = ReadPlaylist(songList);
        if (r.status == PlaylistStatus::Ok) return std::move(r.songs);
    }
    return LoadPlaylist({});
}

std::vector<std::string> ListFileNames() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(ProgramFolder().c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // A bare ".lst" is too short and is skipped; "A.LST" passes.
        if (name.size() <= 4 || LowerAscii(name.substr(name.size() - 4)) != ".lst") continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed, while a folder named
        // "x.lst" is not.
        if (::stat((ProgramFolder() + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// With mylist.lst and mylist2.lst present this gives mylist3.lst. No file is created, so the name
// is not reserved.
std::string ProposedListName() {
    std::string name = "mylist.lst";
    for (int n = 2; FileExists(ProgramFolder() + name); ++n) name = Printf("mylist%d.lst", n);
    return name;
}

bool SavePlaylist(const std::string& name, const std::vector<TSongRecord>& songs) {
    if (!IsPlainListName(name)) return false;
    std::vector<std::string> lines;
    lines.reserve(songs.size());
    for (const auto& s : songs) lines.push_back(SongLine(s));
    return WriteLines(ProgramFolder() + name, lines);
}

std::string NextSongKey(const std::vector<TSongRecord>& songs) {
    std::vector<std::string> keys;
    keys.reserve(songs.size());
    for (const auto& s : songs) keys.push_back(s.Key);
    return NextEntryId("mv", keys);
}

std::string SongCaption(const TSongRecord& s) {
    return "[" + s.Artist + "] " + s.Title;
}

}  // namespace tolvan
