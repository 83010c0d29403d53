// help: every command with its usage and a one-line description.
#include <algorithm>
#include <ostream>
#include <string>

#include "cli/commands.h"

namespace tolvan::cli {

namespace {

int RunHelp(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "help");
    std::vector<const Command*> sorted;
    for (const auto& c : Commands()) sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
    // Usages longer than the column put their description on the next line.
    constexpr std::size_t kColumn = 40;
    ctx.out << "usage: tolvan-cli [--home DIR] COMMAND ARGS...\n\ncommands:\n";
    for (const Command* c : sorted) {
        ctx.out << "  " << c->usage;
        if (c->usage.size() + 2 > kColumn)
            ctx.out << "\n" << std::string(kColumn + 2, ' ');
        else
            ctx.out << std::string(kColumn - c->usage.size(), ' ');
        ctx.out << c->description << "\n";
    }
    return 0;
}

const Registrar helpCommand{{"help", "help", "list every command", RunHelp, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
