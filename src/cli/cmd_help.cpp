// help: every command with its usage and a one-line description.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"

namespace tolvan::cli {

namespace {

int RunHelp(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "help");
    std::vector<const Command*> sorted;
    for (const auto& c : Commands()) sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
    std::size_t width = 0;
    for (const Command* c : sorted) width = std::max(width, c->usage.size());
    ctx.out << "usage: tolvan-cli [--home DIR] COMMAND ARGS...\n\ncommands:\n";
    for (const Command* c : sorted)
        ctx.out << "  " << c->usage << std::string(width - c->usage.size() + 2, ' ')
                << c->description << "\n";
    return 0;
}

const Registrar helpCommand{{"help", "help", "list every command", RunHelp, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
