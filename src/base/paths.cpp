#include "paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "files.h"
#include "text.h"

namespace tolvan {

namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/root";
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : fallback;
}

std::string& ProgramFolderRef() {
    static std::string folder;
    return folder;
}

std::string& ExecutableFolderRef() {
    static std::string folder;
    return folder;
}

void CopyMissingSounds(const std::string& from, const std::string& to) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        fs::path target = fs::path(to) / entry.path().filename();
        if (!fs::exists(target, ec)) fs::copy_file(entry.path(), target, ec);
    }
}

}  // namespace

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

void SetProgramFolder(const std::string& folder, const std::string& executableFolder) {
    ProgramFolderRef() = WithSlash(folder);
    ExecutableFolderRef() =
        executableFolder.empty() ? CurrentExecutableFolder() : WithSlash(executableFolder);
    const std::string& home = ProgramFolderRef();
    EnsureDirectory(home);
    for (const char* sub : {"trade", "diary", "schedule", "sound"}) EnsureDirectory(home + sub);
    std::error_code ec;
    std::string installSounds = ExecutableFolderRef() + "sound";
    if (DirectoryExists(installSounds) && !fs::equivalent(installSounds, home + "sound", ec))
        CopyMissingSounds(installSounds, home + "sound");
}

const std::string& ProgramFolder() {
    std::string& folder = ProgramFolderRef();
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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return WithSlash(fs::current_path(ec).string());
    return WithSlash(exe.parent_path().string());
}

std::string ResourceLibraryPath() {
    std::string beside = ExecutableFolder() + "rscdata.rcc";
    if (FileExists(beside)) return beside;
    return ProgramFolder() + "rscdata.rcc";
}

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
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            while (value.size() > 1 && value.back() == '/') value.pop_back();
            // "$HOME" alone means the folder is switched off.
            if (!value.empty() && value.front() == '/' && value != home) return value;
        }
    }
    return home + "/Documents";
}

}  // namespace tolvan
