/*
 * Keeps the table of commands that Registrar objects fill before main runs, and the helpers their
 * handlers share. Main finds a command by name through Commands() and calls it with the remaining
 * arguments. A handler takes its named options out of args first, so that what is left is either
 * positional or a mistake. Text comes in as UTF-8, is held as CP949 and is turned back to UTF-8
 * for output.
 */
#include "commands.h"

#include <ostream>

#include "base/files.h"
#include "base/text.h"

namespace tolvan::cli {

namespace {

std::vector<Command>& Registry() {
    // A local static is built on first use, so a Registrar in another source file can add to it
    // whatever the order of static initialisation.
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
                // ok is only ever lowered, never set to true, so a caller can set it once and test
                // it after several calls.
                ok = false;
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
            // The next argument is the value even when it starts with "--".
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
        // The "=" is part of the comparison, so "--out=a.ics" gives "a.ics" while "--output=a.ics"
        // does not match "--out". "--out=" gives an empty value and leaves ok alone.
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
            // Only the first occurrence goes; a repeated flag stays in args for the caller to
            // reject.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool IsWholeNumberText(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsDecimalText(const std::string& text, bool signedValue) {
    std::string_view s = text;
    if (signedValue && !s.empty() && s[0] == '-') s.remove_prefix(1);
    std::size_t point = s.find('.');
    // Without a point, npos makes this the whole text. "-12.5" with signedValue splits into "12"
    // and "5", while "5." and ".5" fail on their empty half.
    std::string_view whole = s.substr(0, point);
    if (!IsWholeNumberText(std::string(whole))) return false;
    return point == std::string_view::npos || IsWholeNumberText(std::string(s.substr(point + 1)));
}

bool ArgumentToCp949(Context& ctx, const std::string& utf8, std::string& cp949) {
    if (!IsValidUtf8(utf8)) {
        ctx.err << "tolvan-cli: the text is not valid UTF-8\n";
        return false;
    }
    cp949 = FromUtf8(utf8);
    // Characters that code page 949 lacks would be dropped without a word.
    if (ToUtf8(cp949) != utf8) {
        ctx.err << "tolvan-cli: the text has characters that code page 949 cannot hold\n";
        return false;
    }
    return true;
}

std::string OutField(std::string_view cp949) {
    std::string utf8 = ToUtf8(cp949);
    // No byte of a multi-byte UTF-8 character equals CR or LF, so replacing single bytes leaves
    // the other characters whole.
    for (char& c : utf8)
        if (c == '\r' || c == '\n') c = ' ';
    return utf8;
}

bool CheckReadable(Context& ctx, const std::string& path, const std::string& name) {
    if (MissingOrReadable(path)) return true;
    ctx.err << "tolvan-cli: cannot read " << name << "\n";
    return false;
}

}  // namespace tolvan::cli
