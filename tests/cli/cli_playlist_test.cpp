// playlist of tolvan-cli: list files, the default list, refused and missing names.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

// In C++20 a u8 literal consists of char8_t and does not convert to std::string, so the bytes are
// copied one by one, unchanged.
std::string S(std::u8string_view utf8) {
    return {utf8.begin(), utf8.end()};
}

TEST(CliPlaylist, ListFileDefaultListAndNames) {
    test::SandboxServer server;
    TempFolder home;
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + server.BaseUrl()}));
    ASSERT_TRUE(WriteLines(home / K(u8"내 목록.lst"),
                           {K(u8"mv00001= 가수 |  노래 제목|code_1|3:45"), "", "abcdefghij=x"}));

    auto r = RunCli(home.Path(), {"playlist", S(u8"내 목록.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Leading spaces go and trailing ones stay. The last field is the length in seconds plus one:
    // 3:45 is 225, so 226, and no length gives 1. The empty line is skipped, and the long key is
    // cut to seven characters.
    EXPECT_EQ(r.out, S(u8"mv00001|가수 |노래 제목|code_1|3:45|226\nabcdefg|x||||1\n"));

    r = RunCli(home.Path(), {"playlist"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, S(u8"mv00001|봄여름|벚꽃 엔딩|sbxVideo001|0:05|6\n"
                       u8"mv00002|Blue Sky|Morning Song|sbxVideo002|0:07|8\n"
                       u8"mv00003|가을밤|달빛 노래|sbx-Video_3|0:06|7\n"));

    // The body would be a readable entry, so the empty output shows that an error answer is not
    // parsed.
    ASSERT_TRUE(server.Set("/program/movietime.dat", 503, "k=a|b|c|1"));
    r = RunCli(home.Path(), {"playlist"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");

    // Unlike the default list, a named list that is missing is an error.
    r = RunCli(home.Path(), {"playlist", "gone.lst"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");

    // Names that could leave the home folder are usage errors, before any file is looked for.
    for (const char* refused : {"../x.lst", "a/b.lst", "a\\b.lst", ".", ".."}) {
        r = RunCli(home.Path(), {"playlist", refused});
        EXPECT_EQ(r.exitCode, 2) << refused;
        EXPECT_EQ(r.out, "") << refused;
    }
}

}  // namespace
}  // namespace tolvan
