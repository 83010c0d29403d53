// lunar and schedule of tolvan-cli, against the stand-in service.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

// __FILE__ is relative to the build folder when the compiler is given relative paths
// (ccache's base folder), and tests run in folders of their own.
const std::string kFixtures = [] {
    std::filesystem::path source(__FILE__);
    if (source.is_relative())
        source =
            std::filesystem::path(CurrentExecutableFolder()).parent_path().parent_path() / source;
    return (source.parent_path() / "../support/fixtures/schedule/").string();
}();

std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return b;
}

// A program folder whose service host is the stand-in and whose entries are `lines`.
void PrepareHome(const TempFolder& home, const test::SandboxServer& server,
                 const std::string& scheduleBytes) {
    ASSERT_TRUE(EnsureDirectory(home / "schedule"));
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + server.BaseUrl()}));
    ASSERT_TRUE(WriteFileAtomic(home / "schedule/schedule.dat", scheduleBytes));
}

TEST(CliLunar, ConversionsErrorsAndUsage) {
    TempFolder home;
    auto r = RunCli(home.Path(), {"lunar", "2013", "8", "15"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Solar=2013-09-19\n");
    r = RunCli(home.Path(), {"lunar", "2012", "3", "1", "--leap"});
    EXPECT_EQ(r.out, "Solar=2012-04-21\n");

    r = RunCli(home.Path(), {"lunar", "2051", "1", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "음력의 입력범위는 1881년 ~ 2050년 입니다!\n");
    EXPECT_EQ(r.out, "");
    r = RunCli(home.Path(), {"lunar", "2013", "3", "1", "--leap"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "2013-3월은 윤달이 없습니다!\n");

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"lunar", "2013", "13", "1"}, {"lunar", "2013", "8"}, {"lunar", "x", "8", "1"}}) {
        r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: tolvan-cli lunar"), std::string::npos);
    }
}

TEST(CliSchedule, YearPrintsTheCacheAsWritten) {
    test::SandboxServer server;
    TempFolder home;
    PrepareHome(home, server, Bytes(kFixtures + "payments.dat"));
    ASSERT_TRUE(server.Set("/program/holiday.dat", 200, Bytes(kFixtures + "payment-holidays.txt")));
    // A cache left from an earlier run is not trusted.
    ASSERT_TRUE(WriteLines(home / "schedule/2011.tmp", {"1=stale"}));

    auto r = RunCli(home.Path(), {"schedule", "year", "2011"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected = Bytes(kFixtures + "payments-2011.tmp");
    std::string lf;
    for (const auto& line : SplitLines(expected)) lf += line + "\n";
    EXPECT_EQ(r.out, lf);
    EXPECT_EQ(Bytes(home / "schedule/2011.tmp"), expected);
    EXPECT_EQ(server.Requests("/program/holiday.dat").size(), 1u);

    EXPECT_EQ(RunCli(home.Path(), {"schedule", "year"}).exitCode, 2);
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "year", "next"}).exitCode, 2);
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "what"}).exitCode, 2);
}

TEST(CliSchedule, AnnounceAsOfAMoment) {
    test::SandboxServer server;
    TempFolder home;
    // 31 December 2013 09:00 in "Room", created in 2013.
    PrepareHome(home, server, "sc00001|41275|41639.375|41639.375|0|1|0|0|1|0|Meet|Room|\r\n");
    auto r = RunCli(home.Path(), {"schedule", "announce", "--now", "2013-12-31 08:30"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Line=[ 오늘 ]\n"
              "Line=09:00 Meet, 장소: Room\n"
              "Alarm=41639.3680555556=sc00001\n");
    r = RunCli(home.Path(), {"schedule", "announce", "--now", "2013-12-31 08:55"});
    EXPECT_EQ(r.out, "Line=[ 오늘 ]\nLine=09:00 Meet, 장소: Room\n");
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "announce", "--now", "31.12.2013"}).exitCode, 2);
}

TEST(CliSchedule, SyncQueuesWithTheStoredAccount) {
    test::SandboxServer server;
    TempFolder home;
    // Tomorrow by the local clock, which the stand-in's clock also follows.
    const double tomorrow = DateOf(LocalClock().Now()) + 1;
    PrepareHome(home, server,
                "sc00001|41275|" + FloatToGeneral(tomorrow) + "|" + FloatToGeneral(tomorrow) +
                    "|0|0|1|0|0|0|Dentist||\r\n");

    auto none = RunCli(home.Path(), {"schedule", "sync"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "메시지 발송할 아이디를 설정해주세요.\n");
    EXPECT_TRUE(server.Requests("/message/delmssg.php").empty());

    IniFile ini(home / "mervok.ini");
    ASSERT_TRUE(ini.WriteProtected("Login", "PushId", "me"));
    ASSERT_TRUE(ini.WriteProtected("Login", "PushPasswd", "pw"));
    ASSERT_TRUE(ini.WriteProtected("Login", "CellPhone", "010-1234-5678"));
    auto r = RunCli(home.Path(), {"schedule", "sync"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string time = FormatDateTime("yyyy-mm-dd", tomorrow) + " 08:00:00";
    EXPECT_EQ(r.out, "Queued=" + time + "\nDays=1\n");
    EXPECT_EQ(server.Requests("/message/delmssg.php").size(), 1u);
    auto queued = server.Requests("/message/addmssg.php");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].fields["time"], time);
    EXPECT_EQ(queued[0].fields["text"], "Dentist\r\n");

    // A service that does not take the posts is a failure, not a success.
    ASSERT_TRUE(server.Set("/message/addmssg.php", 503, "busy"));
    r = RunCli(home.Path(), {"schedule", "sync"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "휴대폰 알람 문자를 메시지 서비스에 예약하지 못했습니다.\n");
}

}  // namespace
}  // namespace tolvan
