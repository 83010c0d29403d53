// tolvan-cli: every command lives in a cmd_*.cpp file and registers itself here.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tolvan::cli {

struct Context {
    std::vector<std::string> args;  // after the command name, UTF-8 as typed
    std::ostream& out;
    std::ostream& err;
};

// Exit codes: 0 success, 1 failure (program's error text on err), 2 usage error.
using CommandFn = std::function<int(Context&)>;

struct Command {
    std::string name;
    std::string usage;        // e.g. "protect [--passphrase P] TEXT..."
    std::string description;  // one line for `help`
    CommandFn run;
};

// Commands register at static initialisation: static Registrar r{{...}};
struct Registrar {
    explicit Registrar(Command command);
};
const std::vector<Command>& Commands();

// Prints "usage: tolvan-cli <usage>" on err and returns 2.
int UsageError(Context& ctx, const std::string& usage);

// Removes "--name VALUE" from args; false when absent. Sets ok=false when the value is missing.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value,
                bool& ok);
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace tolvan::cli
