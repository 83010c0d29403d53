#include "commands.h"

#include <ostream>

namespace tolvan::cli {

namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

}  // namespace

Registrar::Registrar(Command command) {
    Registry().push_back(std::move(command));
}

const std::vector<Command>& Commands() {
    return Registry();
}

int UsageError(Context& ctx, const std::string& usage) {
    ctx.err << "usage: tolvan-cli " << usage << "\n";
    return 2;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value,
                bool& ok) {
    const std::string prefix = "--" + name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == prefix) {
            if (i + 1 >= args.size()) {
                ok = false;
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
        if (args[i].compare(0, prefix.size() + 1, prefix + "=") == 0) {
            value = args[i].substr(prefix.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
    const std::string flag = "--" + name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

}  // namespace tolvan::cli
