// tolvan-cli: every command lives in a cmd_*.cpp file and registers itself here.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/paths.h"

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
    // ReadOnly for a command that only reads: the program folder is then neither
    // created nor prepared (no sub-folders, no sounds copied).
    FolderSetup setup = FolderSetup::Prepare;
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

// Numbers as typed on a command line, strictly: digits only for a whole number; an
// optional "-" (with `signedValue`), digits and an optional "." with digits for a
// decimal. No blanks, separators, exponents or words.
bool IsWholeNumberText(const std::string& text);
bool IsDecimalText(const std::string& text, bool signedValue);

// A UTF-8 argument in CP949; false (with the reason on err) when it is not valid UTF-8
// or holds characters that code page 949 cannot.
bool ArgumentToCp949(Context& ctx, const std::string& utf8, std::string& cp949);

// A CP949 text for one field of the output, in UTF-8: a CR or LF inside it is written
// as a blank, so that it never splits a line of the output into two.
std::string OutField(std::string_view cp949);

// Nothing there (reads as empty), or a regular file that reads; false with the program's
// error text on err for a folder, a FIFO, a device or an unreadable file in its place.
bool CheckReadable(Context& ctx, const std::string& path, const std::string& name);

}  // namespace tolvan::cli
