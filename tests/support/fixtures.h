// Fixtures every test folder shares: a temporary folder, a temporary program folder,
// and the Korean literal helpers (K for CP949 bytes, from base/text.h; U for QString).
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan::test {

// A worker of the previous case may still read the install settings or the program
// folder: wait for it before changing or removing them. A request stalled past the
// wait is reported, and the case goes on.
inline void WaitUntilNoRequest() {
    if (!WaitForRequests(60000))
        fprintf(stderr, "fixtures: %d requests still running after 60 s\n", RequestsInFlight());
}

// A fresh folder under the temporary directory, removed with everything in it afterwards.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "tolvan-test") {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
    }
    ~TempFolder() {
        WaitUntilNoRequest();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }  // ends with '/'
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// A temporary folder made the process's program folder.
class TempHome : public TempFolder {
public:
    TempHome() : TempFolder("tolvan-home") {
        WaitUntilNoRequest();
        SetProgramFolder(Path(), Path());
    }
};

// Install settings for one case, once no request reads the ones before; the earlier
// settings come back at the end, again once none runs.
class ScopedInstall {
public:
    explicit ScopedInstall(const InstallConfig& config) : saved_(Install()) { Use(config); }
    ~ScopedInstall() { Use(saved_); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

    // Other settings within the same case.
    void Use(const InstallConfig& config) {
        WaitUntilNoRequest();
        SetInstall(config);
    }

private:
    InstallConfig saved_;
};

}  // namespace tolvan::test

#ifdef QT_CORE_LIB
#include <QString>
namespace tolvan::test {
inline QString U(std::u8string_view utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}
}  // namespace tolvan::test
#endif
