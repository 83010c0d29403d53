// paths: where this program finds its folder and the parts of its install, the same
// lookups the window program makes (an installed program keeps its parts outside bin/).
#include <ostream>
#include <string>

#include "base/files.h"
#include "base/modules.h"
#include "base/paths.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

// A Qt binary resource file begins with "qres"; anything else there would not open.
bool IsResourceLibrary(const std::string& path) {
    std::string bytes;
    return ReadFileBytes(path, bytes) && bytes.compare(0, 4, "qres") == 0;
}

int RunPaths(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "paths");
    const std::string library = ResourceLibraryPath();
    const std::string sounds = InstallSoundFolder();
    const std::string reader = PrivateProgramPath("tolvan-disclosure-reader");
    ctx.out << "ProgramFolder=" << ProgramFolder() << "\n";
    ctx.out << "ResourceLibrary=" << (IsResourceLibrary(library) ? library : "") << "\n";
    ctx.out << "Sounds=" << (DirectoryExists(sounds) ? sounds : "") << "\n";
    ctx.out << "DisclosureReader=" << (FileExists(reader) ? reader : "") << "\n";
    return 0;
}

const Registrar pathsCommand{{"paths", "paths",
                              "the program folder, the resource library, the install's sounds "
                              "and the disclosure reader as found (empty: not found)",
                              RunPaths, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
