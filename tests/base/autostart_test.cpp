// Start at login: the autostart entry written, read back and removed.
#include "base/autostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "base/files.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

// XDG_CONFIG_HOME and HOME for one test, put back afterwards.
class ConfigHome {
public:
    // Copies both values before anything is changed, since a pointer from getenv may stop being
    // valid after a later setenv. An unset variable is kept as nullopt, apart from one set to an
    // empty string.
    ConfigHome() {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        }
        // HOME stays as it was; a test that needs the fallback path sets it itself, and the
        // destructor restores it as well.
        setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    }
    // The body runs before the members are destroyed, so the environment stops pointing into the
    // temporary folder before that folder's own destructor runs.
    ~ConfigHome() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    TempFolder tmp;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Two escaping layers meet here. The single backslash in /a\b becomes two by quoting and four by
// the string value, while the newline gets the string layer alone and ends as one backslash and n.
// A percent sign is doubled without needing quotes; a space or semicolon brings quotes but no
// backslash.
TEST(Autostart, ExecArgumentQuotedAndEscaped) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/tolvan", "/usr/bin/tolvan"},
        {"/home/u/my apps/tolvan", "\"/home/u/my apps/tolvan\""},
        {"/opt/50%/tolvan", "/opt/50%%/tolvan"},
        // Quoting escapes " ` $ \ with a backslash; the string value doubles each backslash.
        {"/a\"b$c`d", "\"/a\\\\\"b\\\\$c\\\\`d\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/x;y/tolvan", "\"/x;y/tolvan\""},
        {"/new\nline", "\"/new\\nline\""},
        {"/주식/tolvan", "/주식/tolvan"},
    };
    for (auto [path, exec] : cases) EXPECT_EQ(DesktopExecArgument(path), exec) << path;
}

TEST(Autostart, OnWritesTheEntryOffRemovesIt) {
    ConfigHome env;
    const std::string file = env.tmp / "config/autostart/tolvan.desktop";
    EXPECT_EQ(AutostartFilePath(), file);
    EXPECT_FALSE(AutostartEnabled());

    // ConfigHome merely names the config folder without creating it, so switching on has to create
    // the missing folders too.
    ASSERT_TRUE(SetAutostart(true, "/opt/my apps/tolvan"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, AutostartEntry("/opt/my apps/tolvan"));
    // The leading newline ties a key to the start of a line, so a longer key with the same ending
    // can't match. The group header goes without one because it may be the first bytes of the
    // file.
    for (const char* line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=\"/opt/my apps/tolvan\"\n",
          "\nX-GNOME-Autostart-enabled=true\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_TRUE(AutostartEnabled());

    ASSERT_TRUE(SetAutostart(false, "/opt/my apps/tolvan"));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(AutostartEnabled());
    EXPECT_TRUE(SetAutostart(false, "/opt/my apps/tolvan")) << "already off";
}

TEST(Autostart, ConfigFolderFromTheEnvironment) {
    ConfigHome env;
    setenv("HOME", (env.tmp / "user").c_str(), 1);
    // An empty or relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask,
    // and the path falls back to .config under HOME.
    for (const char* config : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(AutostartFilePath(), env.tmp / "user/.config/autostart/tolvan.desktop") << config;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartFilePath(), env.tmp / "user/.config/autostart/tolvan.desktop");
}

TEST(Autostart, EntriesTheUserSwitchedOffReadAsOff) {
    ConfigHome env;
    ASSERT_TRUE(EnsureDirectory(env.tmp / "config/autostart"));
    // An entry with neither key reads as on. Hidden=true or X-GNOME-Autostart-enabled=false turns
    // it off, and spaces around the equals sign or a CR at the line end don't hide the key.
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nExec=tolvan\n", true},
        {"[Desktop Entry]\nExec=tolvan\nHidden=true\n", false},
        {"[Desktop Entry]\r\nHidden = true\r\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        // Only the entry's own group counts.
        {"[Desktop Entry]\nExec=tolvan\n[Desktop Action x]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\n", true},
    };
    for (auto [text, on] : cases) {
        ASSERT_TRUE(WriteFileAtomic(AutostartFilePath(), text));
        EXPECT_EQ(AutostartEnabled(), on) << text;
    }
    // Checking it again writes the program's own entry over the user's switched-off one.
    ASSERT_TRUE(SetAutostart(true, "/usr/bin/tolvan"));
    EXPECT_TRUE(AutostartEnabled());
}

TEST(Autostart, FailuresAreReported) {
    ConfigHome env;
    // A file where the folder should be, and a folder where the entry should be, stop root
    // as well; a read-only folder only the others.
    ASSERT_TRUE(EnsureDirectory(env.tmp / "config"));
    ASSERT_TRUE(WriteFileAtomic(env.tmp / "config/autostart", "x"));
    EXPECT_FALSE(SetAutostart(true, "/usr/bin/tolvan"));
    EXPECT_FALSE(AutostartEnabled());
    ASSERT_TRUE(RemoveFile(env.tmp / "config/autostart"));

    // With a folder in the entry's place, switching off must report failure too: something is
    // still there, unlike the plain missing file, which counts as success.
    ASSERT_TRUE(EnsureDirectory(env.tmp / "config/autostart/tolvan.desktop"));
    EXPECT_FALSE(SetAutostart(true, "/usr/bin/tolvan"));
    EXPECT_FALSE(SetAutostart(false, "/usr/bin/tolvan"));
    EXPECT_FALSE(AutostartEnabled());
    // rmdir takes an empty folder only, so this also shows that the failed calls left nothing
    // inside it.
    ASSERT_EQ(::rmdir((env.tmp / "config/autostart/tolvan.desktop").c_str()), 0);

    // Root writes into a read-only folder: then the check runs as nobody in a child.
    ASSERT_EQ(::chmod(env.tmp.Path().c_str(), 0755), 0);
    // The parents must stay open to other users, or the child would fail on reaching the folder
    // instead of on writing into it.
    ASSERT_EQ(::chmod((env.tmp / "config").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((env.tmp / "config/autostart").c_str(), 0555), 0);
    // Gives a plain bool instead of using EXPECT, because a failure recorded in the forked child
    // would never reach the parent's test result.
    auto readOnlyFails = [] {
        return !SetAutostart(true, "/usr/bin/tolvan") && !AutostartEnabled() &&
               !FileExists(AutostartFilePath());
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(readOnlyFails());
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group. Exit code 2 tells a failed drop from a failed check, 1. _exit skips
            // destructors, so the child can't remove the temporary folder the parent still uses.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped ? (readOnlyFails() ? 0 : 1) : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The printed value is the raw wait status, so on Linux exit code 1 shows as 256 and 2 as
        // 512.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::chmod((env.tmp / "config/autostart").c_str(), 0755);
}

}  // namespace
}  // namespace tolvan
