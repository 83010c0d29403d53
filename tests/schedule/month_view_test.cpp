// The month's cells, the day announcements with their alarm items, the details texts.
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "fixtures.h"
#include "schedule/month_view.h"
#include "schedule/year_cache.h"

namespace tolvan {
namespace {

// Checks a month's grid of cells, the announcement of the coming days and the texts shown for
// entries against one small store built per test. The fixture appends entries under ids the store
// hands out in turn, so the expected "sc00001", "sc00002" follow the order of the Add calls. The
// views and announcements read that store and give back plain lines, cell=id items and serial=id
// alarms. Dates are serials with the day in the whole part and the time in the fraction. Stored
// text goes through ToUtf8 before it meets a Korean literal.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(ToUtf8(l));
    return out;
}

class MonthViewTest : public ::testing::Test {
protected:
    // A zero end means the entry ends where it starts, and a start at midnight leaves it untimed.
    // The reference points into the entries vector, so it holds only until the next Add, which may
    // move the elements; set fields through it at once or take a copy.
    ScheduleEntry& Add(const std::string& title, double start, double end = 0, int days = 0) {
        ScheduleEntry e;
        e.id = NextEntryId(store_);
        e.created = EncodeDate(2013, 1, 1);
        e.start = start;
        e.end = end ? end : start;
        e.timed = TimeOf(start) > 0;
        e.days = days;
        e.title = title;
        store_.entries.push_back(e);
        return store_.entries.back();
    }
    test::TempHome home_;
    ScheduleStore store_;
};

TEST_F(MonthViewTest, CellLayoutAndMonthShifts) {
    MonthView dec = BuildMonthView(store_, EncodeDate(2013, 12, 18));
    EXPECT_EQ(dec.firstCell, EncodeDate(2013, 11, 24));  // starts on a Sunday: row 1
    // The month keeps a full week of November above it: 24 November is cell 0, so 1 December is
    // cell 7 and cell 41, the last, is 4 January.
    EXPECT_EQ(dec.CellOf(EncodeDate(2013, 12, 1)), 7);
    EXPECT_EQ(dec.CellDate(41), EncodeDate(2014, 1, 4));
    EXPECT_FALSE(dec.InShownMonth(0));
    EXPECT_TRUE(dec.InShownMonth(7));
    EXPECT_EQ(FirstCellDate(EncodeDate(2014, 2, 10)) + 6, EncodeDate(2014, 2, 1));  // Saturday

    // The arguments after the date are years, then months. A day the target month lacks is cut to
    // its last day, 31 January to 28 February, and the time fraction stays.
    EXPECT_EQ(ShiftMonths(EncodeDate(2014, 1, 31) + 0.25, 0, 1), EncodeDate(2014, 2, 28) + 0.25);
    EXPECT_EQ(ShiftMonths(EncodeDate(2012, 2, 29), 1, 0), EncodeDate(2013, 2, 28));
    EXPECT_EQ(ShiftMonths(EncodeDate(2014, 1, 15), 0, -1), EncodeDate(2013, 12, 15));
    // 2013 and 2015 get a list starting eleven years earlier, while 2000, before the second
    // argument, gets one starting five years earlier.
    EXPECT_EQ(YearChooserFirst(2013, 2013), 2002);
    EXPECT_EQ(YearChooserFirst(2015, 2013), 2004);
    EXPECT_EQ(YearChooserFirst(2000, 2013), 1995);
}

TEST_F(MonthViewTest, YearEndWeekAnnouncementsAndAlarm) {
    Add("D31", EncodeDate(2013, 12, 31));
    Add("Meet", EncodeDateTime({2013, 12, 31, 9, 0})).place = "Room";
    for (int d = 1; d <= 6; ++d) Add("J" + std::to_string(d), EncodeDate(2014, 1, d));

    Announcement a = AnnounceComingDays(store_, EncodeDateTime({2013, 12, 31, 8, 30}));
    // 5 and 6 January lie outside the cells of December's view.
    EXPECT_EQ(Utf8(a.lines),
              (std::vector<std::string>{"[ 오늘 ]", "D31", "09:00 Meet, 장소: Room", "[ 내일 ]",
                                        "J1", "[ 모레 ]", "J2", "[ 이번주 금요일 ]", "J3",
                                        "[ 이번주 토요일 ]", "J4"}));
    // The fraction .3680555556 of a day is 08:50, ten minutes before the 09:00 meeting. The
    // untimed D31 gets no alarm.
    EXPECT_EQ(a.alarms, DayAlarmList{"41639.3680555556=sc00002"});

    // At 08:55 the alarm moment 08:50 has passed.
    EXPECT_TRUE(AnnounceComingDays(store_, EncodeDateTime({2013, 12, 31, 8, 55})).alarms.empty());
}

TEST_F(MonthViewTest, MultiDayEntryListedEachDayWithOneAlarm) {
    Add("Trip", EncodeDateTime({2014, 1, 9, 10, 0}), EncodeDateTime({2014, 1, 11, 11, 0}), 2);
    Add("Mon", EncodeDate(2014, 1, 13));
    // Seven days ahead, on the same weekday as today, so it is not announced although it has a
    // cell in the month.
    Add("Next Thu", EncodeDate(2014, 1, 16));
    Announcement a = AnnounceComingDays(store_, EncodeDateTime({2014, 1, 9, 8, 0}));
    EXPECT_EQ(Utf8(a.lines),
              (std::vector<std::string>{"[ 오늘 ]", "10:00 Trip", "[ 내일 ]", "10:00 Trip",
                                        "[ 모레 ]", "10:00 Trip", "[ 다음주 월요일 ]", "Mon"}));
    // 09:50 on the 9th. The trip is listed on three days, but only the day it starts on gives an
    // alarm.
    EXPECT_EQ(a.alarms, DayAlarmList{"41648.4097222222=sc00001"});

    MonthView jan = BuildMonthView(store_, EncodeDate(2014, 1, 9));
    std::vector<std::string> items;
    for (const auto& i : jan.dayItems) items.push_back(DayItemText(i));
    // January's first cell is 29 December, so the 9th is cell 11 and the trip fills cells 11 to
    // 13.
    EXPECT_EQ(items, (std::vector<std::string>{"11=sc00001", "12=sc00001", "13=sc00001",
                                               "15=sc00002", "18=sc00003"}));
    bool checked = false;
    // The 12th is cell 14 and has no item, so the next later one is chosen: row 3, at cell 15.
    // With nothing on or after the date, as for 1 February, the row falls back to 0 and the flag
    // is cleared.
    EXPECT_EQ(FirstRowToSelect(jan, EncodeDate(2014, 1, 12), checked), 3);
    EXPECT_TRUE(checked);
    EXPECT_EQ(FirstRowToSelect(jan, EncodeDate(2014, 2, 1), checked), 0);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(AnnounceComingDays(ScheduleStore{}, EncodeDate(2014, 1, 9)).lines.empty());
}

TEST_F(MonthViewTest, AlarmItemsOnlyForEntriesStartingToday) {
    // Thursday 19 September 2013 is lunar 8/15.
    Add("Weekly", EncodeDateTime({2013, 9, 12, 10, 0})).recurrence = 14;  // Thursdays
    // Added ahead of the 11:00 entry, so it takes sc00002 and today's two alarms carry sc00003 and
    // sc00004.
    Add("Tomorrow", EncodeDateTime({2013, 9, 20, 10, 0}));
    Add("Today", EncodeDateTime({2013, 9, 19, 11, 0}));
    // A lunar entry's start holds the lunar month and day: its time is on the day that
    // lunar date falls on, not on the solar 15 August.
    ScheduleEntry& lunar = Add("Chuseok", EncodeDateTime({2013, 8, 15, 12, 0}));
    lunar.lunar = true;
    const double now = EncodeDateTime({2013, 9, 19, 8, 0});
    Announcement a = AnnounceComingDays(store_, now);
    EXPECT_EQ(Utf8(a.lines),
              (std::vector<std::string>{"[ 오늘 ]", "10:00 Weekly", "11:00 Today", "12:00 Chuseok",
                                        "[ 내일 ]", "10:00 Tomorrow"}));
    // Weekly also falls on this Thursday and is announced, but its start is a week back, so it
    // adds no alarm.
    EXPECT_EQ(a.alarms,
              (DayAlarmList{FloatToGeneral(EncodeDateTime({2013, 9, 19, 10, 50})) + "=sc00003",
                            FloatToGeneral(EncodeDateTime({2013, 9, 19, 11, 50})) + "=sc00004"}));
    EXPECT_TRUE(AnnounceComingDays(store_, EncodeDateTime({2013, 8, 15, 8, 0})).alarms.empty());
}

TEST_F(MonthViewTest, RecurrenceSummaries) {
    // Codes 11 to 17 are weekdays from Monday to Sunday. In the 200s the last two digits are the
    // day of the month, with 00 for the last day. In the 300s the tens digit is the week, 0 for
    // the last, and the units digit the weekday: 322 is the second Tuesday. 310 has no weekday and
    // gives no text, as does the yearly 1.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, ""},
        {11, "/매주 월요일마다"},
        {17, "/매주 일요일마다"},
        {200, "/그달의 마지막 날마다"},
        {231, "/그달의 31일마다"},
        {305, "/그달의 마지막 금요일마다"},
        {322, "/그달의 두번째 화요일마다"},
        {347, "/그달의 네번째 일요일마다"},
        {310, ""},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ToUtf8(RecurrenceSummary(code)), text) << code;
}

TEST_F(MonthViewTest, DetailsLines) {
    ScheduleEntry& e =
        Add("Trip", EncodeDateTime({2014, 1, 9, 10, 0}), EncodeDateTime({2014, 1, 11, 11, 30}), 2);
    e.created = EncodeDateTime({2013, 12, 5, 7, 4});
    e.recurrence = 13;
    e.place = "Busan";
    e.memo = "bring tickets";
    EXPECT_EQ(Utf8(EntryDetailsLines(e)),
              (std::vector<std::string>{"기간: 2014년 01월 09일 10:00 ~ 2014년 01월 11일 11:30",
                                        "일정: Trip/매주 수요일마다", "장소: Busan",
                                        "bring tickets", "만든 날짜: 2013년 12월 5일 7시 4분"}));
    // A copy, so the changes below stay out of the store; the lines are made from the entry alone.
    // Being untimed, it gets no time line.
    ScheduleEntry lunar = Add("Birthday", EncodeDate(2013, 8, 15));
    lunar.lunar = true;
    lunar.created = EncodeDate(2013, 1, 1);
    EXPECT_EQ(
        Utf8(EntryDetailsLines(lunar)),
        (std::vector<std::string>{"일정: Birthday(음력)", "만든 날짜: 2013년 1월 1일 0시 0분"}));
    // Start and end on one day change the label of the first line from period to time.
    ScheduleEntry timed =
        Add("Call", EncodeDateTime({2014, 2, 3, 9, 0}), EncodeDateTime({2014, 2, 3, 9, 30}));
    EXPECT_EQ(ToUtf8(EntryDetailsLines(timed)[0]),
              "시간: 2014년 02월 03일 09:00 ~ 2014년 02월 03일 09:30");
}

TEST_F(MonthViewTest, DayInfoAndDeletionTexts) {
    Add(K(u8"회의"), EncodeDate(2014, 1, 9)).category = kCategoryAppointment;
    Add("Pay", EncodeDate(2014, 1, 9)).category = kCategoryPayment;
    store_.holidays = ParseHolidayLines({K(u8"ho00001=0|1|1/9|기념일")});
    // The unknown id zz is skipped, and so is the payment, though its entry exists. The pieces
    // keep the order of the ids.
    auto pieces = DayInfoPieces(store_, "ho00001|sc00001|zz|sc00002");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].category, kCategoryDayOff);
    EXPECT_EQ(pieces[1].category, kCategoryAppointment);
    EXPECT_EQ(ToUtf8(JoinDayInfoNames(pieces)), "기념일, 회의");
    // The payment left out of the day info still has its category here.
    EXPECT_EQ(MarkCategory(store_, "sc00002"), kCategoryPayment);
    EXPECT_EQ(MarkCategory(store_, "ho00001"), kCategoryDayOff);

    // A single row is named by its title, several only by their number.
    EXPECT_EQ(ToUtf8(DeletionQuestion(store_, {"sc00001"})), "'회의 일정'을 삭제하시겠습니까?");
    // Two rows of one recurring entry: counted as rows, deleted once.
    EXPECT_EQ(ToUtf8(DeletionQuestion(store_, {"sc00002", "sc00002"})),
              "'일정 2개'를 삭제하시겠습니까?");
    // The first occurrence of each id keeps its place.
    EXPECT_EQ(DistinctIds({"sc00002", "sc00001", "sc00002"}),
              (std::vector<std::string>{"sc00002", "sc00001"}));
}

TEST_F(MonthViewTest, DateToShowAfterChange) {
    ScheduleEntry e;
    e.start = EncodeDate(2014, 3, 1);
    const double now = EncodeDateTime({2014, 1, 9, 12, 0});
    EXPECT_EQ(DateToShowAfterChange(e, std::nullopt, now), EncodeDate(2014, 3, 1));
    e.lunar = true;
    e.start = EncodeDate(2014, 8, 15);
    // The lunar entry's own start, 15 August, also lies ahead, but it is a lunar month and day;
    // the solar date passed in is the one to show.
    EXPECT_EQ(DateToShowAfterChange(e, EncodeDate(2014, 9, 8), now), EncodeDate(2014, 9, 8));
    e.lunar = false;
    e.start = EncodeDate(2014, 1, 9) + 0.9;  // today is not after today
    EXPECT_FALSE(DateToShowAfterChange(e, std::nullopt, now));
}

}  // namespace
}  // namespace tolvan
