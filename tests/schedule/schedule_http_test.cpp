// The holiday list and the queued phone messages over real HTTP to the stand-in service.
#include <gtest/gtest.h>

#include <memory>

#include "base/datetime.h"
#include "base/install.h"
#include "base/text.h"
#include "fixtures.h"
#include "sandbox_server.h"
#include "schedule/month_view.h"
#include "schedule/phone_alarms.h"
#include "schedule/year_cache.h"

namespace tolvan {
namespace {

class ScheduleHttp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<test::SandboxServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server_->Reset());
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = server_->BaseUrl();
        config.httpTimeout = 5;
        SetInstall(config);
        account_.serviceId = "me";
        account_.password = "pw";
        account_.cellPhone = "010-1234-5678";
    }
    void TearDown() override { SetInstall(DefaultInstallConfig()); }

    void AddAlarmEntry(double start, int recurrence, const std::string& title) {
        ScheduleEntry e;
        e.id = NextEntryId(store_);
        e.created = EncodeDate(2013, 1, 1);
        e.start = e.end = start;
        // A start at midnight counts as having no time, so EncodeDate entries get a message
        // without the "[hh:mm]" prefix.
        e.timed = TimeOf(start) > 0;
        e.recurrence = recurrence;
        e.phoneAlarm = true;
        e.title = title;
        store_.entries.push_back(e);
    }

    static std::unique_ptr<test::SandboxServer> server_;
    test::TempHome home_;
    ScheduleStore store_;
    MessagingAccount account_;
};

std::unique_ptr<test::SandboxServer> ScheduleHttp::server_;

TEST_F(ScheduleHttp, HolidayListMarksKoreanHolidays) {
    LoadHolidays(store_);
    ASSERT_GE(store_.holidays.size(), 11u);
    // The holidays have to be loaded before the year is built, because the marks read below carry
    // their ids.
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    // Lunar new year (9-11 February), Buddha's birthday (17 May), the harvest festival
    // (18-20 September), Christmas.
    for (auto [m, d] : {std::pair{2, 9}, {2, 11}, {5, 17}, {9, 18}, {9, 20}, {12, 25}, {1, 1}})
        EXPECT_TRUE(IsHolidayMark(DayMarks(store_, EncodeDate(2013, m, d)))) << m << "/" << d;
    // The day after the three-day new year: the span must end on the 11th.
    EXPECT_EQ(DayMarks(store_, EncodeDate(2013, 2, 12)), "");
    // A day with a single mark gives just that id, so it can be looked up directly. The 19th is
    // the middle of the 18th to 20th, and days counts the whole span, 3.
    const HolidayRecord* h = FindHoliday(store_, DayMarks(store_, EncodeDate(2013, 9, 19)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ToUtf8(h->name), "추석");
    EXPECT_TRUE(h->lunar);
    EXPECT_EQ(h->days, 3);
}

TEST_F(ScheduleHttp, HolidayListFailureGivesNone) {
    ASSERT_TRUE(server_->Set("/program/holiday.dat", 500, "error"));
    // An older holiday is put in first to show that a failed request empties the list instead of
    // keeping what was there.
    store_.holidays = ParseHolidayLines({"ho00001=0|1|1/1|old"});
    LoadHolidays(store_);
    EXPECT_TRUE(store_.holidays.empty());
}

TEST_F(ScheduleHttp, SyncWithdrawsThenQueuesEachDay) {
    AddAlarmEntry(EncodeDateTime({2014, 1, 2, 14, 30}), 0, K(u8"회의"));
    store_.entries.back().place = "P";
    AddAlarmEntry(EncodeDate(2013, 12, 26), 1, "Yearly");  // next on 26 December 2014
    // "a b" plus the line end is first encoded to "a+b%0d%0a". The form encoding then turns "+"
    // into "%2B" and each "%" into "%25", giving the "a%2Bb%250d%250a" expected below.
    AddAlarmEntry(EncodeDate(2014, 1, 3), 0, "a b");
    auto queued = SyncServerAlarms(store_, account_, EncodeDateTime({2014, 1, 1, 12, 0}));
    EXPECT_EQ(queued.size(), 2u);

    auto requests = server_->Requests();
    // One withdrawal and two adds. The withdrawal names only the account and no single message, so
    // it has to go out before the new ones are queued.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/message/delmssg.php");
    EXPECT_EQ(requests[0].body, "id=me");
    EXPECT_EQ(requests[0].userAgent, "a");
    EXPECT_EQ(requests[1].path, "/message/addmssg.php");
    // The message goes out at 08:00 although the entry starts at 14:30; the entry's own time is in
    // the text.
    EXPECT_EQ(requests[1].fields["time"], "2014-01-02 08:00:00");
    EXPECT_EQ(requests[1].fields["cell"], "010-1234-5678");
    EXPECT_EQ(requests[1].fields["text"], "[14:30] 회의, 장소: P\r\n");
    // The message's own encoding travels inside the form encoding.
    EXPECT_EQ(requests[2].body,
              "time=2014-01-03+08%3A00%3A00&id=me&passwd=pw&cell=010-1234-5678"
              "&content=a%2Bb%250d%250a");
}

TEST_F(ScheduleHttp, OnlyTheWithdrawalWithoutAlarmsAndNothingWithoutAccount) {
    // Each entry fails one condition: this one has the alarm but lies beyond the thirty days,
    // while its copy on 5 January lies within them with the alarm off.
    AddAlarmEntry(EncodeDate(2014, 3, 1), 0, "far");
    store_.entries.push_back(store_.entries.back());
    store_.entries.back().id = "sc00002";
    store_.entries.back().start = store_.entries.back().end = EncodeDate(2014, 1, 5);
    store_.entries.back().phoneAlarm = false;
    EXPECT_TRUE(SyncServerAlarms(store_, account_, EncodeDate(2014, 1, 1)).empty());
    auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/message/delmssg.php");

    ASSERT_TRUE(server_->Reset());
    // Without a service id not even the withdrawal is sent. The reset above cleared the earlier
    // request, so an empty log proves it.
    account_.serviceId.clear();
    SyncServerAlarms(store_, account_, EncodeDate(2014, 1, 1));
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(ScheduleHttp, RefreshAfterChangeLeavesFreshCachesAndAnnounces) {
    LoadHolidays(store_);
    AddAlarmEntry(EncodeDateTime({2014, 1, 2, 9, 0}), 0, "Soon");
    // No year cache is built here beforehand, so the announcement and the queued message both rest
    // on what this call prepares. The entry is on the day after now, which puts it under the
    // "tomorrow" heading.
    auto a = RefreshAfterChange(store_, account_, EncodeDateTime({2014, 1, 1, 12, 0}));
    EXPECT_EQ(a.lines.size(), 2u);  // "[ 내일 ]" and the entry
    EXPECT_EQ(server_->Requests("/message/addmssg.php").size(), 1u);
}

}  // namespace
}  // namespace tolvan
