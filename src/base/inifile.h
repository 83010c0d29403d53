// The sections-and-keys file ("mervok.ini", "install.ini"): names match without
// regard to case, a missing or empty value reads as the default, every write goes to
// the file at once (whole file replaced atomically).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace tolvan {

class IniFile {
public:
    // `access` applies when a write creates the file (OwnerOnly for mervok.ini, which
    // holds the messaging account).
    explicit IniFile(std::string path, FileAccess access = FileAccess::Default);

    const std::string& Path() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // Unprotected stored text; empty when missing or not valid.
    std::string ReadProtected(std::string_view section, std::string_view key) const;

    // Replace the value in place or add the key (and section). False when the file
    // could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    bool WriteProtected(std::string_view section, std::string_view key, std::string_view plain);

    // Present with a non-empty value.
    bool HasValue(std::string_view section, std::string_view key) const;

private:
    std::vector<std::string> Load() const;
    std::string path_;
    FileAccess access_;
};

}  // namespace tolvan
