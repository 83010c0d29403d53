// Year marks and caches: recurrences, holidays, lunar entries, payment-day moves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "fixtures.h"
#include "schedule/year_cache.h"

namespace tolvan {
namespace {

const std::string kFixtures = TOLVAN_SCHEDULE_FIXTURES;

std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return b;
}

class YearCache : public ::testing::Test {
protected:
    // The store of a fixture "schedule.dat", with the holidays of a fixture list.
    void Load(const std::string& entries, const std::string& holidays = {}) {
        ASSERT_TRUE(WriteFileAtomic(ScheduleFilePath(), Bytes(kFixtures + entries)));
        ASSERT_TRUE(LoadScheduleEntries(store_));
        if (!holidays.empty()) {
            std::vector<std::string> lines;
            ASSERT_TRUE(ReadLines(kFixtures + holidays, lines));
            store_.holidays = ParseHolidayLines(lines);
        }
    }
    ScheduleEntry Add(double start, int category, int recurrence, int days = 0) {
        ScheduleEntry e;
        e.id = NextEntryId(store_);
        e.created = EncodeDate(2013, 1, 1);
        e.start = start;
        e.end = start + days;
        e.days = days;
        e.category = category;
        e.recurrence = recurrence;
        store_.entries.push_back(e);
        return e;
    }

    test::TempHome home_;
    ScheduleStore store_;
};

TEST_F(YearCache, RecurrencesOfAYearWholeFile) {
    Load("recurrences.dat");
    ASSERT_TRUE(BuildYearCache(store_, 2014));
    EXPECT_EQ(Bytes(YearCachePath(2014)), Bytes(kFixtures + "recurrences-2014.tmp"));
    EXPECT_FALSE(FileExists(PaymentCachePath(2014)));

    // Later years: the weekly entry on every Wednesday, the yearly 29 February in leap
    // years even before its creation, the span of 30 December into 1 January.
    EXPECT_EQ(DayMarks(store_, EncodeDate(2015, 1, 7)), "sc00006");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2015, 1, 1)), "sc00010");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2016, 2, 29)), "sc00003|sc00009");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2013, 7, 17)), "");  // before the weekly start year
}

TEST_F(YearCache, PaymentDaysMoveOverWeekendsHolidaysAndDaysOff) {
    Load("payments.dat", "payment-holidays.txt");
    ASSERT_TRUE(BuildYearCache(store_, 2011));
    EXPECT_EQ(Bytes(YearCachePath(2011)), Bytes(kFixtures + "payments-2011.tmp"));
    // Before any move, only the payment entries.
    std::vector<std::string> p;
    ASSERT_TRUE(ReadLines(PaymentCachePath(2011), p));
    EXPECT_EQ(p[6], "191=sc00001|sc00004");
    EXPECT_EQ(p.back(), "365=sc00005");

    // 31 December 2011 (a Saturday) reaches 2012 on 2 January, a holiday then: the 3rd.
    ASSERT_TRUE(BuildYearCache(store_, 2012));
    EXPECT_EQ(Bytes(YearCachePath(2012)), Bytes(kFixtures + "payments-2012.tmp"));
    // The previous year's cache is left as it was built, moves included.
    EXPECT_EQ(Bytes(YearCachePath(2011)), Bytes(kFixtures + "payments-2011.tmp"));
}

TEST_F(YearCache, PaymentPastTheYearEndLandsOnTheSecondOfJanuary) {
    // Sunday 31 December 2023 and Saturday the 30th move past the year; 1 January 2024 is
    // a Monday and a working day here (no holidays), yet the carry-over starts at the 2nd.
    Add(EncodeDate(2023, 12, 31), kCategoryPayment, 0);
    Add(EncodeDate(2023, 12, 30), kCategoryPayment, 0);
    Add(EncodeDate(2023, 12, 22), kCategoryPayment, 0);  // a Friday: stays
    MarkLines lines;
    ASSERT_TRUE(BuildYearCache(store_, 2024, &lines));
    EXPECT_EQ(MarkLinesText(lines), (std::vector<std::string>{"2=sc00002|sc00001"}));
    // In its own year the move that leaves the year is not applied.
    EXPECT_EQ(DayMarks(store_, EncodeDate(2023, 12, 31)), "sc00001");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2023, 12, 22)), "sc00003");
}

TEST_F(YearCache, LaterHolidaysWinAndNoneMarksPastItsYear) {
    // Like a large hostile list: long holidays, the later one of a day wins.
    std::vector<std::string> list;
    for (int i = 1; i <= 3000; ++i) list.push_back(Printf("ho%05d=0|366|1/1|long", i));
    list.push_back("ho90001=0|1|6/1|june");
    list.push_back("ho90002=0|400|12/30|year end");
    list.push_back("ho90003=1|3|1/1|lunar");
    store_.holidays = ParseHolidayLines(list);
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    MarkLines lines;
    ASSERT_TRUE(ReadMarkLines(YearCachePath(2013), lines));
    ASSERT_EQ(lines.size(), 365u);
    EXPECT_EQ(lines[0].marks, "ho03000");
    EXPECT_EQ(lines[151].marks, "ho90001");                          // 1 June
    EXPECT_EQ(lines[39].marks, "ho90003");                           // 9 February
    EXPECT_EQ(lines[363].marks, "ho90002");                          // 30 December
    EXPECT_EQ(lines[364].marks, "ho90002");                          // 31 December
    EXPECT_EQ(DayMarks(store_, EncodeDate(2014, 1, 1)), "ho03000");  // not the 400 days'
}

TEST_F(YearCache, PreviousYearCacheIsNotReplacedByUnmovedMarks) {
    Load("payments.dat", "payment-holidays.txt");
    ASSERT_TRUE(BuildYearCache(store_, 2012));
    EXPECT_FALSE(FileExists(YearCachePath(2011)));
    EXPECT_EQ(DayMarks(store_, EncodeDate(2011, 12, 13)), "sc00001");  // built with its moves
}

TEST_F(YearCache, HolidaysLunarSpansAndSameDay) {
    store_.holidays = ParseHolidayLines(
        {"ho00001=1|3|1/1|A", "ho00002=0|1|3/1|B", "ho00003=0|1|3/1|C", "ho00004=0|2|5/5|D",
         "ho00005=0|1|2/29|E", "ho00006=0|1|1/1|F|2012", "ho00007=1|1|4/8|G"});
    Add(EncodeDate(2013, 3, 1), 0, 0);
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines(YearCachePath(2013), lines));
    // Lunar new year 2013 is 10 February (days 40-42 from the day before), Buddha's
    // birthday 17 May; the later of two holidays on 1 March wins and the entry follows.
    EXPECT_EQ(lines, (std::vector<std::string>{"40=ho00001", "41=ho00001", "42=ho00001",
                                               "60=ho00003|sc00001", "125=ho00004", "126=ho00004",
                                               "137=ho00007"}));
}

TEST_F(YearCache, LunarEntries) {
    // Lunar 8/15 once, created 2013: its solar day in every year from 2013 on.
    ScheduleEntry e = Add(EncodeDate(2013, 8, 15), 2, 0);
    store_.entries.back().lunar = true;
    // Lunar 12/20 every year: January of Y comes from lunar year Y - 1.
    Add(EncodeDate(2013, 12, 20), 2, 1);
    store_.entries.back().lunar = true;
    // Lunar 1/30 every year: only where the first month has 30 days.
    Add(EncodeDate(2013, 1, 30), 2, 1);
    store_.entries.back().lunar = true;

    ASSERT_TRUE(BuildYearCache(store_, 2014));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines(YearCachePath(2014), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"20=sc00002", "251=sc00001"}));
    EXPECT_EQ(DayMarks(store_, EncodeDate(2013, 9, 19)), "sc00001");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2013, 3, 11)), "sc00003");
    EXPECT_EQ(DayMarks(store_, EncodeDate(2012, 9, 30)), "");  // before its creation
}

TEST_F(YearCache, EmptyStoreGivesOnlyHolidayLinesAndClearRemovesCaches) {
    store_.holidays = ParseHolidayLines({"ho00001=0|1|12/25|X"});
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    EXPECT_EQ(Bytes(YearCachePath(2013)), "359=ho00001\r\n");
    EXPECT_FALSE(FileExists(PaymentCachePath(2013)));
    ASSERT_TRUE(WriteLines(ScheduleFilePath(), {"kept"}));
    ClearYearCaches();
    EXPECT_FALSE(FileExists(YearCachePath(2013)));
    EXPECT_TRUE(FileExists(ScheduleFilePath()));
}

TEST_F(YearCache, NextWorkingDay) {
    store_.holidays = ParseHolidayLines({"ho00001=0|1|12/30|X"});
    Add(EncodeDate(2013, 12, 2), kCategoryDayOff, 0);
    Add(EncodeDate(2013, 12, 3), kCategoryTodo, 0);
    ASSERT_TRUE(BuildYearMarks(store_, 2013));
    MarkLines lines;
    ASSERT_TRUE(ReadMarkLines(YearCachePath(2013), lines));
    const int sat30Nov = DayOfYear(EncodeDate(2013, 11, 30));
    // Saturday -> Monday 2 December, a day off -> Tuesday, which holds only a to-do.
    EXPECT_EQ(NextWorkingDay(store_, lines, 2013, sat30Nov), sat30Nov + 3);
    // Saturday 28 December -> Monday 30th, a holiday -> Tuesday 31st.
    EXPECT_EQ(NextWorkingDay(store_, lines, 2013, 362), 365);
    // Past the year end the days count by their weekday: Saturday 4 January 2014 -> 6th.
    EXPECT_EQ(NextWorkingDay(store_, lines, 2013, 369), 371);
}

TEST_F(YearCache, DamagedRecurrenceCodesMarkNothingAndEnd) {
    Add(EncodeDate(2013, 5, 1), 0, 18);   // weekday 8
    Add(EncodeDate(2013, 5, 1), 0, 310);  // last "weekday 0"
    Add(EncodeDate(2013, 5, 1), 0, 340);
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    EXPECT_EQ(Bytes(YearCachePath(2013)), "");
}

TEST_F(YearCache, HugeDayCountsStopAtTheYear) {
    // Damaged counts in the file or the download must not keep the build walking.
    store_.holidays = ParseHolidayLines({"ho00001=0|2000000000|12/30|X"});
    Add(EncodeDate(2013, 12, 29), 0, 0, 2147483647);
    ASSERT_TRUE(BuildYearCache(store_, 2013));
    EXPECT_EQ(Bytes(YearCachePath(2013)),
              "363=sc00001\r\n364=ho00001|sc00001\r\n365=ho00001|sc00001\r\n");
}

TEST_F(YearCache, CacheThatCannotBeWrittenIsWorkedOutInMemory) {
    Load("recurrences.dat");
    // Something else in the cache's place: it can be neither written nor read.
    ASSERT_TRUE(std::filesystem::create_directory(YearCachePath(2014)));
    EXPECT_FALSE(BuildYearCache(store_, 2014));
    EXPECT_EQ(DayMarks(store_, EncodeDate(2014, 1, 31)), "sc00001|sc00003|sc00005");
    // A cache that is there but cannot be read (a pipe) gives the same marks.
    ASSERT_TRUE(std::filesystem::remove(YearCachePath(2014)));
    ASSERT_EQ(::mkfifo(YearCachePath(2014).c_str(), 0600), 0);
    EXPECT_EQ(DayMarks(store_, EncodeDate(2014, 12, 31)), "sc00001|sc00003|sc00006|sc00010");
}

}  // namespace
}  // namespace tolvan
