// Playlist lines (*.lst and the service's default list): a line read and written again
// reads the same, each field within its width.
#include <string>

#include "base/text.h"
#include "fuzz_check.h"
#include "playlist/playlist_store.h"

using namespace tolvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto lines = SplitLines(fuzz::Bytes(data, size));
    for (const TSongRecord& song : ParseSongLines(lines)) {
        FUZZ_CHECK(song.Key.size() <= kSongKeyBytes && song.Artist.size() <= kSongArtistBytes &&
                   song.Title.size() <= kSongTitleBytes &&
                   song.VideoCode.size() <= kSongCodeBytes &&
                   song.Duration.size() <= kSongDurationBytes);
        FUZZ_CHECK(song.PlaySeconds == PlaySecondsOf(song.Duration));
        const std::string written = SongLine(song);
        FUZZ_CHECK(SplitLines(written).size() == 1);
        FUZZ_CHECK(fuzz::ReadsBackAs(SongLine(ParseSongLine(written)), written));
    }
    return 0;
}
