/*
 * Runs the diary store against real files in a temporary home and checks what lands on disk. A
 * day's text goes into its own yyyymmdd.dat file, and header.dat indexes the days as lines of day
 * number, "=" and protected summary, newest first; most of the cases check that saves, deletions
 * and rebuilds keep the two in step. The base fixture makes the folder before a test body runs and
 * drops the app clock afterwards. The derived fixture fixes that clock, because the names of kept
 * copies of damaged files contain the time.
 */
#include "diary/diary_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/settings.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempHome;

// The trailing slash matters: file names are appended directly, as in kDays + "20240305.dat".
const std::string kDays = TOLVAN_FIXTURES "/diary/days/";

// Raw bytes, so line ends and cipher text are compared exactly. A failed read is recorded as a
// test failure but does not stop the caller.
std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return b;
}

// The mask drops the file type bits that st_mode also carries. The struct starts zeroed, so after
// a failed stat the result does not look like 0600.
unsigned Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// The result is a whole day number, the same number that keys the index: 2024-03-05 is 45356.
double Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

class DiaryStoreTest : public ::testing::Test {
protected:
    // The temporary home is a member, so it exists before this runs. A failed ASSERT here keeps
    // gtest from running the test body, which would otherwise fail in confusing places.
    void SetUp() override {
        LoadSettings();
        ASSERT_TRUE(EnsureDirectory(DiaryFolderPath()));
    }
    // The clock pointer is shared state and a derived fixture aims it at its own member. It has to
    // be dropped here, before the fixture object is destroyed.
    void TearDown() override { SetAppClock(nullptr); }

    // An older program's diary folder (the fixture days, their index and stray files).
    void CopyFixtures(bool withIndex = true) {
        // copy_file throws when the target exists, so this can run once per test, before anything
        // saves a day under a fixture's name.
        for (const auto& e : std::filesystem::directory_iterator(kDays)) {
            if (!withIndex && e.path().filename() == "header.dat") continue;
            std::filesystem::copy_file(e.path(), DiaryFolderPath() + e.path().filename().string());
        }
    }

    // The index as keys and unprotected summaries.
    std::vector<std::string> IndexPlain() {
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadLines(DiaryIndexPath(), lines));
        for (auto& line : lines) {
            // The key is stored in plain text and just the part after "=" is protected. In
            // "45356=..." eq is 5, so the first substr keeps "45356=". Without "=", npos + 1 wraps
            // to 0 and the whole line is unprotected with no key.
            std::size_t eq = line.find('=');
            line = line.substr(0, eq + 1) + Unprotect(line.substr(eq + 1));
        }
        return lines;
    }

    TempHome home_;
};

TEST_F(DiaryStoreTest, ReadsTheFixtureDaysAndIndex) {
    CopyFixtures();
    // The old element shows that a load replaces the caller's lines rather than adding to them.
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(LoadDiaryText(Day(2024, 3, 5), lines), DiaryRead::Ok);
    EXPECT_EQ(lines, (std::vector<std::string>{"", K(u8"오늘 매수"), K(u8"삼성 매수 완료")}));
    // The fixtures hold no file for this day. That counts as an empty day, not as a failure to
    // read.
    EXPECT_EQ(LoadDiaryText(Day(2024, 3, 6), lines), DiaryRead::Ok);
    EXPECT_TRUE(lines.empty());

    std::vector<DiaryDay> days;
    ASSERT_EQ(LoadDiaryIndex(days), DiaryIndexState::Loaded);
    // Newest first: days[0] is 5 March and days[3], the oldest, is 28 February.
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0].date, Day(2024, 3, 5));
    EXPECT_EQ(days[0].summary, K(u8"오늘 매수"));
    EXPECT_EQ(days[3].date, Day(2024, 2, 28));
    EXPECT_EQ(days[3].summary, K(u8"ABC 분석"));

    std::vector<DiaryDay> none;
    // A missing index is reported as its own state, apart from a damaged or an empty one, so a
    // caller can tell that a rebuild is due.
    std::filesystem::remove(DiaryIndexPath());
    EXPECT_EQ(LoadDiaryIndex(none), DiaryIndexState::Missing);
}

TEST_F(DiaryStoreTest, DayFileNames) {
    // A name counts when it is exactly eight digits plus lower-case ".dat" and the digits form a
    // real date. So 29 February passes for 2024 but not for 2023, and month 13, year 0, seven or
    // nine digits and a letter O in place of a zero are refused.
    const struct {
        const char* name;
        bool day;
    } cases[] = {
        {"20240305.dat", true},      {"20240229.dat", true},  {"20230229.dat", false},
        {"20241301.dat", false},     {"2024030.dat", false},  {"202403050.dat", false},
        {"header.dat", false},       {"2024O305.dat", false}, {"20240305.DAT", false},
        {"20240305.dat.bak", false}, {"00000101.dat", false},
    };
    for (const auto& c : cases) {
        double date = 0;
        EXPECT_EQ(DiaryDayFromFileName(c.name, date), c.day) << c.name;
    }
    // The stray files and header.dat in the folder must drop out, and the order must come from the
    // dates, because a directory listing has no fixed order.
    CopyFixtures();
    EXPECT_EQ(ListDiaryDays(), (std::vector<double>{Day(2024, 3, 5), Day(2024, 3, 4),
                                                    Day(2024, 3, 1), Day(2024, 2, 28)}));
}

TEST_F(DiaryStoreTest, SaveWritesTheOlderProgramsFormat) {
    const std::vector<std::string> text{"", K(u8"오늘 매수"), K(u8"삼성 매수 완료")};
    // The first line is empty, so the summary has to come from the second one, while the day file
    // must still keep the empty line to match the fixture.
    const DiarySave s = SaveDiaryText(text, Day(2024, 3, 5));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.summary, K(u8"오늘 매수"));
    // Comparing cipher text byte for byte works because Protect gives the same output for the same
    // input. The index check below relies on that too.
    EXPECT_EQ(Bytes(DiaryDayPath(Day(2024, 3, 5))), Bytes(kDays + "20240305.dat"));
    EXPECT_EQ(Bytes(DiaryIndexPath()), "45356=" + Protect(K(u8"오늘 매수")) + "\r\n");
    // Both files must be readable and writable by their owner alone, whatever default permissions
    // the process has.
    EXPECT_EQ(Mode(DiaryDayPath(Day(2024, 3, 5))), 0600u);
    EXPECT_EQ(Mode(DiaryIndexPath()), 0600u);

    // The whole first line goes into the index; only the list cuts it.
    const std::string longLine(120, 'x');
    // Saving the same day again must replace its index line, so one line remains. The text has 2
    // spaces and 120 letters, 122 bytes in all. The index keeps them all, but the loaded list
    // stops at 80 bytes: the 2 spaces and 78 letters.
    ASSERT_TRUE(SaveDiaryText({"  " + longLine}, Day(2024, 3, 5)).ok);
    EXPECT_EQ(IndexPlain(), (std::vector<std::string>{"45356=  " + longLine}));
    std::vector<DiaryDay> days;
    LoadDiaryIndex(days);
    EXPECT_EQ(days[0].summary, "  " + longLine.substr(0, 78));
}

TEST_F(DiaryStoreTest, SaveKeepsTheIndexNewestFirst) {
    // The index starts with the keys 45356, 45355, 45352 and 45350. The four saves below cover an
    // insert at the end, one in the middle, a replacement and an insert at the front, leaving
    // seven lines.
    CopyFixtures();
    const std::string k = K(u8"메모");
    ASSERT_TRUE(SaveDiaryText({k + "1"}, Day(2024, 1, 2)).ok);    // older than every day
    ASSERT_TRUE(SaveDiaryText({k + "2"}, Day(2024, 3, 2)).ok);    // between two days
    ASSERT_TRUE(SaveDiaryText({k + "3"}, Day(2024, 3, 4)).ok);    // again, in place
    ASSERT_TRUE(SaveDiaryText({k + "4"}, Day(2024, 12, 31)).ok);  // newest
    EXPECT_EQ(IndexPlain(),
              (std::vector<std::string>{"45657=" + k + "4", "45356=" + K(u8"오늘 매수"),
                                        "45355=" + k + "3", "45353=" + k + "2", "45352=abc only",
                                        "45350=" + K(u8"ABC 분석"), "45293=" + k + "1"}));
}

TEST_F(DiaryStoreTest, BlankTextDeletesTheDayAndItsIndexLine) {
    CopyFixtures();
    // Lines made of spaces and tabs count as no text at all, so this save removes the day file
    // instead of writing a blank one.
    const DiarySave s = SaveDiaryText({"  ", "", "\t"}, Day(2024, 3, 4));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.summary, "");
    EXPECT_FALSE(FileExists(DiaryDayPath(Day(2024, 3, 4))));
    // The lines of the other days keep their order and content; just key 45355 is gone.
    EXPECT_EQ(IndexPlain(), (std::vector<std::string>{"45356=" + K(u8"오늘 매수"), "45352=abc only",
                                                      "45350=" + K(u8"ABC 분석")}));
    // Nothing to delete: still a success, nothing kept.
    const DiarySave again = SaveDiaryText({}, Day(2024, 3, 4));
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.kept.empty());
}

TEST_F(DiaryStoreTest, MissingIndexIsNotReplacedByOneLineOverOlderDays) {
    // With no other day files there is nothing an index could leave out, so the first save may
    // create it.
    ASSERT_TRUE(SaveDiaryText({"first"}, Day(2024, 3, 5)).ok);
    EXPECT_EQ(IndexPlain(), (std::vector<std::string>{"45356=first"}));

    std::filesystem::remove(DiaryIndexPath());
    // Now 5 March has a file but no index line. An index written here would list 6 March alone and
    // would load as complete, hiding the older day. The save therefore succeeds without making
    // one, and the rebuild below brings both days back.
    ASSERT_TRUE(SaveDiaryText({"second"}, Day(2024, 3, 6)).ok);
    EXPECT_FALSE(FileExists(DiaryIndexPath()));
    std::vector<DiaryDay> days;
    ASSERT_TRUE(RebuildDiaryIndex(days).ok);
    EXPECT_EQ(IndexPlain(), (std::vector<std::string>{"45357=second", "45356=first"}));
}

TEST_F(DiaryStoreTest, RebuildStepsThroughTheDayFiles) {
    CopyFixtures(false);
    // The sizes are chosen around the 80-byte limit: 2 spaces, one two-byte character and 75
    // letters make 79 bytes. The next two-byte character would reach 81, so the cut has to fall at
    // 79.
    const std::string longKorean = "  " + K(u8"가") + std::string(75, 'y') + K(u8"나다");
    // The first line is truly empty and gets skipped, while the second holds three blanks and
    // becomes the summary, ahead of "text".
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2024, 3, 6)), {"", Protect("   "), Protect("text")}));
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2023, 5, 1)), {Protect(longKorean)}));

    DiaryIndexRebuild rebuild;
    // Four fixture days and the two written above. The constructor lists and orders the days but
    // reads no texts, so the summaries stay empty until their steps run.
    ASSERT_EQ(rebuild.Count(), 6u);
    for (const auto& d : rebuild.Days()) EXPECT_EQ(d.summary, "");
    EXPECT_EQ(rebuild.Days()[0].date, Day(2024, 3, 6));
    // A step fills in the one day at its position, so a caller can spread the reading over time
    // and show the list meanwhile.
    rebuild.Step(1);
    EXPECT_EQ(rebuild.Days()[1].summary, K(u8"오늘 매수"));
    EXPECT_EQ(rebuild.Days()[2].summary, "");  // not read yet
    // This passes position 1 a second time; repeating a step gives the same result.
    for (std::size_t n = 0; n < rebuild.Count(); ++n) rebuild.Step(n);
    EXPECT_EQ(rebuild.Days()[0].summary, "   ");  // a line of blanks counts here
    // Cut to 80 bytes without splitting the last character.
    EXPECT_EQ(rebuild.Days()[5].summary, "  " + K(u8"가") + std::string(75, 'y'));
    // The index file is written here and not by the steps.
    ASSERT_TRUE(rebuild.Finish().ok);

    EXPECT_EQ(
        IndexPlain(),
        (std::vector<std::string>{
            "45357=   ", "45356=" + K(u8"오늘 매수"), "45355=" + K(u8"삼성 관망"), "45352=abc only",
            "45350=" + K(u8"ABC 분석"), "45047=  " + K(u8"가") + std::string(75, 'y')}));
    std::vector<DiaryDay> loaded;
    // The rebuilt index must load as a sound one, including the summary that was cut in front of a
    // two-byte character.
    ASSERT_EQ(LoadDiaryIndex(loaded), DiaryIndexState::Loaded);
    EXPECT_EQ(loaded.size(), 6u);
}

TEST_F(DiaryStoreTest, RebuildFinishTakesDaysChangedDuringTheScan) {
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2024, 3, 1)), {Protect("kept")}));
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2024, 3, 2)), {Protect("old text")}));
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2024, 3, 3)), {Protect("going")}));
    DiaryIndexRebuild rebuild;
    // After this loop the rebuild holds summaries for 1, 2 and 3 March that the saves below make
    // out of date.
    for (std::size_t n = 0; n < rebuild.Count(); ++n) rebuild.Step(n);
    // Between the last step and the finish: a new day, a changed day, a deleted day.
    ASSERT_TRUE(SaveDiaryText({"new day"}, Day(2024, 3, 9)).ok);
    // There is still no index while older days exist, so these saves change day files and write no
    // index line. Finish has to notice the changes from the files themselves.
    ASSERT_TRUE(SaveDiaryText({"new text"}, Day(2024, 3, 2)).ok);
    ASSERT_TRUE(SaveDiaryText({" "}, Day(2024, 3, 3)).ok);
    ASSERT_TRUE(rebuild.Finish().ok);
    const std::vector<std::string> expected{"45360=new day", "45353=new text", "45352=kept"};
    EXPECT_EQ(IndexPlain(), expected);
    // The rebuild's own list is brought up to date as well, not just the file, so a caller can go
    // on showing Days().
    ASSERT_EQ(rebuild.Days().size(), 3u);
    EXPECT_EQ(rebuild.Days()[1].summary, "new text");
}

TEST_F(DiaryStoreTest, DeleteFindsIndexLinesByKey) {
    // Days are saved oldest first, so each new line goes to the top and the index ends up with the
    // keys 45355, 45354, 45353, 45352.
    for (int d = 1; d <= 4; ++d)
        ASSERT_TRUE(SaveDiaryText({Printf("day %d", d)}, Day(2024, 3, d)).ok);
    // An index whose order is not the one a list would give.
    std::vector<std::string> index;
    ASSERT_TRUE(ReadLines(DiaryIndexPath(), index));
    // The order is now 45352, 45354, 45353, 45355. Removing lines by their place in a newest-first
    // list would take the wrong ones; removing by key leaves 45352 and 45354 in the order they
    // stood.
    std::swap(index[0], index[3]);
    ASSERT_TRUE(WriteLines(DiaryIndexPath(), index));

    const DiaryDelete d = DeleteDiaryDays({Day(2024, 3, 4), Day(2024, 3, 2)});
    ASSERT_TRUE(d.ok) << d.error;
    // The deleted days are reported in the order they were asked for.
    EXPECT_EQ(d.deleted, (std::vector<double>{Day(2024, 3, 4), Day(2024, 3, 2)}));
    EXPECT_FALSE(FileExists(DiaryDayPath(Day(2024, 3, 4))));
    EXPECT_FALSE(FileExists(DiaryDayPath(Day(2024, 3, 2))));
    EXPECT_TRUE(FileExists(DiaryDayPath(Day(2024, 3, 3))));
    EXPECT_EQ(IndexPlain(), (std::vector<std::string>{"45352=day 1", "45354=day 3"}));

    // Without an index the files go and no index of the rest is made up.
    std::filesystem::remove(DiaryIndexPath());
    ASSERT_TRUE(DeleteDiaryDays({Day(2024, 3, 3)}).ok);
    EXPECT_FALSE(FileExists(DiaryDayPath(Day(2024, 3, 3))));
    EXPECT_FALSE(FileExists(DiaryIndexPath()));
}

TEST_F(DiaryStoreTest, DeleteKeepsAnUnreadableDayBeforeItGoes) {
    ASSERT_TRUE(SaveDiaryText({"fine"}, Day(2024, 3, 1)).ok);
    // Overwrites the day file directly, so the index still has a sound line for a day whose text
    // no longer unprotects.
    ASSERT_TRUE(WriteLines(DiaryDayPath(Day(2024, 3, 1)), {"not protected"}));
    const DiaryDelete d = DeleteDiaryDays({Day(2024, 3, 1)});
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.kept.size(), 1u);
    // The copy must hold the raw bytes, because the text could not be read and nothing else
    // preserves it.
    EXPECT_EQ(Bytes(d.kept[0]), "not protected\r\n");
    EXPECT_FALSE(FileExists(DiaryDayPath(Day(2024, 3, 1))));
    // Removing the last line leaves an empty index in place. An empty index means no days, while a
    // missing one asks for a rebuild.
    EXPECT_EQ(Bytes(DiaryIndexPath()), "");
}

TEST_F(DiaryStoreTest, RebuildWithoutDaysWritesAnEmptyIndex) {
    // The made-up entry shows that the caller's list is cleared even when there are no days to put
    // in it.
    std::vector<DiaryDay> days{{1, "x"}};
    ASSERT_TRUE(RebuildDiaryIndex(days).ok);
    EXPECT_TRUE(days.empty());
    EXPECT_EQ(Bytes(DiaryIndexPath()), "");
}

TEST_F(DiaryStoreTest, SearchWords) {
    // A comma anywhere makes commas the separators, and blanks inside a word then belong to it.
    // Without a comma, blanks separate. Either way, blanks around words are trimmed and empty
    // pieces are dropped, so doubled or trailing separators add no words.
    const struct {
        const char* text;
        std::vector<std::u8string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"삼성", {u8"삼성"}},
        {"  삼성 매수 ", {u8"삼성", u8"매수"}},
        {"삼성 ,매수", {u8"삼성", u8"매수"}},
        {"삼성 전자,매수", {u8"삼성 전자", u8"매수"}},
        {"삼성  매수", {u8"삼성", u8"매수"}},
        {"삼성,,매수,", {u8"삼성", u8"매수"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const auto& w : c.words) expected.push_back(K(w));
        EXPECT_EQ(SplitDiarySearchWords(FromUtf8(c.text)), expected) << c.text;
    }
}

TEST_F(DiaryStoreTest, SearchNeedsEveryWordOnOneLine) {
    CopyFixtures();
    std::vector<DiaryDay> days;
    ASSERT_EQ(LoadDiaryIndex(days), DiaryIndexState::Loaded);
    // Takes the same path as a typed search: split into words first, then match. Just the dates
    // are kept, in the order found.
    auto found = [&](const char* text) {
        std::vector<double> dates;
        for (const auto& d : SearchDiary(days, SplitDiarySearchWords(FromUtf8(text))))
            dates.push_back(d.date);
        return dates;
    };
    // The index summary of this day lacks the first word; both stand together on a later line of
    // its text. So the search has to read the day files and cannot rely on summaries.
    EXPECT_EQ(found("삼성,매수"), std::vector<double>{Day(2024, 3, 5)});
    EXPECT_EQ(found("삼성 매수"), std::vector<double>{Day(2024, 3, 5)});
    // Letter case counts: "ABC" and the lower-case form below find different days.
    EXPECT_EQ(found("ABC"), std::vector<double>{Day(2024, 2, 28)});
    EXPECT_EQ(found("abc"), std::vector<double>{Day(2024, 3, 1)});
    EXPECT_EQ(found("없는말"), std::vector<double>{});
    // An empty word list filters nothing, so all four days come back.
    EXPECT_EQ(found("").size(), 4u);

    // "“" is the bytes A1 B0, which "가가" (B0 A1 B0 A1) holds across its two characters.
    EXPECT_FALSE(DiaryLinesMatch({K(u8"가가")}, {K(u8"“")}));
    // Here the bytes are B0 A1 A1 B0 B0 A1 and the match starts at offset 2, where a character
    // begins, so it counts.
    EXPECT_TRUE(DiaryLinesMatch({K(u8"가“가")}, {K(u8"“")}));
}

// Adds a clock that stands still, so the time in the name of a kept file is known in advance.
class DiaryUnreadableTest : public DiaryStoreTest {
protected:
    void SetUp() override {
        // The base part must run first: it makes the folder these tests write to. The inherited
        // TearDown then lets go of the clock set below.
        DiaryStoreTest::SetUp();
        SetAppClock(&clock_);
    }
    SettableClock clock_{EncodeDateTime({2024, 3, 5, 14, 7, 9, 0})};
};

TEST_F(DiaryUnreadableTest, DamagedFilesAreKeptBeforeTheyAreWrittenOver) {
    CopyFixtures();
    const std::string dayPath = DiaryDayPath(Day(2024, 3, 5));
    // One sound line followed by one that cannot be unprotected.
    const std::string damagedDay = Protect("kept") + "\r\nabcde\r\n";
    // Two kinds of damage are added to a sound index: a key with an unusable summary and a line
    // without a key.
    const std::string damagedIndex = Bytes(DiaryIndexPath()) + "45000=abcde\r\nno key\r\n";
    ASSERT_TRUE(WriteFileAtomic(dayPath, damagedDay));
    ASSERT_TRUE(WriteFileAtomic(DiaryIndexPath(), damagedIndex));

    std::vector<std::string> lines;
    EXPECT_EQ(LoadDiaryText(Day(2024, 3, 5), lines), DiaryRead::Damaged);
    // Damage does not discard the rest: the readable line is still returned, and so are the
    // index's four sound days below.
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    std::vector<DiaryDay> days;
    EXPECT_EQ(LoadDiaryIndex(days), DiaryIndexState::Damaged);
    EXPECT_EQ(days.size(), 4u);

    // Both files are about to be overwritten, so both are copied aside first. The kept list names
    // the day file before the index, and the suffix is the fixed clock's date and time.
    const DiarySave s = SaveDiaryText({"new"}, Day(2024, 3, 5));
    ASSERT_TRUE(s.ok) << s.error;
    const std::vector<std::string> kept{dayPath + ".unread-20240305-140709",
                                        DiaryIndexPath() + ".unread-20240305-140709"};
    EXPECT_EQ(s.kept, kept);
    EXPECT_EQ(Bytes(kept[0]), damagedDay);
    EXPECT_EQ(Bytes(kept[1]), damagedIndex);
    EXPECT_EQ(Mode(kept[0]), 0600u);
    EXPECT_EQ(Mode(kept[1]), 0600u);

    // Sound now: nothing more is kept. A second keep in the same second gets its own name.
    EXPECT_TRUE(SaveDiaryText({"newer"}, Day(2024, 3, 5)).kept.empty());
    ASSERT_TRUE(WriteFileAtomic(dayPath, damagedDay));
    // Deleting through blank text keeps a damaged file just as overwriting does. The clock has not
    // moved, so the plain name is taken and "-1" is added instead of replacing the earlier copy.
    // The index is sound by now, so just one copy is made.
    const DiarySave deleted = SaveDiaryText({}, Day(2024, 3, 5));
    ASSERT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.kept, std::vector<std::string>{kept[0] + "-1"});
    EXPECT_EQ(Bytes(kept[0] + "-1"), damagedDay);
}

TEST_F(DiaryUnreadableTest, FailedSavesSayWhyAndRetry) {
    // A day file that cannot be read is left alone, and so is the index.
    const std::string dayPath = DiaryDayPath(Day(2024, 3, 5));
    // A directory under the day file's name makes reading fail even for a user whom file
    // permissions would not stop.
    ASSERT_TRUE(EnsureDirectory(dayPath));
    DiarySave s = SaveDiaryText({"text"}, Day(2024, 3, 5));
    EXPECT_FALSE(s.ok);
    // The message has to name the path, so the user can tell which file is in the way.
    EXPECT_NE(s.error.find(dayPath), std::string::npos) << s.error;
    EXPECT_FALSE(FileExists(DiaryIndexPath()));
    std::vector<std::string> lines;
    EXPECT_EQ(LoadDiaryText(Day(2024, 3, 5), lines), DiaryRead::Unreadable);
    std::filesystem::remove(dayPath);

    // An index that cannot be written fails the save; the next save finishes it.
    ASSERT_TRUE(EnsureDirectory(DiaryIndexPath()));
    s = SaveDiaryText({"text"}, Day(2024, 3, 5));
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(FileExists(dayPath));
    std::filesystem::remove(DiaryIndexPath());
    // An empty index counts as present, so repeating the same save can add the line it could not
    // write before.
    ASSERT_TRUE(WriteFileAtomic(DiaryIndexPath(), ""));
    s = SaveDiaryText({"text"}, Day(2024, 3, 5));
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(IndexPlain(), std::vector<std::string>{"45356=text"});

    // No folder can be made for the day.
    std::filesystem::remove_all(DiaryFolderPath());
    // A plain file under the folder's name prevents the folder from being created.
    ASSERT_TRUE(WriteFileAtomic(home_ / "diary", "a file"));
    EXPECT_FALSE(SaveDiaryText({"text"}, Day(2024, 3, 5)).ok);
}

}  // namespace
}  // namespace tolvan
