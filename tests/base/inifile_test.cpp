#include "base/inifile.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/cipher.h"
#include "base/files.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

class IniFileTest : public ::testing::Test {
protected:
    std::string Bytes() const {
        std::string b;
        ReadFileBytes(path, b);
        return b;
    }
    TempFolder tmp;
    std::string path = tmp / "mervok.ini";
    IniFile ini{path};
};

TEST_F(IniFileTest, MissingFileReadsDefaults) {
    EXPECT_EQ(ini.ReadString("Environment", "SongList", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Environment", "AgentIndex", 12), 12);
    EXPECT_TRUE(ini.ReadBool("Login", "bPush", true));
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
    EXPECT_EQ(ini.ReadInteger("Environment", "RefreshPeriod", 1), 1);
    EXPECT_EQ(ini.ReadInteger("Environment", "SimpleW", 328), 400);
    EXPECT_EQ(ini.ReadInteger("Environment", "SongIndex", 0), -1);
    EXPECT_EQ(ini.ReadInteger("Environment", "MoveIndex", -1), -1);
    EXPECT_TRUE(ini.ReadBool("Environment", "bSound", false));
    EXPECT_TRUE(ini.ReadBool("Environment", "AutoPlay", true)) << "empty reads as default";
    EXPECT_EQ(ini.ReadString("Environment", "AutoPlay", "d"), "d");
    EXPECT_EQ(ini.ReadString("Environment", "SimplePos", "x"), "-1|-1");
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), "first");
    EXPECT_EQ(ini.ReadString("Login", "RefreshPeriod", "none"), "none") << "other section";
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsOtherLines) {
    const std::string before =
        "; kept\r\n[A]\r\nk1=1\r\nunknown line\r\nk2=2\r\n\r\n[B]\r\nx=1\r\n";
    ASSERT_TRUE(WriteFileAtomic(path, before));

    ASSERT_TRUE(ini.WriteString("a", "K1", "9"));
    EXPECT_EQ(Bytes(), "; kept\r\n[A]\r\nK1=9\r\nunknown line\r\nk2=2\r\n\r\n[B]\r\nx=1\r\n");

    // A new key goes to the end of its section, a new section to the end of the file.
    ASSERT_TRUE(ini.WriteInteger("A", "k3", -3));
    ASSERT_TRUE(ini.WriteBool("C", "bOn", true));
    EXPECT_EQ(Bytes(),
              "; kept\r\n[A]\r\nK1=9\r\nunknown line\r\nk2=2\r\nk3=-3\r\n\r\n[B]\r\nx=1\r\n"
              "\r\n[C]\r\nbOn=1\r\n");
    EXPECT_EQ(ini.ReadInteger("a", "K3", 0), -3);
    EXPECT_TRUE(ini.ReadBool("c", "BON", false));
}

TEST_F(IniFileTest, FirstWriteCreatesFile) {
    ASSERT_TRUE(ini.WriteBool("Login", "bPUSH", false));
    ASSERT_TRUE(ini.WriteString("Environment", "SongList", K(u8"내 목록.lst")));
    EXPECT_EQ(Bytes(),
              "[Login]\r\nbPUSH=0\r\n\r\n[Environment]\r\nSongList=" + K(u8"내 목록.lst") + "\r\n");
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), K(u8"내 목록.lst"));
}

TEST_F(IniFileTest, ProtectedValues) {
    ASSERT_TRUE(ini.WriteProtected("Login", "PushPasswd", K(u8"비번1234")));
    EXPECT_EQ(ini.ReadString("Login", "PushPasswd"), Protect(K(u8"비번1234")));
    EXPECT_EQ(ini.ReadProtected("login", "pushpasswd"), K(u8"비번1234"));
    ASSERT_TRUE(ini.WriteString("Login", "PushId", "abcde"));  // not a multiple of 4
    EXPECT_EQ(ini.ReadProtected("Login", "PushId"), "");
}

TEST_F(IniFileTest, ValueCannotAddLines) {
    ASSERT_TRUE(ini.WriteString("Environment", "SongList", "a.lst\r\n[Login]\r\nbPush=0"));
    EXPECT_TRUE(ini.ReadBool("Login", "bPush", true));
    EXPECT_EQ(ini.ReadString("Environment", "SongList"), "a.lst[Login]bPush=0");
}

TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
    const std::string before = "[A]\r\nk=1\r\n[B]\r\nx=1\r\n";
    ASSERT_TRUE(WriteFileAtomic(path, before));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Root reads anything; an unprivileged file-system id makes the file unreadable while
    // the folder stays writable.
    ASSERT_EQ(chmod(tmp.Path().c_str(), 0777), 0);
    bool root = geteuid() == 0;
    if (root) setfsuid(65534);
    bool written = ini.WriteString("A", "k", "2");
    if (root) setfsuid(0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(IniFileTest, UnwritableFolder) {
    IniFile nowhere(tmp / "missing/mervok.ini");
    EXPECT_FALSE(nowhere.WriteString("A", "k", "v"));
    EXPECT_EQ(nowhere.ReadString("A", "k", "d"), "d");
}

}  // namespace
}  // namespace tolvan
