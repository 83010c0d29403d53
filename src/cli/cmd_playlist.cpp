// playlist: the entries of a list file, or of the service host's default list.
#include <ostream>

#include "base/text.h"
#include "cli/commands.h"
#include "playlist/playlist_store.h"

namespace tolvan::cli {

namespace {

// Prints the songs of a playlist, one row of six fields each, in the order the list holds them. A
// given name is converted and checked before anything is read, and the name stays empty when no
// argument is given, which asks for the default list.
constexpr const char* kUsage = "playlist [NAME]";

int RunPlaylist(Context& ctx) {
    if (ctx.args.size() > 1) return UsageError(ctx, kUsage);
    std::string name;
    if (!ctx.args.empty()) {
        // Exit code 2 means the name itself was refused; 1 is kept for a list that could not be
        // read.
        if (!ArgumentToCp949(ctx, ctx.args[0], name)) return 2;
        // Keeps the read inside the program folder: a name that is not a plain file name is turned
        // away before ReadPlaylist sees it.
        if (!IsPlainListName(name)) {
            ctx.err << "not a list file name of the program folder: " << ctx.args[0] << "\n";
            return 2;
        }
    }
    const PlaylistRead r = ReadPlaylist(name);
    if (r.status == PlaylistStatus::Missing) {
        ctx.err << ctx.args[0] << ": no such list file\n";
        return 1;
    }
    if (r.status != PlaylistStatus::Ok) {
        ctx.err << ctx.args[0] << ": the list file cannot be read\n";
        return 1;
    }
    for (const auto& s : r.songs)
        ctx.out << OutField(s.Key) << "|" << OutField(s.Artist) << "|" << OutField(s.Title) << "|"
                << OutField(s.VideoCode) << "|" << OutField(s.Duration) << "|" << s.PlaySeconds
                << "\n";
    return 0;
}

const Registrar playlistCommand{{"playlist", kUsage,
                                 "the entries of a playlist (no NAME: the default list)",
                                 RunPlaylist, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
