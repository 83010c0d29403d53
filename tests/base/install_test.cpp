/*
 * Checks what an installation decides for the program: the hosts, limits and texts in install.ini,
 * the folders it uses, and the clock it reads. LoadInstallConfig starts from built-in defaults and
 * replaces them key by key. The folder tests first resolve a path, then pass it to
 * SetProgramFolder, which records it for the whole process and, unless set up read-only, creates
 * the subfolders and copies sounds. Environment variables and the application clock are
 * process-wide as well, so tests that change them put them back before they end.
 */
#include "base/install.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

TEST(Install, DefaultsWithoutFile) {
    TempFolder tmp;
    InstallConfig c = LoadInstallConfig(tmp.Path());
    EXPECT_EQ(c.serviceHost, kDefaultServiceHost);
    EXPECT_EQ(c.messagingWebHost, kDefaultServiceHost);
    EXPECT_EQ(c.quoteHost, "https://finance.naver.com");
    EXPECT_EQ(c.boardHosts.size(), 3u);
    EXPECT_EQ(c.converterPages.size(), 2u);
    EXPECT_EQ(c.cipherPassphrase, "vesqo");
    EXPECT_EQ(c.pageUserAgent, "vesqo");
    EXPECT_EQ(c.httpConnectTimeout, 10);
    EXPECT_EQ(c.httpTimeout, 30);
    // 33554432 is 32 * 1024 * 1024, the value the next test falls back to.
    EXPECT_EQ(c.httpMaxBytes, 33554432);
    EXPECT_FALSE(c.bank.desktopEntries.empty());
    EXPECT_FALSE(c.address.notice.empty());
}

TEST(Install, ReplyCapIsNeverUnlimited) {
    TempFolder tmp;
    // A positive number is taken as it is, even 8589934592, which is 2 to the power 33 and needs
    // the 64-bit field. Zero, a negative number, a number with a unit and an empty value all give
    // the default cap.
    struct Case {
        const char* value;
        int64_t cap;
    } cases[] = {
        {"1000", 1000},  {"8589934592", 8589934592},  // past 32 bits
        {"0", 33554432}, {"-5", 33554432},           {"32MB", 33554432}, {"", 33554432},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            WriteLines(tmp / "install.ini", {"[Install]", std::string("httpMaxBytes=") + c.value}));
        EXPECT_EQ(LoadInstallConfig(tmp.Path()).httpMaxBytes, c.cap) << c.value;
    }
}

TEST(Install, KeysOverrideDefaults) {
    TempFolder tmp;
    ASSERT_TRUE(WriteLines(
        tmp / "install.ini",
        {"[install]", "serviceHost=http://127.0.0.1:9/",
         "boardHosts=https://a.example|https://b.example/|https://c.example",
         "converterPages=https://mp3.example/|https://mp4.example", "cipherPassphrase=other",
         "feeFirmHosts= |https://firm2.example/", "httpTimeout=1", "httpConnectTimeout=x",
         "bankDesktopEntries=one.desktop|two.desktop", "addressNotice=" + K(u8"설치하세요")}));
    InstallConfig c = LoadInstallConfig(tmp.Path());
    // The closing slash is cut from a host, so that a path starting with a slash can be joined to
    // it. The section was written as "[install]" and is still found.
    EXPECT_EQ(c.serviceHost, "http://127.0.0.1:9");
    // Lists are split at "|" and each host loses its closing slash separately.
    EXPECT_EQ(c.boardHosts, (std::vector<std::string>{"https://a.example", "https://b.example",
                                                      "https://c.example"}));
    EXPECT_EQ(c.converterPages[0], "https://mp3.example/") << "pages keep their path";
    // An empty part keeps its place: the second firm does not become the first.
    EXPECT_EQ(c.feeFirmHosts, (std::vector<std::string>{DefaultInstallConfig().feeFirmHosts[0],
                                                        "https://firm2.example"}));
    EXPECT_EQ(c.cipherPassphrase, "other");
    // Both texts have the same default, yet changing the passphrase leaves the user agent alone.
    EXPECT_EQ(c.pageUserAgent, "vesqo");
    EXPECT_EQ(c.httpTimeout, 1);
    // "x" is not a number, so this timeout keeps its default while httpTimeout changes to 1.
    EXPECT_EQ(c.httpConnectTimeout, 10);
    EXPECT_EQ(c.bank.desktopEntries, (std::vector<std::string>{"one.desktop", "two.desktop"}));
    EXPECT_EQ(c.address.notice, K(u8"설치하세요"));
    EXPECT_EQ(c.quoteHost, "https://finance.naver.com");
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void Set(const char* name, const std::string& value) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may not survive the change. No value at all is kept apart from an empty one, because the
        // two are restored differently.
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        unsetenv(name);
    }
    ~EnvGuard() {
        // Goes backwards so that a name set twice ends with its first saved value. A test that
        // sets HOME two times saves the original, then its own first value; restoring in reverse
        // leaves the original.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    // Names are kept as bare pointers, so they must outlive the guard; string literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Paths, ProgramFolder) {
    TempFolder tmp;
    EnvGuard env;
    env.Set("XDG_DATA_HOME", tmp / "data");
    // A folder given explicitly wins over everything else and gets a closing slash.
    EXPECT_EQ(ResolveProgramFolder(tmp / "home", "/usr/bin"), tmp / "home/");
    // With none given and no rscdata.rcc beside the program, the folder goes below XDG_DATA_HOME.
    EXPECT_EQ(ResolveProgramFolder(std::nullopt, tmp.Path()), tmp / "data/tolvan/");
    // This file beside the executable marks an unpacked install, which then uses its own folder.
    ASSERT_TRUE(WriteFileAtomic(tmp / "rscdata.rcc", "x"));
    EXPECT_EQ(ResolveProgramFolder(std::nullopt, tmp.Path()), tmp.Path()) << "an unpacked install";
    env.Unset("XDG_DATA_HOME");
    env.Set("HOME", tmp / "user");
    // Without XDG_DATA_HOME the path falls back to .local/share below HOME. The executable folder
    // is /usr/bin here because tmp now holds rscdata.rcc and would be chosen itself.
    EXPECT_EQ(ResolveProgramFolder(std::nullopt, "/usr/bin"), tmp / "user/.local/share/tolvan/");

    TempFolder install;
    ASSERT_TRUE(EnsureDirectory(install / "sound"));
    ASSERT_TRUE(WriteFileAtomic(install / "sound/alarm.mp3", "sound"));
    std::string home = tmp / "program";
    // The home folder does not exist yet; this call creates it with its four subfolders and copies
    // the sound.
    SetProgramFolder(home, install.Path());
    EXPECT_EQ(ProgramFolder(), home + "/");
    EXPECT_EQ(ExecutableFolder(), install.Path());
    for (const char* sub : {"trade", "diary", "schedule", "sound"})
        EXPECT_TRUE(DirectoryExists(home + "/" + sub)) << sub;
    EXPECT_TRUE(FileExists(home + "/sound/alarm.mp3"));
}

TEST(Paths, SoundsCopiedAgainWhenEmptyAndKeptWhenTheUsers) {
    TempFolder install, home;
    ASSERT_TRUE(EnsureDirectory(install / "sound"));
    for (const char* name : {"alarm.mp3", "open.wav", "close.wav", "missing.wav"})
        ASSERT_TRUE(WriteFileAtomic(install / ("sound/" + std::string(name)), "ours"));
    ASSERT_TRUE(EnsureDirectory(home / "sound"));
    ASSERT_TRUE(WriteFileAtomic(home / "sound/alarm.mp3", ""));           // a failed copy
    ASSERT_TRUE(WriteFileAtomic(home / "sound/open.wav", "the user's"));  // put there in place
    ASSERT_TRUE(WriteFileAtomic(home / "mine.wav", "linked"));
    // The link's target has content, so the link counts as the user's sound and is followed when
    // read.
    ASSERT_EQ(::symlink((home / "mine.wav").c_str(), (home / "sound/close.wav").c_str()), 0);
    SetProgramFolder(home.Path(), install.Path());
    std::string bytes;
    // Only the empty alarm.mp3 and the absent missing.wav receive the installed bytes; the other
    // two keep what the user put there.
    for (auto [name, expected] : {std::pair{"alarm.mp3", "ours"},
                                  {"open.wav", "the user's"},
                                  {"close.wav", "linked"},
                                  {"missing.wav", "ours"}}) {
        ASSERT_TRUE(ReadFileBytes(home / ("sound/" + std::string(name)), bytes)) << name;
        EXPECT_EQ(bytes, expected) << name;
    }
    // The copies went through a rename: nothing else is left in the folder.
    std::size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(home / "sound");
         it != std::filesystem::directory_iterator(); ++it)
        ++entries;
    // The four sounds alone: a leftover temporary file would make it five.
    EXPECT_EQ(entries, 4u);
}

TEST(Paths, ReadOnlySetupCreatesNothing) {
    TempFolder install, tmp;
    ASSERT_TRUE(EnsureDirectory(install / "sound"));
    ASSERT_TRUE(WriteFileAtomic(install / "sound/alarm.mp3", "ours"));
    std::string home = tmp / "program";
    // An empty text means no problem. Read-only setup accepts a folder that does not exist yet,
    // without making it.
    EXPECT_EQ(ProgramFolderProblem(home, FolderSetup::ReadOnly), "");
    SetProgramFolder(home, install.Path(), FolderSetup::ReadOnly);
    EXPECT_EQ(ProgramFolder(), home + "/");
    EXPECT_FALSE(std::filesystem::exists(home));

    ASSERT_TRUE(EnsureDirectory(home));
    SetProgramFolder(home, install.Path(), FolderSetup::ReadOnly);
    // Even in a home that exists, read-only setup adds neither subfolders nor sounds.
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

TEST(Paths, ProgramFolderThatCannotBeOne) {
    TempFolder tmp;
    ASSERT_TRUE(WriteFileAtomic(tmp / "file", "x"));
    for (FolderSetup setup : {FolderSetup::Prepare, FolderSetup::ReadOnly}) {
        // The file itself, the same path with a closing slash, and a path two levels below it must
        // all be refused, in both modes.
        for (const std::string& bad : {tmp / "file", tmp / "file/", tmp / "file/sub/deeper"}) {
            std::string problem = ProgramFolderProblem(bad, setup);
            // The message has to name the file that is in the way, also when the requested path
            // goes deeper.
            EXPECT_NE(problem.find(tmp / "file"), std::string::npos) << bad << ": " << problem;
        }
    }
    EXPECT_EQ(ProgramFolderProblem(tmp / "new/deep", FolderSetup::Prepare), "");
    EXPECT_TRUE(DirectoryExists(tmp / "new/deep")) << "Prepare makes it";
    EXPECT_EQ(ProgramFolderProblem(tmp / "other/deep", FolderSetup::ReadOnly), "");
    EXPECT_FALSE(std::filesystem::exists(tmp / "other"));
}

TEST(Paths, InstalledPartsFoundBelowTheProgramsFolder) {
    TempFolder prefix, home;
    ASSERT_TRUE(EnsureDirectory(prefix / "bin"));
    ASSERT_TRUE(EnsureDirectory(prefix / "share/tolvan/sound"));
    ASSERT_TRUE(WriteFileAtomic(prefix / "share/tolvan/rscdata.rcc", "qres"));
    ASSERT_TRUE(WriteFileAtomic(prefix / "share/tolvan/sound/alarm.mp3", "ours"));
    // With the program in prefix/bin, its parts are looked for in share/tolvan next to bin.
    SetProgramFolder(home.Path(), prefix / "bin");
    EXPECT_EQ(ResourceLibraryPath(), prefix / "share/tolvan/rscdata.rcc");
    EXPECT_EQ(InstallSoundFolder(), prefix / "share/tolvan/sound");
    EXPECT_TRUE(FileExists(home / "sound/alarm.mp3"));
    // An unpacked install keeps everything beside the program, and that comes first.
    ASSERT_TRUE(WriteFileAtomic(prefix / "bin/rscdata.rcc", "qres"));
    ASSERT_TRUE(EnsureDirectory(prefix / "bin/sound"));
    // The lookup happens at each call, so the new file is found without setting the program folder
    // again.
    EXPECT_EQ(ResourceLibraryPath(), prefix / "bin/rscdata.rcc");
    EXPECT_EQ(InstallSoundFolder(), prefix / "bin/sound");
}

TEST(Paths, GetDocumentsFolder) {
    TempFolder tmp;
    EnvGuard env;
    env.Set("HOME", tmp / "user");
    env.Set("XDG_CONFIG_HOME", tmp / "config");
    // There is no user-dirs.dirs yet, so the folder is Documents below HOME.
    EXPECT_EQ(GetDocumentsFolder(), tmp / "user/Documents");
    // A closing slash on HOME must not end up doubled in the result.
    env.Set("HOME", tmp / "user/");
    EXPECT_EQ(GetDocumentsFolder(), tmp / "user/Documents");
    ASSERT_TRUE(EnsureDirectory(tmp / "config"));
    ASSERT_TRUE(WriteLines(tmp / "config/user-dirs.dirs",
                           {"# written by xdg-user-dirs-update", "XDG_DESKTOP_DIR=\"$HOME/Desk\"",
                            "XDG_DOCUMENTS_DIR=\"$HOME/" + ToUtf8(K(u8"문서")) + "\""}));
    // The comment line and the desktop entry are passed over, and $HOME inside the quotes is
    // replaced by the variable's value.
    EXPECT_EQ(GetDocumentsFolder(), tmp / ("user/" + ToUtf8(K(u8"문서"))));
    ASSERT_TRUE(WriteLines(tmp / "config/user-dirs.dirs", {"XDG_DOCUMENTS_DIR=\"/srv/docs/\""}));
    // An absolute path is used as it stands, less its closing slash. The rewritten file is read
    // again on this call.
    EXPECT_EQ(GetDocumentsFolder(), "/srv/docs");
}

TEST(Clock, AppClockCanBeReplaced) {
    double before = LocalClock().Now();
    EXPECT_GT(before, EncodeDate(2020, 1, 1));
    SettableClock fixed(EncodeDate(2024, 3, 5));
    // Only the address is handed over, so the clock has to stay alive for as long as it is
    // installed.
    SetAppClock(&fixed);
    EXPECT_EQ(AppClock().Now(), EncodeDate(2024, 3, 5));
    fixed.Advance(0.5);
    EXPECT_EQ(AppClock().Now(), EncodeDate(2024, 3, 5) + 0.5);
    // Null brings the default clock back. This must happen before fixed goes out of scope, and the
    // checks above are EXPECTs so that a failure still gets here.
    SetAppClock(nullptr);
    EXPECT_GE(AppClock().Now(), before);
}

}  // namespace
}  // namespace tolvan
