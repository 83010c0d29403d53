#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "clock.h"
#include "datetime.h"
#include "text.h"

namespace tolvan {

namespace {

// Temporary files carry this prefix, so the start-up sweep removes nothing else.
constexpr const char* kTempPrefix = ".tolvan-tmp.";

bool ReadAll(int fd, std::string& data) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        data.append(buf, static_cast<std::size_t>(n));
    }
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write replaces: `path` itself, or the end of its chain of symbolic links
// (which need not exist yet). False for a loop or a path that cannot be looked at.
bool WriteTarget(const std::string& path, std::string& target) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            target = p;
            return errno == ENOENT;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = p;
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), link, sizeof link - 1);
        if (n <= 0) return false;
        std::string to(link, static_cast<std::size_t>(n));
        p = to[0] == '/' ? to : FolderOf(p) + "/" + to;
    }
    return false;
}

enum class Existing { Missing, NotRegular, Differs, Same };

// What stands at `target` now; `st` gets its status when it exists.
Existing SameContent(const std::string& target, std::string_view bytes, struct stat& st) {
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Existing::Missing;
        // Unreadable but there (no read permission): still replaced, as before.
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return Existing::Differs;
        return errno == EACCES ? Existing::Differs : Existing::NotRegular;
    }
    Existing result = Existing::Differs;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = Existing::NotRegular;
    } else if (static_cast<std::size_t>(st.st_size) == bytes.size()) {
        std::string current;
        if (ReadAll(fd, current) && current == bytes) result = Existing::Same;
    }
    ::close(fd);
    return result;
}

// A temporary file younger than this may belong to a write that has not locked it yet.
constexpr std::time_t kStaleAfterSeconds = 2;

bool IsStale(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                 std::time(nullptr) - st.st_mtime >= kStaleAfterSeconds &&
                 ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}

int SweepFolder(const std::string& folder, int depth) {
    // The program's own sub-folders are one level deep; a folder given by mistake (a
    // home folder) is not walked through.
    if (depth > 1) return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> subfolders;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = base + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            subfolders.push_back(path);
        } else if (S_ISREG(st.st_mode) && IsTemporaryFileName(name) && IsStale(path) &&
                   ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    for (const auto& sub : subfolders) removed += SweepFolder(sub, depth + 1);
    return removed;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Read from /proc without setting it: umask() itself can only be read by changing it,
// and other threads creating files meanwhile would get the wrong mode. Where /proc
// gives no answer, owner-only is the choice that exposes nothing.
mode_t CurrentUmask() {
    constexpr mode_t kFallback = 077;
    std::string status;
    if (!ReadFileBytes("/proc/self/status", status)) return kFallback;
    std::size_t at = status.find("\nUmask:");
    if (at == std::string::npos) return kFallback;
    std::size_t i = at + 7;
    while (i < status.size() && (status[i] == ' ' || status[i] == '\t')) ++i;
    mode_t mask = 0;
    std::size_t digits = 0;
    for (; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i, ++digits)
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(status[i] - '0'));
    if (digits == 0 || digits > 4) return kFallback;
    return mask & 0777;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EnsureDirectory(const std::string& path) {
    if (DirectoryExists(path)) return true;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return DirectoryExists(path);
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool MissingOrReadable(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    bool ok = ReadAll(fd, data);
    ::close(fd);
    if (ok) bytes = std::move(data);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileAccess access) {
    std::string target;
    if (!WriteTarget(path, target)) return false;
    std::string folder = FolderOf(target);
    std::string name = NameOf(target);
    if (name.empty()) return false;

    struct stat st {};
    bool exists = false;
    switch (SameContent(target, bytes, st)) {
        case Existing::Same:
            return true;
        case Existing::NotRegular:
            return false;
        case Existing::Differs:
            exists = true;
            break;
        case Existing::Missing:
            break;
    }

    // A long name is cut in the temporary name so that it stays within NAME_MAX.
    std::string temp = folder + "/" + kTempPrefix + name.substr(0, 200) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Held until the rename is done (or this process dies): the start-up sweep leaves a
    // locked temporary file alone, since its write is still running.
    ::flock(fd, LOCK_EX);

    // Keep the permissions of the file being replaced; a new file gets what open() would
    // give it under the user's umask (mkstemp's 0600 would surprise, 0644 may expose),
    // or owner-only for protected data.
    mode_t mode = exists                            ? (st.st_mode & 07777)
                  : access == FileAccess::OwnerOnly ? mode_t(0600)
                                                    : (0666 & ~CurrentUmask());
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    // Closed only now, which lets the lock go: the bytes were synced, so a late error of
    // close cannot lose them.
    ::close(fd);
    if (!ok) return false;
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    lines = SplitLines(bytes);
    return true;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, FileAccess access) {
    return WriteFileAtomic(path, JoinLinesCrLf(lines), access);
}

std::string KeepCopyBeside(const std::string& path, std::string_view bytes) {
    const std::string stem =
        path + ".unread-" + FormatDateTime("yyyymmdd-hhnnss", AppClock().Now());
    for (int n = 0; n < 100; ++n) {
        const std::string name = n == 0 ? stem : stem + "-" + std::to_string(n);
        // O_EXCL: a name already taken (by anything, a link included) is never written.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        const bool ok = done == bytes.size() && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok) {
            ::unlink(name.c_str());
            return {};
        }
        return name;
    }
    return {};
}

bool IsTemporaryFileName(std::string_view name) {
    const std::string_view prefix = kTempPrefix;
    // prefix, at least one byte of the file's name, "." and mkstemp's six characters
    if (name.size() < prefix.size() + 8 || name.substr(0, prefix.size()) != prefix) return false;
    std::string_view tail = name.substr(name.size() - 7);
    if (tail[0] != '.') return false;
    for (char c : tail.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
    return SweepFolder(folder, 0);
}

}  // namespace tolvan
