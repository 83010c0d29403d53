/*
 * Turns start at login on and off by writing or deleting one desktop entry, and reads that entry
 * back to tell the current state. SetAutostart gets its text from AutostartEntry, which passes the
 * program path through DesktopExecArgument. The file's path is worked out from the environment on
 * each call, so reading and writing meet at the same file only while XDG_CONFIG_HOME and HOME stay
 * unchanged.
 */
#include "base/autostart.h"

#include <cstdlib>
#include <filesystem>

#include "base/files.h"
#include "base/text.h"

namespace tolvan {

namespace fs = std::filesystem;

namespace {

// The XDG rules ignore a relative $XDG_CONFIG_HOME.
std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/root") + "/.config";
}

std::string AutostartFolder() {
    return ConfigFolder() + "/autostart";
}

}  // namespace

std::string AutostartFilePath() {
    return AutostartFolder() + "/tolvan.desktop";
}

std::string RunningProgramPath() {
    std::error_code ec;
    // With the error code passed in, a failed read gives an empty path instead of throwing.
    std::string path = fs::read_symlink("/proc/self/exe", ec).string();
    // A program replaced by an upgrade while it runs reads as "<path> (deleted)"; the
    // session should start the new file at that path.
    const std::string deleted = " (deleted)";
    // The suffix is cut only when no file has the full name, so a program really named "x
    // (deleted)" keeps its path.
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        !FileExists(path))
        path.resize(path.size() - deleted.size());
    return path;
}

// The order of the three passes matters, since each one escapes the output of the one before. For
// /opt/a$b, quoting gives "/opt/a\$b" and the string escapes then give "/opt/a\\$b".
std::string DesktopExecArgument(const std::string& argument) {
    std::string quoted = argument;
    // An empty argument becomes a pair of quotes, otherwise it would vanish from the Exec line.
    if (argument.empty() ||
        argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos) {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    // A '%' would start a field code.
    std::string exec;
    for (char c : quoted) exec += c == '%' ? std::string("%%") : std::string(1, c);
    // The Exec value is itself a string value, whose escapes come on top.
    std::string value;
    for (char c : exec) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string AutostartEntry(const std::string& program) {
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Tolvan\n"
               "Name[ko]=톨반\n"
               "Comment=스마트 주식 관리\n"
               "Exec=") +
           DesktopExecArgument(program) + "\nIcon=" + kDesktopAppId +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEnabled() {
    std::vector<std::string> lines;
    if (!FileExists(AutostartFilePath()) || !ReadLines(AutostartFilePath(), lines)) return false;
    bool inEntry = false;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // A key counts only inside this group; the same key under another header is skipped.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inEntry || eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    return true;
}

bool SetAutostart(bool on, const std::string& program) {
    // Switching off twice succeeds, because RemoveFile counts a missing file as removed.
    if (!on) return RemoveFile(AutostartFilePath());
    // The folder must exist first: the atomic write creates its temporary file there.
    return EnsureDirectory(AutostartFolder()) &&
           WriteFileAtomic(AutostartFilePath(), AutostartEntry(program));
}

}  // namespace tolvan
