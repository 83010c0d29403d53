// tolvan-cli [--home DIR] COMMAND ARGS...
#include <iostream>
#include <optional>

#include "base/install.h"
#include "base/paths.h"
#include "cli/commands.h"

namespace {

constexpr const char* kUsage = "[--home DIR] COMMAND ARGS...  (tolvan-cli help lists the commands)";

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvan;
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::Context top{{}, std::cout, std::cerr};

    std::optional<std::string> home;
    // Only options before the command belong to tolvan-cli itself.
    while (!args.empty() && args[0].compare(0, 6, "--home") == 0) {
        if (args[0] == "--home" && args.size() >= 2 && !args[1].empty()) {
            home = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0].compare(0, 7, "--home=") == 0 && args[0].size() > 7) {
            home = args[0].substr(7);
            args.erase(args.begin());
        } else {
            return cli::UsageError(top, kUsage);
        }
    }
    if (args.empty()) return cli::UsageError(top, kUsage);
    std::string name = args[0];
    if (name == "--help" || name == "-h") name = "help";

    const cli::Command* command = nullptr;
    for (const auto& c : cli::Commands())
        if (c.name == name) command = &c;
    if (!command) {
        std::cerr << "tolvan-cli: unknown command '" << name << "'\n";
        return cli::UsageError(top, kUsage);
    }

    std::string exeFolder = CurrentExecutableFolder();
    std::string folder = ResolveProgramFolder(home, exeFolder);
    // Running on defaults that could never be saved would hide the mistake.
    if (std::string problem = ProgramFolderProblem(folder, command->setup); !problem.empty()) {
        std::cerr << "tolvan-cli: " << problem << "\n";
        return 2;
    }
    SetProgramFolder(folder, exeFolder, command->setup);
    SetInstall(LoadInstallConfig(ProgramFolder()));

    cli::Context ctx{std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr};
    int rc = command->run(ctx);
    // Output that never arrived (a full disk, a closed pipe) is not a success.
    if (!std::cout.flush() && rc == 0) {
        std::cerr << "tolvan-cli: cannot write the output\n";
        return 1;
    }
    return rc;
}
