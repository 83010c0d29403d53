// protect, unprotect, decrypt, now, settings and help of tolvan-cli.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "base/cipher.h"
#include "base/files.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::ClosedPortUrl;
using test::RunCli;
using test::TempFolder;

// A u8 literal has type char8_t in C++20 and does not convert to std::string, so the bytes are
// copied over one by one. They are not recoded: the result is UTF-8, the form in which the tests
// give text to the command line and expect it back on output.
std::string U8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

TEST(CliCipher, ProtectAndUnprotectRoundTrip) {
    TempFolder home;
    const std::string korean = U8(u8"삼성전자 매수 12,000원");
    // The empty third text must still give a line of its own, which is why the expected output
    // ends in two line ends.
    auto p = RunCli(home.Path(), {"protect", korean, "abc", ""});
    ASSERT_EQ(p.exitCode, 0) << p.err;
    EXPECT_EQ(p.out, Protect(K(u8"삼성전자 매수 12,000원"), "vesqo") + "\n" +
                         Protect("abc", "vesqo") + "\n\n");

    auto lines = SplitLines(p.out);
    // Three texts give three lines, the last one empty; the final line end does not start a
    // fourth. Stopping here on a wrong count keeps the indexing below within bounds.
    ASSERT_EQ(lines.size(), 3u);
    auto u = RunCli(home.Path(), {"unprotect", lines[0], lines[1]});
    ASSERT_EQ(u.exitCode, 0) << u.err;
    EXPECT_EQ(u.out, korean + "\nabc\n");

    auto other = RunCli(home.Path(), {"protect", "--passphrase", "other", korean});
    ASSERT_EQ(other.exitCode, 0);
    EXPECT_NE(other.out, lines[0] + "\n");
    // The output carries a line end that is not part of the protected text, so it is trimmed
    // before it goes back in as an argument.
    auto back = RunCli(home.Path(), {"unprotect", "--passphrase", "other", Trim(other.out)});
    EXPECT_EQ(back.out, korean + "\n");
}

// A text the cipher would get only part of is an error, not a shorter line.
TEST(CliCipher, ProtectRefusesTextCodePage949CannotHold) {
    TempFolder home;
    // args is the command line after the program name, and why is a piece of the message it must
    // cause. The emoji row is valid UTF-8 and fails only at the step to code page 949; the last
    // row has a good text and shows that the passphrase is checked too.
    struct Case {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"protect", "ok", "\xff\xfe"}, "not valid UTF-8"},
        {{"protect", "\xed\x95"}, "not valid UTF-8"},  // cut in the middle of a character
        {{"protect", "\xc0\xaf"}, "not valid UTF-8"},  // overlong "/"
        {{"protect", U8(u8"emoji \U0001F600")}, "code page 949"},
        {{"protect", "--passphrase", "\xff", "abc"}, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        auto r = RunCli(home.Path(), c.args);
        EXPECT_EQ(r.exitCode, 1) << c.why;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        // In the first case "ok" comes before the bad text, so the command has to convert every
        // argument before it prints the first result.
        EXPECT_EQ(r.out, "") << "nothing printed for the good texts before it";
    }
}

TEST(CliCipher, PassphraseFromInstallIni) {
    TempFolder home;
    // With no --passphrase option, the value in install.ini takes the place of the built-in one
    // that the other tests rely on.
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "cipherPassphrase=secret"}));
    auto p = RunCli(home.Path(), {"protect", "abc"});
    EXPECT_EQ(p.out, Protect("abc", "secret") + "\n");
}

TEST(CliCipher, UnprotectOfBadLengthFails) {
    TempFolder home;
    // Base64 text comes in groups of four characters, so five can never be a whole text.
    auto r = RunCli(home.Path(), {"unprotect", "abcde"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Base64: Incorrect string format\n");
    EXPECT_EQ(r.out, "");
}

TEST(CliCipher, DecryptFile) {
    TempFolder home;
    std::string file = home / "stock.dat";
    // The empty line in the middle must come out as an empty line, so that output lines keep the
    // numbers of the file's lines.
    ASSERT_TRUE(
        WriteLines(file, {Protect(K(u8"첫째 줄"), "vesqo"), "", Protect("third", "vesqo")}));
    auto r = RunCli(home.Path(), {"decrypt", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, U8(u8"첫째 줄") + "\n\nthird\n");

    auto missing = RunCli(home.Path(), {"decrypt", home / "none.dat"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.empty());

    // A line that is not protected text stops with its line number.
    ASSERT_TRUE(WriteLines(file, {Protect("one", "vesqo"), "abcde"}));
    // Unlike protect, decrypt prints as it goes: "one" is already out when the second line fails.
    // The number in the message counts from 1.
    auto bad = RunCli(home.Path(), {"decrypt", file});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "one\n");
    EXPECT_EQ(bad.err, "Base64: Incorrect string format (line 2)\n");
}

TEST(CliOutput, UnwritableOutputFails) {
    TempFolder home;
    // The third argument sends standard output to /dev/full, where each write fails for lack of
    // space. Buffered output may meet that error only when it is flushed, so success cannot be
    // reported before then.
    auto r = RunCli(home.Path(), {"protect", "abc"}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// The full output for a folder without stored settings, in print order: four Login lines, then
// eighteen Environment lines. The next test picks lines by index from this same order, so a
// setting added in the middle shifts its numbers, such as 13 for SellFeeBase.
const char* const kDefaultSettings =
    "Login.bPush=1\n"
    "Login.PushId=\n"
    "Login.PushPasswd=\n"
    "Login.CellPhone=\n"
    "Environment.RefreshPeriod=1\n"
    "Environment.bSound=1\n"
    "Environment.AutoPlay=1\n"
    "Environment.SongIndex=0\n"
    "Environment.SongList=\n"
    "Environment.BuyPrice=\n"
    "Environment.Count=\n"
    "Environment.BuyFeeRate=0.015\n"
    "Environment.BuyFeeBase=0\n"
    "Environment.SellFeeBase=0.015\n"
    "Environment.TaxRate=0.3\n"
    "Environment.AgentIndex=12\n"
    "Environment.MoveIndex=-1\n"
    "Environment.SimpleW=328\n"
    "Environment.SimpleH=174\n"
    "Environment.SimplePos=-1|-1\n"
    "Environment.SimpleGrade=245\n"
    "Environment.CrossAlert=0\n";

TEST(CliSettings, DefaultsWithoutFile) {
    TempFolder home;
    auto r = RunCli(home.Path(), {"settings"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kDefaultSettings);
}

TEST(CliSettings, StoredValuesAndMaskedPassword) {
    TempFolder home;
    // The file sets seven of the 22 settings. Key case does not matter: bPUSH is read as bPush and
    // printed in the usual spelling. RefreshPeriod=x is not a number, so the default 1 is
    // expected.
    ASSERT_TRUE(WriteLines(home / "mervok.ini",
                           {"[Login]", "bPUSH=0", "PushId=" + Protect(K(u8"아이디"), "vesqo"),
                            "PushPasswd=" + Protect("secret", "vesqo"),
                            "CellPhone=" + Protect("010-1234-5678", "vesqo"), "[Environment]",
                            "SellFeeBase=0.1", "RefreshPeriod=x", "SimplePos=10|20"}));
    auto r = RunCli(home.Path(), {"settings"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "Login.bPush=0");
    EXPECT_EQ(lines[1], U8(u8"Login.PushId=아이디"));
    // The mask is eight stars for a password of six letters, so it does not give away the length.
    // An empty password is printed as empty, as the defaults show.
    EXPECT_EQ(lines[2], "Login.PushPasswd=********");
    EXPECT_EQ(lines[3], "Login.CellPhone=010-1234-5678");
    EXPECT_EQ(lines[4], "Environment.RefreshPeriod=1");
    EXPECT_EQ(lines[13], "Environment.SellFeeBase=0.1");
    EXPECT_EQ(lines[19], "Environment.SimplePos=10|20");
    EXPECT_EQ(r.out.find("secret"), std::string::npos);
}

// What stands in place of a file can be anything; only a file that reads is a result.
TEST(CliFiles, UnreadableFilesExitOne) {
    // Each command is paired with a file it reads from the program folder.
    struct Case {
        const char* command;
        const char* file;
    } commands[] = {{"settings", "mervok.ini"}, {"history", "mervok.dat"}, {"book", "stock.dat"}};
    for (const char* kind : {"fifo", "folder", "device"}) {
        for (const Case& c : commands) {
            // A fresh folder for each pair, because mkfifo and symlink fail when the path already
            // exists.
            TempFolder home;
            std::string path = home / c.file;
            const std::string k = kind;
            // Each kind fails in its own way: a plain open of a fifo without a writer blocks, a
            // folder cannot be read as a file, and /dev/zero never reaches an end. A command that
            // simply read to the end would hang on the first and the last.
            bool made = k == "fifo"     ? ::mkfifo(path.c_str(), 0600) == 0
                        : k == "folder" ? EnsureDirectory(path)
                                        : ::symlink("/dev/zero", path.c_str()) == 0;
            ASSERT_TRUE(made) << kind;
            auto r = RunCli(home.Path(), {c.command});
            EXPECT_EQ(r.exitCode, 1) << c.command << " on a " << kind;
            EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << c.command << " on a " << kind;
        }
    }
}

// A line end inside a value would read as two lines of output.
TEST(CliFiles, LineEndsInsideFieldsAreBlanks) {
    TempFolder home;
    // The line ends are inside the protected text, so stock.dat itself still has one line. They
    // come to light only after decoding.
    ASSERT_TRUE(WriteLines(home / "stock.dat", {Protect("005930=Sam\rsung\nElec", "vesqo")}));
    ASSERT_TRUE(WriteLines(home / "trade.dat", {Protect("tr00001=005930", "vesqo")}));
    ASSERT_TRUE(
        WriteLines(home / "mervok.ini", {"[Login]", "PushId=" + Protect("my\r\nid", "vesqo")}));
    auto book = RunCli(home.Path(), {"book"});
    ASSERT_EQ(book.exitCode, 0) << book.err;
    // The name is found through the code 005930, which both files share. Each line end character
    // turns into one blank, so "Sam\rsung\nElec" is printed as "Sam sung Elec".
    EXPECT_EQ(book.out, "tr00001|005930|Sam sung Elec||0|0|0|0|0|0\n");
    auto settings = RunCli(home.Path(), {"settings"});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    // Two blanks, because \r and \n are replaced one by one and not as a pair.
    EXPECT_EQ(SplitLines(settings.out)[1], "Login.PushId=my  id");
    auto plain = RunCli(home.Path(), {"unprotect", Protect("a\nb", "vesqo")});
    EXPECT_EQ(plain.out, "a b\n");
}

// The running program may be half-way through a slow write: its temporary file is not
// tolvan-cli's to remove, even when it looks old.
TEST(CliFiles, NeverSweepsTemporaryFiles) {
    TempFolder home;
    const std::string left = home / ".tolvan-tmp.mervok.dat.AbC123";
    ASSERT_TRUE(WriteFileAtomic(left, "half"));
    // The first entry is the access time, left alone by UTIME_OMIT; the second sets the
    // modification time one minute back.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), old, 0), 0);
    // "schedule" prepares the program folder (sub-folders) before it looks at its arguments.
    RunCli(home.Path(), {"schedule"});
    // The exit code is ignored, so this check proves that the folder was prepared. Without it, the
    // surviving file would show nothing.
    EXPECT_TRUE(DirectoryExists(home / "schedule"));
    EXPECT_TRUE(FileExists(left));
}

TEST(CliUsage, ErrorsExitTwoWithUsageLine) {
    TempFolder home;
    // The cases cover no command, an unknown one, a missing argument, an option without its value,
    // and arguments too many.
    const std::vector<std::vector<std::string>> cases = {
        {},          {"frobnicate"},        {"protect"},      {"unprotect", "--passphrase"},
        {"decrypt"}, {"decrypt", "a", "b"}, {"now", "extra"}, {"settings", "extra"},
    };
    for (const auto& args : cases) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(r.err.find("usage: tolvan-cli "), std::string::npos) << r.err;
    }
    auto noDir = RunCli("", {"--home"});
    EXPECT_EQ(noDir.exitCode, 2);
}

TEST(CliFolder, ProgramFolderThatIsNoFolderExitsTwo) {
    TempFolder tmp;
    ASSERT_TRUE(WriteFileAtomic(tmp / "file", "x"));
    // The second path lies below a plain file, so it cannot be created either. The error must name
    // the file itself, and since that path is also the start of the longer one, one search fits
    // both.
    for (const std::string& home : {tmp / "file", tmp / "file/sub"}) {
        for (const char* command : {"settings", "history"}) {
            auto r = RunCli(home, {command});
            // A bad program folder gives 2, like a usage error; an unreadable file inside a good
            // folder gives 1.
            EXPECT_EQ(r.exitCode, 2) << home << " " << command;
            EXPECT_NE(r.err.find(tmp / "file"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

// Commands that only read leave a program folder as they found it, or missing.
TEST(CliFolder, ReadCommandsCreateNothing) {
    TempFolder tmp;
    // Only the parent exists; the folder itself is left uncreated so that any command that makes
    // it is noticed.
    const std::string home = tmp / "new-home";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"settings"},
             {"history"},
             {"protect", "abc"},
             {"tab", "NAVER"},
             {"calc", "yield", "--buy", "1", "--qty", "1", "--hope", "2"},
             {"lunar", "2024", "1", "1"},
             {"phone", "01012345678"},
             {"book"},
             {"help"}}) {
        auto r = RunCli(home, args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(home)) << args[0];
    }
    // The second half starts from an existing empty folder, which must stay empty.
    ASSERT_TRUE(EnsureDirectory(home));
    auto r = RunCli(home, {"settings"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "no sub-folders, no sounds";
}

TEST(CliHelp, ListsEveryCommand) {
    TempFolder home;
    auto r = RunCli(home.Path(), {"help"});
    ASSERT_EQ(r.exitCode, 0);
    // The line end and two blanks before the name tie the match to the start of an indented line,
    // so "protect" is not found inside "unprotect".
    for (const char* name : {"protect", "unprotect", "decrypt", "now", "settings", "help"})
        EXPECT_NE(r.out.find(std::string("\n  ") + name), std::string::npos) << name;
}

// Checks the shape only, since the local time cannot be known in advance. The pattern includes the
// line end, which the test adds back after SplitLines has removed it.
const std::regex kNowLine(R"(Now=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");

TEST(CliNow, LocalClockWhenServiceUnreachable) {
    TempFolder home;
    // Nothing listens at this address, so the time request fails. That is no error for the
    // command: it falls back to the local clock and still exits with 0.
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + ClosedPortUrl()}));
    auto r = RunCli(home.Path(), {"now"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(std::regex_match(lines[0] + "\n", kNowLine)) << lines[0];
    EXPECT_EQ(lines[1], "Source=local");
}

TEST(CliNow, ServerClock) {
    test::SandboxServer server;
    // The reply has its date without dashes, and 20240305 must be printed as 2024-03-05. A fixed
    // reply allows an exact comparison here.
    ASSERT_TRUE(server.Set("/program/whattime.php", 200, "20240305 14:07:00"));
    TempFolder home;
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + server.BaseUrl()}));
    auto r = RunCli(home.Path(), {"now"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Now=2024-03-05 14:07:00\nSource=server\n");
}

}  // namespace
}  // namespace tolvan
