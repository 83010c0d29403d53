// Files: whole-file atomic writes, line files (CR LF on write), folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

bool FileExists(const std::string& path);  // exists and is not a folder
bool DirectoryExists(const std::string& path);
bool EnsureDirectory(const std::string& path);  // creates parents too
bool RemoveFile(const std::string& path);       // true when gone afterwards

// Nothing there (a reader takes it as empty), or a regular file that can be opened for
// reading. False for a folder, a FIFO, a device or a file without read permission.
bool MissingOrReadable(const std::string& path);

// Only a regular file is read: a FIFO, a device or a folder in its place fails at
// once (never blocks), as an unreadable file does.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Who may read a file that a write creates. A replaced file keeps its own mode.
enum class FileAccess {
    Default,    // what open() gives under the user's umask
    OwnerOnly,  // 0600: files holding protected user data
};

// Writes to a temporary file beside the target, syncs, renames over the old one. A
// symbolic link is written through: the link stays and its target is replaced. When
// the file already holds exactly these bytes nothing is written and the result is
// true ("unchanged" counts as success). A failure leaves the old file untouched and
// returns false; so does a target that exists but is not a regular file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                     FileAccess access = FileAccess::Default);

// Lines split at CR LF, LF or CR; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);
// Each line followed by CR LF: the bytes of a line file.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
// Each line followed by CR LF, written with WriteFileAtomic.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines,
                FileAccess access = FileAccess::Default);

// Keeps `bytes` (a file's content that a save is about to replace) in a new owner-only
// file "<path>.unread-yyyymmdd-hhnnss", with "-1", "-2"... when that name is taken.
// Returns the name, or empty when no copy could be made.
std::string KeepCopyBeside(const std::string& path, std::string_view bytes);

// True for the name of a temporary file that WriteFileAtomic makes.
bool IsTemporaryFileName(std::string_view name);
// Removes the temporary files that writes killed half-way left in `folder` and its
// sub-folders, one level down (symbolic links to folders are not followed). Files of a write still
// running in another process are kept. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

}  // namespace tolvan
