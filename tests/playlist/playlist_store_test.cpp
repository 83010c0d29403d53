// The list line format with its cuts, play times, list files and the default list.
#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "base/install.h"
#include "base/text.h"
#include "fixtures.h"
#include "playlist/playlist_store.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

// The result is minutes times 60 plus seconds plus one: "3:45" gives 180 + 45 + 1 = 226. A number
// without a colon is minutes, so "3" gives 181. A part that is no number counts as 0, which makes
// "1:2:3" 60 + 0 + 1 = 61. Results too large for 32 bits stop at 2147483647.
TEST(PlaylistLine, PlaySeconds) {
    const struct {
        const char* duration;
        int32_t seconds;
    } cases[] = {
        {"3:45", 226},
        {"3", 181},
        {"abc", 1},
        {"", 1},
        {":30", 31},
        {"2:", 121},
        {" 4 : 05 ", 246},
        {"1:2:3", 61},
        {"x:10", 11},
        {"-1:00", -59},
        {"99999999:00", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaySecondsOf(c.duration), c.seconds) << c.duration;
}

TEST(PlaylistLine, CutsAndTrims) {
    // Blanks before a "|" stay with their field; the rest is trimmed after each cut.
    TSongRecord s = ParseSongLine("mv00012 =  Artist A |  Title B|  code1 |  3:45  ");
    EXPECT_EQ(s.Key, "mv00012");
    EXPECT_EQ(s.Artist, "Artist A ");
    EXPECT_EQ(s.Title, "Title B");
    EXPECT_EQ(s.VideoCode, "code1 ");
    EXPECT_EQ(s.Duration, "3:45");
    EXPECT_EQ(s.PlaySeconds, 226);

    // Byte limits, and a two-byte character at a limit is dropped whole, never split.
    const std::string han = K(u8"가");
    // The limits are 7 bytes for the key, 100 for the artist, 255 for the title and 20 for code
    // and duration. 99 letters plus a two-byte character make 101 bytes; cutting at 100 would
    // leave half a character, so 99 remain. The code does the same with 19 of 21.
    s = ParseSongLine("abcdefghij=" + std::string(99, 'a') + han + "|" + std::string(300, 't') +
                      "|" + std::string(19, 'c') + han + "|" + std::string(25, '1'));
    EXPECT_EQ(s.Key, "abcdefg");
    EXPECT_EQ(s.Artist, std::string(99, 'a'));
    EXPECT_EQ(s.Title.size(), 255u);
    EXPECT_EQ(s.VideoCode, std::string(19, 'c'));
    EXPECT_EQ(s.Duration, std::string(20, '1'));

    // Missing fields stay empty; a line without "=" is all key.
    s = ParseSongLine("k1=only artist");
    EXPECT_EQ(s.Artist, "only artist");
    EXPECT_EQ(s.Title, "");
    EXPECT_EQ(s.PlaySeconds, 1);
    // Without "=" nothing is left for the other fields, and the "|" does not separate anything:
    // the key is the first seven bytes.
    s = ParseSongLine("no equals|x");
    EXPECT_EQ(s.Key, "no equa");
    EXPECT_EQ(s.Artist, "");

    // Writing a parsed line gives back the same line, so loading and saving does not alter a list.
    // Empty and blank lines are skipped and produce no records.
    EXPECT_EQ(SongLine(ParseSongLine("mv1=a|b|c|1:00")), "mv1=a|b|c|1:00");
    EXPECT_EQ(ParseSongLines({"a=1|2|3|4", "", "  ", "b=5"}).size(), 2u);
}

TEST(PlaylistNames, PlainNamesAndCodes) {
    // Two dots inside a name are fine; what is refused is a name that is just dots, or one with a
    // slash or backslash that could lead out of the program folder.
    for (const char* good : {"mylist.lst", "a..b.lst", "내 목록.lst", ".hidden.lst"})
        EXPECT_TRUE(IsPlainListName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x.lst", "a/b.lst", "a\\b.lst", "/etc/passwd"})
        EXPECT_FALSE(IsPlainListName(bad)) << bad;
    // The length is given so that the zero byte stays in the string; built from the literal alone
    // it would end after "a".
    EXPECT_FALSE(IsPlainListName(std::string("a\0b", 3)));

    for (const char* good : {"dQw4w9WgXcQ", "a-b_C9"}) EXPECT_TRUE(IsValidVideoCode(good));
    for (const char* bad : {"", "a b", "x'y", "a\"b", "<b>", "a/b", "a?b=c", "%41"})
        EXPECT_FALSE(IsValidVideoCode(bad)) << bad;
}

TEST(PlaylistKeys, NextKey) {
    // An empty list starts at 1. A list whose keys hold no number continues with 2, and otherwise
    // the highest number counts: 41 gives 42.
    EXPECT_EQ(NextSongKey({}), "mv00001");
    std::vector<TSongRecord> songs(2);
    songs[0].Key = "xyz";
    EXPECT_EQ(NextSongKey(songs), "mv00002");
    songs[1].Key = "mv00041";
    EXPECT_EQ(NextSongKey(songs), "mv00042");
}

TEST(PlaylistFiles, SaveLoadProposeAndList) {
    test::TempHome home;
    EXPECT_EQ(ProposedListName(), "mylist.lst");
    std::vector<TSongRecord> songs = {ParseSongLine(K(u8"mv00001=가수|노래|abc|3:45")),
                                      ParseSongLine("mv00002=b|t|def|4")};
    ASSERT_TRUE(SavePlaylist("mylist.lst", songs));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(home / "mylist.lst", bytes));
    // Lines end in CR LF, the last one too, and the text keeps the two-byte encoding that K()
    // produces.
    EXPECT_EQ(bytes, K(u8"mv00001=가수|노래|abc|3:45\r\nmv00002=b|t|def|4\r\n"));
    EXPECT_EQ(ProposedListName(), "mylist2.lst");
    // An empty file takes the name just as a full one does, so the proposal moves on to 3.
    ASSERT_TRUE(WriteLines(home / "mylist2.lst", {}));
    EXPECT_EQ(ProposedListName(), "mylist3.lst");
    // A folder with the right ending and a file with another ending must both stay out of the list
    // of names.
    ASSERT_TRUE(EnsureDirectory(home / "folder.lst"));
    ASSERT_TRUE(WriteLines(home / "other.txt", {}));
    EXPECT_EQ(ListFileNames(), (std::vector<std::string>{"mylist.lst", "mylist2.lst"}));

    PlaylistRead r = ReadPlaylist("mylist.lst");
    ASSERT_EQ(r.status, PlaylistStatus::Ok);
    ASSERT_EQ(r.songs.size(), 2u);
    EXPECT_EQ(r.songs[0].Artist, K(u8"가수"));
    // The duration "4" has no colon and means four minutes: 240 + 1.
    EXPECT_EQ(r.songs[1].PlaySeconds, 241);

    EXPECT_EQ(ReadPlaylist("gone.lst").status, PlaylistStatus::Missing);
    // A name that leads out of the folder is told apart from a missing file, although the file it
    // points at does not matter here. Saving applies the same rule to names.
    EXPECT_EQ(ReadPlaylist("../mylist.lst").status, PlaylistStatus::Refused);
    EXPECT_EQ(ReadPlaylist("folder.lst").status, PlaylistStatus::Missing);
    EXPECT_FALSE(SavePlaylist("../escape.lst", songs));
}

// One server serves all tests of the fixture, and Reset() before each test clears answers and
// requests left by the one before. The short timeout keeps a failing fetch from holding up the
// run.
class PlaylistDefault : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<test::SandboxServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server_->Reset());
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = server_->BaseUrl();
        config.httpTimeout = 5;
        install_ = std::make_unique<test::ScopedInstall>(config);
    }
    void TearDown() override { install_.reset(); }

    static std::unique_ptr<test::SandboxServer> server_;
    std::unique_ptr<test::ScopedInstall> install_;
    test::TempHome home_;
};
std::unique_ptr<test::SandboxServer> PlaylistDefault::server_;

TEST_F(PlaylistDefault, FetchedEachTimeAndEmptyOnFailure) {
    // An empty name means the default list, which is fetched from the service host and not read
    // from a file.
    std::vector<TSongRecord> songs = LoadPlaylist({});
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(songs[0].Key, "mv00001");
    EXPECT_EQ(songs[0].Artist, K(u8"봄여름"));
    EXPECT_EQ(songs[0].PlaySeconds, 6);

    // The body would parse as a valid song line, so an empty result shows that the status 500
    // alone makes the answer unusable.
    ASSERT_TRUE(server_->Set("/program/movietime.dat", 500, "x=oops|a|b|1:00\r\n"));
    EXPECT_TRUE(LoadPlaylist({}).empty());
    EXPECT_EQ(ReadPlaylist({}).status, PlaylistStatus::Ok);
    // Two loads and one read made three requests: the list is not kept between calls, and a failed
    // fetch still reports Ok with no songs.
    EXPECT_EQ(server_->Requests("/program/movietime.dat").size(), 3u);
}

TEST_F(PlaylistDefault, StartListFallsBackToTheDefault) {
    // The list in the file has one song and the default has three, so the count tells which one
    // was loaded.
    ASSERT_TRUE(WriteLines(home_ / "mine.lst", {"k=a|b|c|0:10"}));
    EXPECT_EQ(LoadStartPlaylist("mine.lst").size(), 1u);
    for (const char* fallback : {"", "missing.lst", "../mine.lst", "/tmp/mine.lst"})
        EXPECT_EQ(LoadStartPlaylist(fallback).size(), 3u) << fallback;
}

}  // namespace
}  // namespace tolvan
