// A fresh program folder under /tmp for one test, made the process's program folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/paths.h"

namespace tolvan::test {

class TempHome {
public:
    TempHome() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolvan-models-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
        SetProgramFolder(path_, path_);
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }  // ends with '/'
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

}  // namespace tolvan::test
