// lunar, solar-to-lunar and schedule of tolvan-cli, against the stand-in service.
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
    // The closing slash matters, because the tests append file names straight to this string.
    return (source.parent_path() / "../support/fixtures/schedule/").string();
}();

// Uses EXPECT_TRUE because gtest's fatal assertions work only in functions returning void. An
// unreadable file therefore marks the test as failed, but the caller carries on with whatever the
// string holds.
std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return b;
}

// A program folder whose service host is the stand-in and whose entries are `lines`.
void PrepareHome(const TempFolder& home, const test::SandboxServer& server,
                 const std::string& scheduleBytes) {
    // The folder comes first because schedule.dat is written inside it.
    ASSERT_TRUE(EnsureDirectory(home / "schedule"));
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + server.BaseUrl()}));
    // The bytes go in as given, so callers write the CRLF line ends of their entries themselves.
    ASSERT_TRUE(WriteFileAtomic(home / "schedule/schedule.dat", scheduleBytes));
}

TEST(CliLunar, ConversionsErrorsAndUsage) {
    TempFolder home;
    // The fifteenth day of the eighth lunar month is Chuseok, which fell on 19 September in 2013.
    auto r = RunCli(home.Path(), {"lunar", "2013", "8", "15"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Solar=2013-09-19\n");
    // Lunar 2012 had a leap third month, and --leap picks that one instead of the ordinary third
    // month.
    r = RunCli(home.Path(), {"lunar", "2012", "3", "1", "--leap"});
    EXPECT_EQ(r.out, "Solar=2012-04-21\n");

    // The first year past the range. The arguments are well formed, so this ends with 1 and a
    // message, not with the usage text.
    r = RunCli(home.Path(), {"lunar", "2051", "1", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "음력의 입력범위는 1881년 ~ 2050년 입니다!\n");
    EXPECT_EQ(r.out, "");
    // The leap month is checked against the year asked for: 2013 has no leap third month.
    r = RunCli(home.Path(), {"lunar", "2013", "3", "1", "--leap"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "2013-3월은 윤달이 없습니다!\n");

    // A month of 13 is a usage error with exit code 2, unlike the year 2051 above, which gives 1.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"lunar", "2013", "13", "1"}, {"lunar", "2013", "8"}, {"lunar", "x", "8", "1"}}) {
        r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: tolvan-cli lunar"), std::string::npos);
    }
}

TEST(CliSolarToLunar, DatesLeapMonthsAndRange) {
    TempFolder home;
    // The three numbers of the date, without the command name, which the loop puts in front, and
    // then the complete text expected on each stream.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"2026", "9", "25"}, 0, "Lunar=2026-08-15\n", ""},
        {{"2020", "5", "23"}, 0, "Lunar=2020-04-01 leap\n", ""},
        {{"1881", "1", "30"}, 0, "Lunar=1881-01-01\n", ""},
        {{"2050", "12", "31"}, 0, "Lunar=2050-11-18\n", ""},
        {{"1881", "1", "29"},
         1,
         "",
         "양력의 입력범위는 1881년 1월 30일 ~ 2050년 12월 31일 입니다!\n"},
        {{"2051", "1", "1"},
         1,
         "",
         "양력의 입력범위는 1881년 1월 30일 ~ 2050년 12월 31일 입니다!\n"},
        {{"2013", "2", "29"}, 1, "", "없는 날짜입니다: 2013-02-29\n"},
    };
    // The rows cover a leap lunar month, the first and last dates of the range and the days just
    // outside them. 30 January 1881 is lunar New Year's Day, so the day before it has no answer.
    // 29 February 2013 has a valid month but does not exist, which gives exit code 1.
    for (const auto& c : cases) {
        std::vector<std::string> args{"solar-to-lunar"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << "-" << c.args[1] << "-" << c.args[2];
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // Month 13, a missing day and a surplus argument are turned down as usage errors, with exit
    // code 2.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"solar-to-lunar", "2013", "13", "1"},
                                               {"solar-to-lunar", "2013", "8"},
                                               {"solar-to-lunar", "2013", "8", "1", "2"}}) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: tolvan-cli solar-to-lunar Y M D"), std::string::npos);
    }
    EXPECT_NE(RunCli(home.Path(), {"help"}).out.find("solar-to-lunar Y M D"), std::string::npos);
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
    // The fixture holds the exact bytes of the cache file. Standard output carries the same lines
    // ended by a bare LF, so the lines are split and rejoined before comparing, while the file
    // itself is compared byte for byte.
    std::string expected = Bytes(kFixtures + "payments-2011.tmp");
    std::string lf;
    for (const auto& line : SplitLines(expected)) lf += line + "\n";
    EXPECT_EQ(r.out, lf);
    EXPECT_EQ(Bytes(home / "schedule/2011.tmp"), expected);
    // One run fetches the holiday list exactly once.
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
    // The entry's 41639.375 is 31 December 2013 at 09:00, as 0.375 of a day is nine hours. The
    // alarm's fraction .3680555556 is 08:50, ten minutes before the start and still ahead at
    // 08:30.
    auto r = RunCli(home.Path(), {"schedule", "announce", "--now", "2013-12-31 08:30"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Line=[ 오늘 ]\n"
              "Line=09:00 Meet, 장소: Room\n"
              "Alarm=41639.3680555556=sc00001\n");
    // At 08:55 the alarm moment of 08:50 has passed, so the entry is still announced but no Alarm
    // line follows.
    r = RunCli(home.Path(), {"schedule", "announce", "--now", "2013-12-31 08:55"});
    EXPECT_EQ(r.out, "Line=[ 오늘 ]\nLine=09:00 Meet, 장소: Room\n");
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "announce", "--now", "31.12.2013"}).exitCode, 2);
}

// A year as iCalendar: to standard output, or to a file with its count; payment days as
// the year cache moves them.
TEST(CliSchedule, IcsOfAYear) {
    test::SandboxServer server;
    TempFolder home;
    // Day 46091 is 10 March 2026, with the fractions giving 09:30 and 11:00. Day 46147 is 5 May
    // 2026, which the list below makes a holiday. Day 41275 is 1 January 2013, an entry that must
    // come back in 2026.
    PrepareHome(home, server,
                "sc00001|46023|46091.3958333333|46091.4583333333|0|1|0|0|1|0|Meet|Room, 3|\r\n"
                "sc00002|46023|46147|46147|0|0|0|0|3|0|Card||\r\n"
                "sc00003|41275|41275|41275|0|0|0|0|2|1|Anniv||\r\n");
    ASSERT_TRUE(server.Set("/program/holiday.dat", 200, "ho00001=0|1|5/5|Children\r\n"));

    auto r = RunCli(home.Path(), {"schedule", "ics", "--year", "2026"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    // The comma in the place is escaped, as iCalendar text requires. The payment moves from 5 to 6
    // May because of the holiday. An all-day event ends on the following day, since DTEND is
    // exclusive.
    for (const char* piece :
         {"UID:sc00001-20260310@tolvan\r\n", "DTSTART;TZID=Asia/Seoul:20260310T093000\r\n",
          "DTEND;TZID=Asia/Seoul:20260310T110000\r\n", "LOCATION:Room\\, 3\r\n",
          "UID:sc00002-20260506@tolvan\r\n", "UID:sc00003-20260101@tolvan\r\n",
          "DTSTART;VALUE=DATE:20260101\r\n", "DTEND;VALUE=DATE:20260102\r\n"})
        EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
    // The payment must have moved, not been written a second time on its original day.
    EXPECT_EQ(r.out.find("sc00002-20260505"), std::string::npos);
    // The cache files are neither trusted nor left behind.
    EXPECT_FALSE(FileExists(home / "schedule/2026.tmp"));

    const std::string file = home / "out.ics";
    auto w = RunCli(home.Path(), {"schedule", "ics", "--year", "2026", "--out", file});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    // With --out, standard output holds only the path and the count; the three events are one for
    // each entry.
    EXPECT_EQ(w.out, "File=" + file + "\nEvents=3\n");
    const std::string written = Bytes(file);
    EXPECT_NE(written.find("UID:sc00001-20260310@tolvan\r\n"), std::string::npos);
    EXPECT_EQ(written.size(), r.out.size());  // the same calendar, its stamp aside

    // Without --year: this year by the program clock.
    const int year = DecodeDateTime(LocalClock().Now()).year;
    r = RunCli(home.Path(), {"schedule", "ics"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The anniversary suits this check because it falls on 1 January in whatever year the clock
    // gives, while the meeting belongs to 2026.
    EXPECT_NE(r.out.find(Printf("UID:sc00003-%d0101@tolvan", year)), std::string::npos);

    // 1 and 10000 lie just outside the range, and 2026x shows that a number with trailing letters
    // is not accepted. A bad value ends with 1, whereas --year with no value at all, further down,
    // ends with 2.
    for (const char* bad : {"1", "10000", "next", "-5", "2026x"}) {
        r = RunCli(home.Path(), {"schedule", "ics", "--year", bad});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_EQ(r.err, std::string("tolvan-cli: not a year from 2 to 9999: ") + bad + "\n");
        EXPECT_EQ(r.out, "");
    }
    // The parent folders do not exist, so the calendar cannot be written there.
    r = RunCli(home.Path(), {"schedule", "ics", "--out", home / "no/such/folder.ics"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos);
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "ics", "--year"}).exitCode, 2);
    EXPECT_EQ(RunCli(home.Path(), {"schedule", "ics", "extra"}).exitCode, 2);
}

TEST(CliSchedule, SyncQueuesWithTheStoredAccount) {
    test::SandboxServer server;
    TempFolder home;
    // Tomorrow by the local clock, which the stand-in's clock also follows.
    const double tomorrow = DateOf(LocalClock().Now()) + 1;
    // The date depends on the clock, so the line is put together at run time, with the same day
    // number as start and end.
    PrepareHome(home, server,
                "sc00001|41275|" + FloatToGeneral(tomorrow) + "|" + FloatToGeneral(tomorrow) +
                    "|0|0|1|0|0|0|Dentist||\r\n");

    // No account is stored yet. The command must stop before it asks the service to delete
    // anything, or messages queued earlier would be lost without a replacement.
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
    // The message for an all-day entry is due at 08:00 on the day itself.
    const std::string time = FormatDateTime("yyyy-mm-dd", tomorrow) + " 08:00:00";
    EXPECT_EQ(r.out, "Queued=" + time + "\nDays=1\n");
    // One sync sends one delete and one add for this single entry.
    EXPECT_EQ(server.Requests("/message/delmssg.php").size(), 1u);
    auto queued = server.Requests("/message/addmssg.php");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].fields["time"], time);
    EXPECT_EQ(queued[0].fields["text"], "Dentist\r\n");

    // A service that does not take the posts is a failure, not a success.
    ASSERT_TRUE(server.Set("/message/addmssg.php", 503, "busy"));
    // The account and the entry are unchanged; only the reply to the add post differs from the
    // successful run.
    r = RunCli(home.Path(), {"schedule", "sync"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "휴대폰 알람 문자를 메시지 서비스에 예약하지 못했습니다.\n");
}

}  // namespace
}  // namespace tolvan
