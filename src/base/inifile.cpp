#include "inifile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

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

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};

    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

}  // namespace

struct IniSnapshot {
    bool readable = true;  // missing, or a regular file that read
    std::vector<std::string> lines;
    Identity id;
    std::time_t takenAt = 0;  // when `id` was looked at
};

namespace {

// A modification this close to the moment of reading could be followed by another in
// the same tick of the file times, which the identity would not show.
constexpr std::time_t kSettledSeconds = 2;

bool Settled(const IniSnapshot& s) {
    return s.takenAt - s.id.mtime.tv_sec >= kSettledSeconds;
}

std::mutex cacheMutex;
std::unordered_map<std::string, std::shared_ptr<const IniSnapshot>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const IniSnapshot>> cache;
    return cache;
}
std::atomic<std::size_t> loads{0};

enum class Found { Missing, Regular, Other };

Found Look(const std::string& path, Identity& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? Found::Missing : Found::Other;
    if (!S_ISREG(st.st_mode)) return Found::Other;
    id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return Found::Regular;
}

// The file's lines now: from the copy in memory while the file is the one it was taken
// from, else read again (the identity is looked at before the read, so a change in
// between only makes the next read look again).
std::shared_ptr<const IniSnapshot> Current(const std::string& path) {
    static const auto missing = std::make_shared<const IniSnapshot>();
    static const auto unreadable =
        std::make_shared<const IniSnapshot>(IniSnapshot{false, {}, {}, 0});
    Identity id;
    Found found = Look(path, id);
    std::lock_guard lock(cacheMutex);
    auto& cache = Cache();
    if (found != Found::Regular) {
        cache.erase(path);
        return found == Found::Missing ? missing : unreadable;
    }
    auto it = cache.find(path);
    if (it != cache.end() && it->second->id == id && Settled(*it->second)) return it->second;
    auto snapshot = std::make_shared<IniSnapshot>();
    snapshot->id = id;
    snapshot->takenAt = std::time(nullptr);
    ++loads;
    if (!ReadLines(path, snapshot->lines)) {
        cache.erase(path);
        return unreadable;
    }
    cache[path] = snapshot;
    return snapshot;
}

// After a write of this process: the copy is what was written, as the file now is.
void Remember(const std::string& path, std::vector<std::string> lines) {
    Identity id;
    Found found = Look(path, id);
    std::lock_guard lock(cacheMutex);
    if (found != Found::Regular) {
        Cache().erase(path);
        return;
    }
    auto snapshot = std::make_shared<IniSnapshot>();
    snapshot->lines = std::move(lines);
    snapshot->id = id;
    snapshot->takenAt = std::time(nullptr);
    Cache()[path] = std::move(snapshot);
}

void Forget(const std::string& path) {
    std::lock_guard lock(cacheMutex);
    Cache().erase(path);
}

}  // namespace

std::size_t IniFileLoads() {
    return loads.load();
}

IniFile::IniFile(std::string path, FileAccess access) : path_(std::move(path)), access_(access) {}

std::shared_ptr<const IniSnapshot> IniFile::File() const {
    return held_ ? held_ : Current(path_);
}

void IniFile::Hold() {
    held_ = Current(path_);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    auto file = File();
    Location loc = Find(file->lines, section, key);
    if (loc.key < 0) return std::string(def);
    std::string k, v;
    KeyValue(file->lines[static_cast<std::size_t>(loc.key)], k, v);
    return v.empty() ? std::string(def) : v;
}

bool IniFile::Readable() const {
    return File()->readable;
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
    // The file as it is now, not as held: a write must not undo another's change.
    held_.reset();
    auto file = Current(path_);
    // A file that is there but cannot be read would be replaced by this one key alone.
    if (!file->readable) return false;
    std::vector<std::string> lines = file->lines;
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
    if (!WriteLines(path_, lines, access_)) {
        Forget(path_);
        return false;
    }
    Remember(path_, std::move(lines));
    return true;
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
