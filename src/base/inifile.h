// The sections-and-keys file ("mervok.ini", "install.ini"): names match without
// regard to case, a missing or empty value reads as the default, every write goes to
// the file at once (whole file replaced atomically).
//
// Reads are served from one copy of the file per process, kept per path and checked
// against the file's identity (device, inode, size, change and modification times) at
// each read, so a file changed by anyone else is read again. A copy taken less than two
// seconds after the file's last modification is not trusted (file times are coarser
// than a quick rewrite) and the file is read again. A write of this process updates the
// copy; a write that fails drops it, so the next read sees the file as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace tolvan {

struct IniSnapshot;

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

    // The reads of this object that follow see the file as it is now, until it writes:
    // one read of the file for a run of look-ups, however fresh the file is.
    void Hold();

    // Missing (reads as all defaults) or a regular file that reads; false for a folder,
    // a FIFO, a device or a file without read permission in its place.
    bool Readable() const;

private:
    std::shared_ptr<const IniSnapshot> File() const;
    std::shared_ptr<const IniSnapshot> held_;
    std::string path_;
    FileAccess access_;
};

// How many times a settings file was read from disk in this process (benchmarks and
// tests of the read-once rule).
std::size_t IniFileLoads();

}  // namespace tolvan
