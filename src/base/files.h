// Files: whole-file atomic writes, line files (CR LF on write), folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool EnsureDirectory(const std::string& path);  // creates parents too
bool RemoveFile(const std::string& path);       // true when gone afterwards

bool ReadFileBytes(const std::string& path, std::string& bytes);
// Writes to a temporary file in the same folder, syncs, renames over the old one.
// A failure leaves the old file untouched and returns false.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Lines split at CR LF, LF or CR; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);
// Each line followed by CR LF, written atomically.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tolvan
