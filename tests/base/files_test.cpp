#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>
#include <csignal>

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
