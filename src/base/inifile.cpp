#include "inifile.h"

#include "cipher.h"
#include "files.h"
#include "text.h"

namespace tolvan {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return CompareTextNoCase(a, b) == 0;
}

// "[name]" -> name; false for any other line.
bool SectionName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(std::string_view(t).substr(1, close - 1));
    return true;
}

// "key=value" -> key and value, both trimmed; comments and other lines are not keys.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    std::string t = TrimLeft(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(std::string_view(t).substr(0, eq));
    value = Trim(std::string_view(t).substr(eq + 1));
    return !key.empty();
}

struct Location {
    std::ptrdiff_t section = -1;   // index of the header line
    std::ptrdiff_t key = -1;       // index of the key line
    std::ptrdiff_t insertAt = -1;  // after the last non-blank line of the section
};

Location Find(const std::vector<std::string>& lines, std::string_view section,
              std::string_view key) {
    Location loc;
    std::string name, k, v;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (SectionName(lines[i], name)) {
            if (inSection) break;  // the first matching section is the one used
            inSection = EqualNoCase(name, section);
            if (inSection) loc.section = loc.insertAt = static_cast<std::ptrdiff_t>(i) + 1;
            if (inSection) loc.section -= 1;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i]).empty()) loc.insertAt = static_cast<std::ptrdiff_t>(i) + 1;
        if (loc.key < 0 && KeyValue(lines[i], k, v) && EqualNoCase(k, key))
            loc.key = static_cast<std::ptrdiff_t>(i);
    }
    return loc;
}

// A line end inside a value would split it into other keys of the file.
std::string OneLine(std::string_view value) {
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

IniFile::IniFile(std::string path, FileAccess access) : path_(std::move(path)), access_(access) {}

std::vector<std::string> IniFile::Load() const {
    std::vector<std::string> lines;
    if (!ReadLines(path_, lines)) lines.clear();
    return lines;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    std::vector<std::string> lines = Load();
    Location loc = Find(lines, section, key);
    if (loc.key < 0) return std::string(def);
    std::string k, v;
    KeyValue(lines[static_cast<std::size_t>(loc.key)], k, v);
    return v.empty() ? std::string(def) : v;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return ParseInt32(ReadString(section, key)).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::string IniFile::ReadProtected(std::string_view section, std::string_view key) const {
    return UnprotectOrEmpty(ReadString(section, key));
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::vector<std::string> lines;
    // A file that is there but cannot be read would be replaced by this one key alone.
    if (!ReadLines(path_, lines) && FileExists(path_)) return false;
    Location loc = Find(lines, section, key);
    std::string line = std::string(key) + "=" + OneLine(value);
    if (loc.key >= 0) {
        // Already so: the file is left as it is (its line ends, its blank lines).
        if (lines[static_cast<std::size_t>(loc.key)] == line) return true;
        lines[static_cast<std::size_t>(loc.key)] = line;
    } else if (loc.section >= 0) {
        lines.insert(lines.begin() + loc.insertAt, line);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(line);
    }
    return WriteLines(path_, lines, access_);
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteProtected(std::string_view section, std::string_view key,
                             std::string_view plain) {
    return WriteString(section, key, Protect(plain));
}

bool IniFile::HasValue(std::string_view section, std::string_view key) const {
    return !ReadString(section, key).empty();
}

}  // namespace tolvan
