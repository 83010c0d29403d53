// The video playlist: entries, the list line format, list files and the default list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// Text fields hold code-page-949 bytes, cut at their byte limits.
struct TSongRecord {
    std::string Key;        // 7 bytes, "mv" and five digits for entries made here
    std::string Artist;     // 100 bytes
    std::string Title;      // 255 bytes
    std::string VideoCode;  // 20 bytes
    std::string Duration;   // 20 bytes, "m:ss"
    int32_t PlaySeconds = 1;
};

inline constexpr std::size_t kSongKeyBytes = 7;
inline constexpr std::size_t kSongArtistBytes = 100;
inline constexpr std::size_t kSongTitleBytes = 255;
inline constexpr std::size_t kSongCodeBytes = 20;
inline constexpr std::size_t kSongDurationBytes = 20;

// Minutes * 60 + seconds + 1; a part that is not a number counts 0. Held to int32.
int32_t PlaySecondsOf(std::string_view duration);

// "key=artist|title|code|m:ss". After each cut the rest is trimmed, the field itself not.
TSongRecord ParseSongLine(std::string_view line);
std::string SongLine(const TSongRecord& song);
// Every line but blank ones (a blank line is no entry).
std::vector<TSongRecord> ParseSongLines(const std::vector<std::string>& lines);

// A list file name must name a file of the program folder itself: no separator, not "."
// or "..", not empty.
bool IsPlainListName(std::string_view name);
// The video site's code characters: letters, digits, '-' and '_'. Empty is not a code.
bool IsValidVideoCode(std::string_view code);

enum class PlaylistStatus {
    Ok,
    Refused,     // the name is not a plain file name
    Missing,     // no such list file
    Unreadable,  // there, but not a regular readable file
};
struct PlaylistRead {
    PlaylistStatus status = PlaylistStatus::Ok;
    std::vector<TSongRecord> songs;
};
// The list file `name` (CP949) of the program folder, or with an empty name the default
// list from the service host (a failed request gives an empty list, Ok).
PlaylistRead ReadPlaylist(const std::string& name);
// ReadPlaylist's songs; empty when the name fails.
std::vector<TSongRecord> LoadPlaylist(const std::string& name);
// The list played at start: `songList` when it is a plain name of an existing file, else
// the default list.
std::vector<TSongRecord> LoadStartPlaylist(const std::string& songList);

// "*.lst" regular files of the program folder, sorted by name.
std::vector<std::string> ListFileNames();
// "mylist.lst" when free, else "mylist%d.lst" with the smallest free number from 2.
std::string ProposedListName();
// Writes every entry as a list line to `name` in the program folder.
bool SavePlaylist(const std::string& name, const std::vector<TSongRecord>& songs);

// "mv" and five digits over the list's keys.
std::string NextSongKey(const std::vector<TSongRecord>& songs);
// "[artist] title" for the choosers.
std::string SongCaption(const TSongRecord& song);

}  // namespace tolvan
