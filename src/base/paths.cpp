/*
 * Decides which folders the program uses for its data, its resources, its sounds and the user's
 * documents. Two process-wide strings, the program folder and the executable folder, hold the
 * result; SetProgramFolder fills them, and the getters work out a value on first use if it has not
 * run. With FolderSetup::ReadOnly, the checking and setting functions create nothing on disk.
 * Folders kept in the two strings end with '/', so names are simply appended to them.
 */
#include "paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files.h"
#include "text.h"

namespace tolvan {

namespace fs = std::filesystem;

namespace {

// An empty folder becomes "/", the root, so an empty argument has to be caught before this call
// where it means "not given".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? home : "/root";
    // "/home/me/" would give "/home/me//Documents" in every path shown to the user.
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Only an absolute path counts; an unset, empty or relative variable gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : fallback;
}

// Empty means not set yet; ProgramFolder fills it on demand.
std::string& ProgramFolderRef() {
    static std::string folder;
    return folder;
}

std::string& ExecutableFolderRef() {
    static std::string folder;
    return folder;
}

// Through a temporary file and a rename, so a full disk never leaves a cut sound.
void CopyMissingSounds(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A folder that cannot be opened gives the end iterator, so nothing is copied.
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string target = to + "/" + entry.path().filename().string();
        struct stat st {};
        // lstat sees a link itself, even a dangling one, where stat would report the latter as
        // missing.
        if (::lstat(target.c_str(), &st) == 0) {
            // A link, a folder or a non-empty file is the user's; an empty one is a failed
            // copy. A FIFO, socket or device node holds no sound (a FIFO would hang the
            // player): only its name goes, for the install's file.
            if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) continue;
            if (S_ISREG(st.st_mode) ? st.st_size > 0 : !RemoveFile(target)) continue;
        } else if (errno != ENOENT) {
            continue;
        }
        std::string bytes;
        if (ReadFileBytes(entry.path().string(), bytes) && !bytes.empty())
            WriteFileAtomic(target, bytes);
    }
}

// <exe>/../share/tolvan/: where an installed program keeps its read-only data.
std::string SharedDataFolder() {
    // The executable folder ends with '/', so the first parent_path only drops the slash:
    // "/usr/bin/" becomes "/usr/bin", then "/usr", and the result is "/usr/share/tolvan/".
    fs::path exe = fs::path(ExecutableFolder()).parent_path();
    return WithSlash((exe.parent_path() / "share" / "tolvan").string());
}

}  // namespace

// An explicit home wins. Next comes the executable's folder, if it is writable and holds the
// resource file, and last the user's data folder, such as "/home/me/.local/share/tolvan/".
std::string ResolveProgramFolder(const std::optional<std::string>& home,
                                 const std::string& executableFolder) {
    if (home && !home->empty()) {
        std::error_code ec;
        fs::path p = fs::absolute(*home, ec);
        return WithSlash(ec ? *home : p.lexically_normal().string());
    }
    std::string exe = WithSlash(executableFolder);
    if (!executableFolder.empty() && ::access(exe.c_str(), W_OK) == 0 &&
        FileExists(exe + "rscdata.rcc"))
        return exe;
    std::string data = EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    return WithSlash(data) + "tolvan/";
}

// An empty result means no problem was found; any other text is the message.
std::string ProgramFolderProblem(const std::string& folder, FolderSetup setup) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return "the program folder " + path + " is not a folder";
    }
    if (setup == FolderSetup::Prepare) {
        std::error_code ec;
        fs::create_directories(path, ec);
        // The folder is what counts, not ec: if another process made it meanwhile, that is still
        // success.
        if (DirectoryExists(path)) return {};
        return "the program folder " + path + " cannot be created" +
               (ec ? ": " + ec.message() : std::string());
    }
    // Read-only: fine when it could be made, that is when the nearest existing folder
    // above it is a folder.
    if (errno != ENOENT) return "the program folder " + path + ": " + std::strerror(errno);
    // For "/a/b/c" with only "/a" present, this looks at "/a/b", then "/a", and accepts.
    fs::path up = fs::path(path).parent_path();
    for (; !up.empty(); up = up.parent_path()) {
        if (::stat(up.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return {};
            return "the program folder " + path + " cannot be created: " + up.string() +
                   " is not a folder";
        }
        if (errno != ENOENT) return "the program folder " + path + ": " + std::strerror(errno);
        // The parent of "/" is "/" itself, so without this the loop would not end.
        if (up == up.parent_path()) break;
    }
    return {};
}

void SetProgramFolder(const std::string& folder, const std::string& executableFolder,
                      FolderSetup setup) {
    ProgramFolderRef() = WithSlash(folder);
    // Set before InstallSoundFolder is called below, because that looks beside this folder.
    ExecutableFolderRef() =
        executableFolder.empty() ? CurrentExecutableFolder() : WithSlash(executableFolder);
    if (setup == FolderSetup::ReadOnly) return;
    const std::string& home = ProgramFolderRef();
    EnsureDirectory(home);
    for (const char* sub : {"trade", "diary", "schedule", "sound"}) EnsureDirectory(home + sub);
    std::error_code ec;
    std::string installSounds = InstallSoundFolder();
    // When both names lead to the same folder there is nothing to copy. If the comparison fails it
    // returns false, and the copy goes ahead.
    if (DirectoryExists(installSounds) && !fs::equivalent(installSounds, home + "sound", ec))
        CopyMissingSounds(installSounds, home + "sound");
}

int SweepStaleTemporaryFiles() {
    return RemoveStaleTemporaryFiles(ProgramFolder());
}

const std::string& ProgramFolder() {
    std::string& folder = ProgramFolderRef();
    // This only picks the path; no folder is created and no sound copied, unlike SetProgramFolder
    // with Prepare.
    if (folder.empty()) folder = ResolveProgramFolder(std::nullopt, ExecutableFolder());
    return folder;
}

const std::string& ExecutableFolder() {
    std::string& folder = ExecutableFolderRef();
    if (folder.empty()) folder = CurrentExecutableFolder();
    return folder;
}

std::string CurrentExecutableFolder() {
    std::error_code ec;
    // The link names the real binary, so starting through a symbolic link still gives the folder
    // the binary lies in. The working directory is the fallback.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return WithSlash(fs::current_path(ec).string());
    return WithSlash(exe.parent_path().string());
}

std::string ResourceLibraryPath() {
    std::string beside = ExecutableFolder() + "rscdata.rcc";
    if (FileExists(beside)) return beside;
    std::string shared = SharedDataFolder() + "rscdata.rcc";
    if (FileExists(shared)) return shared;
    // The last choice is returned without a check, so the caller may get a path where no file
    // exists.
    return ProgramFolder() + "rscdata.rcc";
}

std::string InstallSoundFolder() {
    std::string beside = ExecutableFolder() + "sound";
    if (DirectoryExists(beside)) return beside;
    return SharedDataFolder() + "sound";
}

// The first usable entry wins, and a missing file or no such entry gives "Documents" under the
// home folder.
std::string GetDocumentsFolder() {
    std::string home = HomeFolder();
    std::string config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
    std::vector<std::string> lines;
    if (ReadLines(config + "/user-dirs.dirs", lines)) {
        for (const auto& raw : lines) {
            std::string line = Trim(raw);
            const std::string key = "XDG_DOCUMENTS_DIR=";
            if (line.compare(0, key.size(), key) != 0) continue;
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // With home "/home/me", "$HOME/Docs" becomes "/home/me/Docs". Trimming slashes
            // afterwards lets "$HOME/" compare equal to home below.
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            while (value.size() > 1 && value.back() == '/') value.pop_back();
            // "$HOME" alone means the folder is switched off.
            if (!value.empty() && value.front() == '/' && value != home) return value;
        }
    }
    return home + "/Documents";
}

}  // namespace tolvan
