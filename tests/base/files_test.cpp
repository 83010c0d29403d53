#include "base/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <filesystem>

#include "base/ids.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

TEST(Files, LinesRoundTripWithCrLf) {
    TempFolder tmp;
    std::string path = tmp / "list.dat";
    std::vector<std::string> lines = {"a|b", "", "\xB0\xA1"};
    ASSERT_TRUE(WriteLines(path, lines));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "a|b\r\n\r\n\xB0\xA1\r\n");
    std::vector<std::string> back = {"old"};
    ASSERT_TRUE(ReadLines(path, back));
    EXPECT_EQ(back, lines);

    ASSERT_TRUE(WriteFileAtomic(path, "x\ny\rz"));
    ASSERT_TRUE(ReadLines(path, back));
    EXPECT_EQ(back, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(EntriesIn(tmp.Path()), 1u) << "no temporary file left behind";

    back = {"kept"};
    EXPECT_FALSE(ReadLines(tmp / "missing.dat", back));
    EXPECT_EQ(back, std::vector<std::string>{"kept"});
}

TEST(Files, AtomicWriteFailuresLeaveOldFile) {
    TempFolder tmp;
    std::string path = tmp / "data.dat";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // A file where the folder should be, and a missing folder.
    EXPECT_FALSE(WriteFileAtomic(path + "/inner.dat", "new"));
    EXPECT_FALSE(WriteFileAtomic(tmp / "none/inner.dat", "new"));

    // A full disk: the file size limit makes the write itself fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = WriteFileAtomic(path, std::string(4096, 'n'));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(EntriesIn(tmp.Path()), 1u) << "the temporary file is removed";
}

TEST(Files, KeepsPermissionsOfReplacedFile) {
    TempFolder tmp;
    std::string path = tmp / "secret.dat";
    ASSERT_TRUE(WriteFileAtomic(path, "1"));
    // A new file gets what the user's umask allows, as with open().
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(path).permissions()), 0666 & ~mask);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomic(path, "2"));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Files, NewFileFollowsTheUmaskOfTheMoment) {
    // Read without setting it: a write changes nothing about the process's umask, and a
    // umask set after an earlier write is the one a later new file gets.
    TempFolder tmp;
    mode_t saved = ::umask(027);
    ASSERT_TRUE(WriteFileAtomic(tmp / "a", "1"));
    mode_t during = ::umask(002);
    ASSERT_TRUE(WriteFileAtomic(tmp / "b", "1"));
    ::umask(saved);
    EXPECT_EQ(during, 027);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(tmp / "a").permissions()), 0640);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(tmp / "b").permissions()), 0664);
}

// Stands in for a file the program reads: each must fail at once, never block.
TEST(Files, OnlyRegularFilesAreRead) {
    TempFolder tmp;
    ASSERT_EQ(::mkfifo((tmp / "fifo.dat").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (tmp / "zero.ini").c_str()), 0);
    ASSERT_EQ(::symlink("fifo.dat", (tmp / "link-to-fifo.dat").c_str()), 0);
    ASSERT_TRUE(EnsureDirectory(tmp / "folder.dat"));
    for (const char* name : {"fifo.dat", "zero.ini", "link-to-fifo.dat", "folder.dat"}) {
        std::string bytes = "kept";
        std::vector<std::string> lines = {"kept"};
        EXPECT_FALSE(ReadFileBytes(tmp / name, bytes)) << name;
        EXPECT_FALSE(ReadLines(tmp / name, lines)) << name;
        EXPECT_EQ(bytes, "kept");
        // Nor is anything put in their place: a device or FIFO is never renamed over.
        EXPECT_FALSE(WriteFileAtomic(tmp / name, "new")) << name;
    }
    struct stat st {};
    ASSERT_EQ(::lstat((tmp / "zero.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((tmp / "fifo.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Files, UnchangedContentIsNotRewritten) {
    TempFolder tmp;
    std::string path = tmp / "mervok.dat";
    ASSERT_TRUE(WriteLines(path, {"a", "b"}));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The same bytes succeed without a new file: the inode stays, even in a folder that
    // can no longer be written (where any real write would fail).
    std::filesystem::permissions(
        tmp.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_TRUE(WriteLines(path, {"a", "b"}));
    EXPECT_TRUE(WriteFileAtomic(path, "a\r\nb\r\n"));
    std::filesystem::permissions(tmp.Path(), std::filesystem::perms::owner_all);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // Other bytes of the same length are written.
    ASSERT_TRUE(WriteFileAtomic(path, "a\r\nc\r\n"));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "a\r\nc\r\n");
}

TEST(Files, SymbolicLinkIsWrittenThrough) {
    TempFolder tmp;
    ASSERT_TRUE(EnsureDirectory(tmp / "real"));
    ASSERT_TRUE(WriteFileAtomic(tmp / "real/mervok.ini", "old"));
    // A relative link, and a link to that link.
    ASSERT_EQ(::symlink("real/mervok.ini", (tmp / "mervok.ini").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "mervok.ini").c_str(), (tmp / "again.ini").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(tmp / "mervok.ini", "new"));
    ASSERT_TRUE(WriteFileAtomic(tmp / "again.ini", "newer"));
    for (const char* link : {"mervok.ini", "again.ini"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((tmp / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " stays a link";
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(tmp / "real/mervok.ini", bytes));
    EXPECT_EQ(bytes, "newer");
    EXPECT_EQ(EntriesIn(tmp / "real"), 1u) << "the temporary file went beside the target";

    // A link whose target does not exist yet creates it; a loop fails.
    ASSERT_EQ(::symlink("real/later.dat", (tmp / "later.dat").c_str()), 0);
    EXPECT_TRUE(WriteFileAtomic(tmp / "later.dat", "x"));
    EXPECT_TRUE(FileExists(tmp / "real/later.dat"));
    ASSERT_EQ(::symlink("loop2", (tmp / "loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (tmp / "loop2").c_str()), 0);
    EXPECT_FALSE(WriteFileAtomic(tmp / "loop1", "x"));
}

TEST(Files, OwnerOnlyForNewFilesOnly) {
    TempFolder tmp;
    using std::filesystem::perms;
    std::string path = tmp / "mervok.ini";
    ASSERT_TRUE(WriteFileAtomic(path, "1", FileAccess::OwnerOnly));
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);
    // A file the user opened up keeps its mode.
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(path, "2", FileAccess::OwnerOnly));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
}

// A write killed half-way (here by the file size limit's signal) leaves its temporary
// file; the sweep at the next start removes it and only it.
TEST(Files, SweepRemovesTemporaryFilesOfKilledWrites) {
    TempFolder tmp;
    ASSERT_TRUE(EnsureDirectory(tmp / "diary"));
    ASSERT_TRUE(WriteFileAtomic(tmp / "mervok.dat", "old"));
    for (const char* folder : {"", "diary/"}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
            WriteFileAtomic(tmp / (std::string(folder) + "mervok.dat"), std::string(65536, 'x'));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the write was to be killed";
    }
    std::vector<std::string> left;
    for (const char* folder : {"", "diary/"})
        for (const auto& e : std::filesystem::directory_iterator(tmp / folder))
            if (IsTemporaryFileName(e.path().filename().string())) left.push_back(e.path());
    ASSERT_EQ(left.size(), 2u);

    // Files that only look alike, a fresh one, and one whose write is still running.
    for (const char* name : {".mervok.dat.AbC123", "mervok.dat.tmp", ".tolvan-tmp.x.ab"})
        ASSERT_TRUE(WriteFileAtomic(tmp / name, "user's"));
    const std::string fresh = tmp / ".tolvan-tmp.fresh.dat.Zz0912";
    const std::string running = tmp / ".tolvan-tmp.running.dat.Qw3456";
    ASSERT_TRUE(WriteFileAtomic(fresh, "") && WriteFileAtomic(running, ""));
    int lock = ::open(running.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Age them past the sweep's guard for a write that has not locked its file yet.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    for (const auto& path : left) ::utimensat(AT_FDCWD, path.c_str(), old, 0);
    ::utimensat(AT_FDCWD, running.c_str(), old, 0);

    EXPECT_EQ(RemoveStaleTemporaryFiles(tmp.Path()), 2);
    for (const auto& path : left) EXPECT_FALSE(FileExists(path)) << path;
    for (const std::string& kept : {fresh, running, tmp / ".mervok.dat.AbC123",
                                    tmp / "mervok.dat.tmp", tmp / ".tolvan-tmp.x.ab"})
        EXPECT_TRUE(FileExists(kept)) << kept;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(tmp / "mervok.dat", bytes));
    EXPECT_EQ(bytes, "old");
    ::close(lock);
}

TEST(Files, Folders) {
    TempFolder tmp;
    std::string deep = tmp / "a/b/c";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    ASSERT_TRUE(WriteFileAtomic(deep + "/f", ""));
    EXPECT_TRUE(FileExists(deep + "/f"));
    EXPECT_TRUE(RemoveFile(deep + "/f"));
    EXPECT_TRUE(RemoveFile(deep + "/f")) << "already gone counts as removed";
    EXPECT_FALSE(FileExists(deep + "/f"));
}

TEST(Ids, NextEntryId) {
    using V = std::vector<std::string>;
    struct Case {
        const char* prefix;
        V ids;
        const char* expected;
    } cases[] = {
        {"sc", {}, "sc00001"},
        {"sc", {"sc00001"}, "sc00002"},
        {"tr", {"tr00005", "tr00002", "tr00003"}, "tr00006"},
        {"tr", {"tr00000"}, "tr00002"},  // at least 2 once the list has records
        {"mv", {"junk"}, "mv00002"},
        {"mv", {"mv99999"}, "mv100000"},
        // Only the first occurrence of the prefix goes: "scsc00007" leaves "sc00007".
        {"sc", {"scsc00007", "sc00003"}, "sc00004"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextEntryId(c.prefix, c.ids), c.expected);
}

}  // namespace
}  // namespace tolvan
