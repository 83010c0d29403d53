/*
 * Exercises IniFile against a real file in a temporary folder, checking both the values it returns
 * and the exact bytes it leaves on disk. Reads fall back to the caller's default when the file,
 * section, key or number is missing or unusable. Writes go through the same object, change a
 * single line and report failure by returning false. Loaded text is kept between reads and shared
 * by objects on the same path, so several tests count loads with IniFileLoads and change the file
 * behind the object's back. Tests that need a file to look old call Age before the first read.
 */
#include "base/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "base/cipher.h"
#include "base/files.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

class IniFileTest : public ::testing::Test {
protected:
    // Reads the file directly instead of through IniFile, so line ends, blank lines and lines
    // IniFile does not understand are compared too.
    std::string Bytes() const {
        std::string b;
        ReadFileBytes(path, b);
        return b;
    }
    // The order of these members matters: path is built from tmp, and ini from path.
    TempFolder tmp;
    std::string path = tmp / "mervok.ini";
    IniFile ini{path};
};

TEST_F(IniFileTest, MissingFileReadsDefaults) {
    EXPECT_EQ(ini.ReadString("Environment", "SongList", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Environment", "AgentIndex", 12), 12);
    EXPECT_TRUE(ini.ReadBool("Login", "bPush", true));
    // Protected reads take no default; a missing value comes back as empty text.
    EXPECT_EQ(ini.ReadProtected("Login", "PushId"), "");
    EXPECT_FALSE(ini.HasValue("Login", "PushId"));
}

TEST_F(IniFileTest, ReadsValuesByKind) {
    ASSERT_TRUE(WriteFileAtomic(path,
                                "; comment\r\n[LOGIN]\r\nBPUSH=0\r\n"
                                "[environment]\r\n"
                                "RefreshPeriod=abc\r\nSimpleW = 400 \r\nSongIndex=-1\r\n"
                                "bSound=2\r\nAutoPlay=\r\nSimplePos=-1|-1\r\nMoveIndex=1.5\r\n"
                                "SongList=first\r\nSongList=second\r\n"));
    // Names match without regard to case.
    EXPECT_FALSE(ini.ReadBool("Login", "bPush", true));
    // "abc" is not a number, so the caller's default 1 is returned, not 0.
    EXPECT_EQ(ini.ReadInteger("Environment", "RefreshPeriod", 1), 1);
    // Blanks around the name and the value are dropped: "SimpleW = 400 " gives 400.
    EXPECT_EQ(ini.ReadInteger("Environment", "SimpleW", 328), 400);
    EXPECT_EQ(ini.ReadInteger("Environment", "SongIndex", 0), -1);
    // The whole text must be an integer: "1.5" gives the default -1, not 1.
    EXPECT_EQ(ini.ReadInteger("Environment", "MoveIndex", -1), -1);
    // The default is false here, so the true can only come from the stored 2.
    EXPECT_TRUE(ini.ReadBool("Environment", "bSound", false));
    EXPECT_TRUE(ini.ReadBool("Environment", "AutoPlay", true)) << "empty reads as default";
    EXPECT_EQ(ini.ReadString("Environment", "AutoPlay", "d"), "d");
    EXPECT_EQ(ini.ReadString("Environment", "SimplePos", "x"), "-1|-1");
    // With a key given twice in a section, the first line wins.
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), "first");
    EXPECT_EQ(ini.ReadString("Login", "RefreshPeriod", "none"), "none") << "other section";
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsOtherLines) {
    const std::string before =
        "; kept\r\n[A]\r\nk1=1\r\nunknown line\r\nk2=2\r\n\r\n[B]\r\nx=1\r\n";
    ASSERT_TRUE(WriteFileAtomic(path, before));

    // Section and key are found without regard to case, but the key takes the spelling of the
    // write: "k1=1" becomes "K1=9", while the header stays "[A]".
    ASSERT_TRUE(ini.WriteString("a", "K1", "9"));
    EXPECT_EQ(Bytes(), "; kept\r\n[A]\r\nK1=9\r\nunknown line\r\nk2=2\r\n\r\n[B]\r\nx=1\r\n");

    // A new key goes to the end of its section, a new section to the end of the file.
    ASSERT_TRUE(ini.WriteInteger("A", "k3", -3));
    ASSERT_TRUE(ini.WriteBool("C", "bOn", true));
    // k3 lands right after k2, before the blank line that sets off [B]. The new section [C] gets a
    // blank line of its own in front.
    EXPECT_EQ(Bytes(),
              "; kept\r\n[A]\r\nK1=9\r\nunknown line\r\nk2=2\r\nk3=-3\r\n\r\n[B]\r\nx=1\r\n"
              "\r\n[C]\r\nbOn=1\r\n");
    EXPECT_EQ(ini.ReadInteger("a", "K3", 0), -3);
    EXPECT_TRUE(ini.ReadBool("c", "BON", false));
}

TEST_F(IniFileTest, FirstWriteCreatesFile) {
    ASSERT_TRUE(ini.WriteBool("Login", "bPUSH", false));
    ASSERT_TRUE(ini.WriteString("Environment", "SongList", K(u8"내 목록.lst")));
    // The first section of a new file starts at the top with no blank line before it; the second
    // is set off by one.
    EXPECT_EQ(Bytes(),
              "[Login]\r\nbPUSH=0\r\n\r\n[Environment]\r\nSongList=" + K(u8"내 목록.lst") + "\r\n");
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), K(u8"내 목록.lst"));
}

TEST_F(IniFileTest, ProtectedValues) {
    ASSERT_TRUE(ini.WriteProtected("Login", "PushPasswd", K(u8"비번1234")));
    // A plain read shows the stored form, which must equal what Protect gives for the same text.
    EXPECT_EQ(ini.ReadString("Login", "PushPasswd"), Protect(K(u8"비번1234")));
    EXPECT_EQ(ini.ReadProtected("login", "pushpasswd"), K(u8"비번1234"));
    ASSERT_TRUE(ini.WriteString("Login", "PushId", "abcde"));  // not a multiple of 4
    EXPECT_EQ(ini.ReadProtected("Login", "PushId"), "");
}

TEST_F(IniFileTest, ValueCannotAddLines) {
    // Carriage returns and line feeds are dropped from the value, so the text stays on one line
    // and its "[Login]" never becomes a header.
    ASSERT_TRUE(ini.WriteString("Environment", "SongList", "a.lst\r\n[Login]\r\nbPush=0"));
    // Had the value split into lines, bPush=0 would be found here and the result would be false.
    EXPECT_TRUE(ini.ReadBool("Login", "bPush", true));
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), "a.lst[Login]bPush=0");
}

TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
    const std::string before = "[A]\r\nk=1\r\n[B]\r\nx=1\r\n";
    ASSERT_TRUE(WriteFileAtomic(path, before));
    // With no permission bits the content cannot be read. A write that took this for an empty file
    // would lose section B.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Root reads anything; an unprivileged file-system id makes the file unreadable while
    // the folder stays writable.
    ASSERT_EQ(chmod(tmp.Path().c_str(), 0777), 0);
    bool root = geteuid() == 0;
    // setfsuid changes just the id used for file access, so root can take its own back afterwards.
    // The result is kept in a variable and checked once the id and the mode are restored.
    if (root) setfsuid(65534);
    bool written = ini.WriteString("A", "k", "2");
    if (root) setfsuid(0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(IniFileTest, UnwritableFolder) {
    // The folder "missing" does not exist, and a write does not create it.
    IniFile nowhere(tmp / "missing/mervok.ini");
    EXPECT_FALSE(nowhere.WriteString("A", "k", "v"));
    EXPECT_EQ(nowhere.ReadString("A", "k", "d"), "d");
}

// Sets the file's modification time a minute back: a file the program finds at start
// was written long before.
void Age(const std::string& path) {
    // UTIME_OMIT leaves the access time alone; the modification time becomes now minus 60 seconds.
    // A failed ASSERT in this helper ends the helper, not the test that called it.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

TEST_F(IniFileTest, ReadOnceAndKeptInStepWithWrites) {
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=1\r\nj=2\r\n"));
    Age(path);
    // The counter is shared by all IniFile objects in the process, so the test compares it with
    // its value at the start.
    std::size_t before = IniFileLoads();
    for (int i = 0; i < 10; ++i) {
        IniFile fresh(path);  // as every settings reader makes its own
        EXPECT_EQ(fresh.ReadString("A", "k"), "1");
        EXPECT_EQ(fresh.ReadInteger("A", "j", 0), 2);
    }
    // Ten objects with two reads each make 20 reads but a single load, so the kept text belongs to
    // the path and not to the object.
    EXPECT_EQ(IniFileLoads() - before, 1u);

    ASSERT_TRUE(ini.WriteString("A", "k", "3"));
    EXPECT_EQ(IniFile(path).ReadString("A", "k"), "3");
    EXPECT_EQ(Bytes(), "[A]\r\nk=3\r\nj=2\r\n");
}

TEST_F(IniFileTest, HeldFileIsReadOnceHoweverFresh) {
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=1\r\nj=2\r\n"));
    std::size_t before = IniFileLoads();
    // The file was written a moment ago and is not aged. Hold keeps one loaded copy for the ten
    // alternating reads of j and k.
    ini.Hold();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ini.ReadString("A", i % 2 ? "k" : "j"), i % 2 ? "1" : "2");
    EXPECT_EQ(IniFileLoads() - before, 1u);
    // A write starts from the file as it is now, not from the held copy.
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=5\r\nj=2\r\n"));
    ASSERT_TRUE(ini.WriteString("A", "j", "3"));
    // k=5 came from outside after the copy was taken. Writing j from the held copy would have put
    // k=1 back.
    EXPECT_EQ(Bytes(), "[A]\r\nk=5\r\nj=3\r\n");
    EXPECT_EQ(ini.ReadString("A", "k"), "5");
}

TEST_F(IniFileTest, ChangesByOthersAreSeen) {
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=1\r\n"));
    Age(path);
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
    // Rewritten in place, same size, its old time set again: only the change time tells.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // "r+" overwrites the 10 bytes in place, so the file keeps its inode and size.
    FILE* f = std::fopen(path.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    std::fputs("[A]\r\nk=2\r\n", f);
    std::fclose(f);
    timespec same[2] = {st.st_atim, st.st_mtim};
    // Putting the old times back itself moves the change time, which a program cannot set this
    // way.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), same, 0), 0);
    EXPECT_EQ(ini.ReadString("A", "k"), "2");
    // Written twice within one tick of the file times, as tests and tools do.
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=3\r\n"));
    EXPECT_EQ(ini.ReadString("A", "k"), "3");
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=4\r\n"));
    EXPECT_EQ(ini.ReadString("A", "k"), "4");
    // Once the file is gone, the kept text must not answer any more.
    ASSERT_TRUE(RemoveFile(path));
    EXPECT_EQ(ini.ReadString("A", "k", "gone"), "gone");
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileAndItsReadsAsTheyWere) {
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=1\r\n"));
    Age(path);
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
    // A folder where no temporary file can be made; root is made another user for it.
    ASSERT_EQ(chmod(tmp.Path().c_str(), 0555), 0);
    bool root = geteuid() == 0;
    if (root) setfsuid(65534);
    bool written = ini.WriteString("A", "k", "2");
    if (root) setfsuid(0);
    // The folder must be writable again before the test ends, or its content could not be removed.
    ASSERT_EQ(chmod(tmp.Path().c_str(), 0755), 0);
    EXPECT_FALSE(written);
    // The new value must not reach the kept text before the file is really written, or this would
    // read "2".
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
    EXPECT_EQ(Bytes(), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, ReadableOnlyWhenMissingOrARegularFile) {
    EXPECT_TRUE(ini.Readable()) << "missing: all defaults";
    ASSERT_TRUE(WriteFileAtomic(path, "[A]\r\nk=1\r\n"));
    EXPECT_TRUE(ini.Readable());
    ASSERT_TRUE(RemoveFile(path));
    // Opening a FIFO for reading normally waits for a writer. With none here, a plain open would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(ini.Readable());
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    EXPECT_FALSE(ini.WriteString("A", "k", "2"));
    ASSERT_TRUE(RemoveFile(path));
    ASSERT_TRUE(EnsureDirectory(path));
    EXPECT_FALSE(ini.Readable());
}

}  // namespace
}  // namespace tolvan
