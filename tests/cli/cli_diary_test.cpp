// diary of tolvan-cli: save from standard input, export, search.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::RunCliWithInput;
using test::TempFolder;

// __FILE__ is relative to the build folder when the compiler is given relative paths
// (ccache's base folder), and tests run in folders of their own.
const std::string kDays = [] {
    std::filesystem::path source(__FILE__);
    // An absolute path is used as it is. A relative one is resolved from two levels above the
    // folder of the test program, because the current folder cannot be relied on.
    if (source.is_relative())
        source =
            std::filesystem::path(CurrentExecutableFolder()).parent_path().parent_path() / source;
    return (source.parent_path() / "../support/fixtures/diary/days/").string();
}();

// ASSERT_TRUE leaves just this helper, so the calling test goes on after a failure here. copy_file
// throws if the target exists, so the home folder must not hold these days yet. Without the index,
// header.dat is left out and the program has to build it.
void CopyDays(const TempFolder& home, bool withIndex) {
    ASSERT_TRUE(EnsureDirectory(home / "diary"));
    for (const auto& e : std::filesystem::directory_iterator(kDays))
        if (withIndex || e.path().filename() != "header.dat")
            std::filesystem::copy_file(e.path(), home / ("diary/" + e.path().filename().string()));
}

TEST(CliDiary, SaveReadsStandardInput) {
    TempFolder home;
    auto r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-05"},
                             "  \r\n오늘 매수\n삼성 매수 완료\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Summary=오늘 매수\n");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(home / "diary/20240305.dat", bytes));
    // Each line is protected by itself, and the line ends stay readable between them. LF and CRLF
    // input both end up as CRLF. The line of two spaces is kept in the file, although the summary
    // skips it and takes the first line with text.
    EXPECT_EQ(bytes, Protect("  ") + "\r\n" + Protect(K(u8"오늘 매수")) + "\r\n" +
                         Protect(K(u8"삼성 매수 완료")) + "\r\n");

    // A CR not before an LF stays in the line; no final LF still ends the last line.
    r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-06"}, "a\rb\n\nc");
    // The CR inside the line turns into a space in the summary only; the stored line keeps it.
    EXPECT_EQ(r.out, "Summary=a b\n");
    ASSERT_TRUE(ReadFileBytes(home / "diary/20240306.dat", bytes));
    EXPECT_EQ(bytes, Protect("a\rb") + "\r\n\r\n" + Protect("c") + "\r\n");

    // Saving nothing but blank text removes the day. This relies on the file that the previous
    // save left behind.
    r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-06"}, " \n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Summary=\n");
    EXPECT_FALSE(FileExists(home / "diary/20240306.dat"));

    // These bytes are not valid UTF-8, so the save fails before a file for the day appears.
    r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-07"}, "\xff\xfe\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(home / "diary/20240307.dat"));
}

TEST(CliDiary, FailedSaveAndKeptFilesAreSaid) {
    TempFolder home;
    // A folder in the place of the index makes it impossible to write, even for root.
    ASSERT_TRUE(EnsureDirectory(home / "diary/header.dat"));
    auto r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-05"}, "text\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("header.dat"), std::string::npos) << r.err;
    // The name must be free again before a plain file can take it; remove works because the folder
    // is empty.
    std::filesystem::remove(home / "diary/header.dat");

    // 45356 is the number of 2024-03-05, the day saved next. The save succeeds with exit code 0
    // even so, and stderr names the file under which the old index was kept.
    ASSERT_TRUE(WriteFileAtomic(home / "diary/header.dat", "45356=abcde\r\n"));
    r = RunCliWithInput(home.Path(), {"diary", "save", "2024-03-05"}, "text\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Summary=text\n");
    EXPECT_NE(r.err.find("header.dat.unread-"), std::string::npos) << r.err;
}

TEST(CliDiary, ExportEveryDayNewestFirst) {
    TempFolder home;
    CopyDays(home, true);
    auto r = RunCli(home.Path(), {"diary", "export"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The text follows its Day line with no separator, so a blank line in the output, like the one
    // that opens 2024-03-05, is part of the day itself.
    EXPECT_EQ(r.out,
              "Day=2024-03-05\n\n오늘 매수\n삼성 매수 완료\n"
              "Day=2024-03-04\n삼성 관망\n매수 보류\n"
              "Day=2024-03-01\nabc only\n"
              "Day=2024-02-28\nABC 분석\n\n끝\n");
}

TEST(CliDiary, SearchTheIndexOrRebuildIt) {
    TempFolder home;
    CopyDays(home, false);
    auto r = RunCli(home.Path(), {"diary", "search"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Day=2024-03-05\nSummary=오늘 매수\nDay=2024-03-04\nSummary=삼성 관망\n"
              "Day=2024-03-01\nSummary=abc only\nDay=2024-02-28\nSummary=ABC 분석\n");
    // The search wrote the index it had to rebuild, so later searches can start from it.
    EXPECT_TRUE(FileExists(home / "diary/header.dat"));

    // All words must stand in one line. 2024-03-04 holds both words of the first case, but in two
    // different lines, so it is not found. A comma separates words just as separate arguments do,
    // and case counts: "ABC" does not find "abc only". The summary printed is that of the day, not
    // the line that matched.
    const struct {
        std::vector<std::string> words;
        const char* out;
    } cases[] = {
        {{"삼성", "매수"}, "Day=2024-03-05\nSummary=오늘 매수\n"},
        {{"삼성,매수"}, "Day=2024-03-05\nSummary=오늘 매수\n"},
        {{"ABC"}, "Day=2024-02-28\nSummary=ABC 분석\n"},
        {{"없는말"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"diary", "search"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.words[0];
    }

    // The index, not the day files, gives the list once it exists.
    ASSERT_TRUE(WriteLines(home / "diary/header.dat", {"45352=" + Protect("from the index")}));
    r = RunCli(home.Path(), {"diary", "search", "abc"});
    EXPECT_EQ(r.out, "Day=2024-03-01\nSummary=from the index\n");
}

TEST(CliDiary, UsageErrors) {
    TempFolder home;
    // 2024-02-30 has the right form but is no real date, and 20240305 is a date without its
    // dashes. Input is supplied each time, so the exit code cannot be due to missing text.
    for (const auto& args : std::vector<std::vector<std::string>>{{"diary"},
                                                                  {"diary", "load"},
                                                                  {"diary", "save"},
                                                                  {"diary", "save", "2024-02-30"},
                                                                  {"diary", "save", "20240305"},
                                                                  {"diary", "export", "x"}}) {
        auto r = RunCliWithInput(home.Path(), args, "text\n");
        EXPECT_EQ(r.exitCode, 2) << args.back();
        // rfind with position 0 tests just the start of stderr.
        EXPECT_EQ(r.err.rfind("usage: tolvan-cli diary save", 0), 0u) << r.err;
    }
    EXPECT_FALSE(FileExists(home / "diary/header.dat"));
}

}  // namespace
}  // namespace tolvan
