// "schedule.dat", ids and the holiday lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/datetime.h"
#include "base/files.h"
#include "base/text.h"
#include "fixtures.h"
#include "schedule/schedule_store.h"

namespace tolvan {
namespace {

// A plain one-day entry without a time. Dates are day numbers with the time of day as the
// fraction, so the creation moment, noon on 1 June 2013, is written as 41426.5 and the start as
// 41708.
ScheduleEntry Entry(const std::string& id, const std::string& title) {
    ScheduleEntry e;
    e.id = id;
    e.created = EncodeDate(2013, 6, 1) + 0.5;
    e.start = e.end = EncodeDate(2014, 3, 10);
    e.title = title;
    return e;
}

// Tells whether a save wrote the file: a save needs to create a new file in the folder, so an
// unchanged number means that nothing was written. A failed stat gives 0.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ScheduleStore, LineFormatRoundTripAndCleaning) {
    test::TempHome home;
    ScheduleStore store;
    // The bar separates fields and the line end separates entries, so neither may stay in a text.
    // Each such character becomes one blank, which is why "\r\n" leaves two blanks in the stored
    // title.
    ScheduleEntry e = Entry("", K(u8"회의|준비\r\n끝"));
    e.start = EncodeDateTime({2014, 3, 10, 14, 30});
    e.end = EncodeDateTime({2014, 3, 12, 15, 0});
    e.timed = e.phoneAlarm = true;
    e.days = 2;
    e.category = 1;
    e.recurrence = 322;
    e.place = "a|b";
    // Longer than the 255 bytes a memo may keep; the rest is cut when the entry is added, before
    // anything is saved.
    e.memo = std::string(300, 'm');
    const ScheduleEntry& added = AddScheduleEntry(store, e);
    EXPECT_EQ(added.id, "sc00001");
    EXPECT_EQ(added.title, K(u8"회의 준비  끝"));
    EXPECT_EQ(added.memo.size(), 255u);

    ASSERT_TRUE(SaveScheduleEntries(store));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(ScheduleFilePath(), bytes));
    // The order is id, creation, start, end, the lunar flag, the flags for time and phone alarm,
    // days, category, recurrence, title, place and memo. Times keep ten decimals: 14:30 is 870 of
    // 1440 minutes, 0.6041666667.
    EXPECT_EQ(bytes, "sc00001|41426.5|41708.6041666667|41710.625|0|1|1|2|1|322|" +
                         K(u8"회의 준비  끝") + "|a b|" + std::string(255, 'm') + "\r\n");

    ScheduleStore loaded;
    ASSERT_TRUE(LoadScheduleEntries(loaded));
    ASSERT_EQ(loaded.entries.size(), 1u);
    const ScheduleEntry& r = loaded.entries[0];
    EXPECT_EQ(r.id, "sc00001");
    // Compared with the written decimals, not with the encoded 14:30, because the file holds the
    // rounded fraction.
    EXPECT_DOUBLE_EQ(r.start, 41708.6041666667);
    EXPECT_TRUE(r.timed && r.phoneAlarm && !r.lunar);
    EXPECT_EQ(r.days, 2);
    EXPECT_EQ(r.recurrence, 322);
    EXPECT_EQ(r.place, "a b");

    // Saving the same store again leaves the file alone.
    const ino_t before = Inode(ScheduleFilePath());
    ASSERT_TRUE(SaveScheduleEntries(loaded));
    EXPECT_EQ(Inode(ScheduleFilePath()), before);
}

TEST(ScheduleStore, LoadSkipsLinesWhoseNumbersDoNotParse) {
    test::TempHome home;
    // Only the first and last lines are good. The others have a creation date that is no number,
    // dates far outside the calendar, or nothing at all. The last line stops after the title, and
    // its missing place and memo are read as empty.
    ASSERT_TRUE(WriteLines(ScheduleFilePath(), {"sc00001|41426|41708|41708|0|0|0|0|0|0|first||",
                                                "sc00002|x|41708|41708|0|0|0|0|0|0|broken||",
                                                // No date: working with it would overflow.
                                                "sc00002|41426|1e300|1e300|0|0|0|0|0|0|far||",
                                                "sc00002|41426|-1e9|-1e9|0|0|0|0|0|1|past||", "",
                                                "sc00003|41426|41708|41708|1|0|0|0|2|1|last"}));
    ScheduleStore store;
    ASSERT_TRUE(LoadScheduleEntries(store));
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries[0].title, "first");
    EXPECT_EQ(store.entries[1].id, "sc00003");
    EXPECT_TRUE(store.entries[1].lunar);
    EXPECT_EQ(store.entries[1].place, "");
    EXPECT_EQ(NextEntryId(store), "sc00004");

    ScheduleStore missing;
    ASSERT_TRUE(RemoveFile(ScheduleFilePath()));
    // A missing file is a normal first start and loads as an empty store, unlike a file that is
    // there but cannot be read.
    EXPECT_TRUE(LoadScheduleEntries(missing));
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_EQ(NextEntryId(missing), "sc00001");
    EXPECT_TRUE(SaveScheduleEntries(missing));  // an empty store writes nothing
    EXPECT_FALSE(FileExists(ScheduleFilePath()));
}

TEST(ScheduleStore, NextIdFollowsTheHighest) {
    ScheduleStore store;
    // The gap between 1 and 7 is left alone: the new number is the highest plus one, not the count
    // and not the first free one.
    store.entries = {Entry("sc00001", "a"), Entry("sc00007", "b")};
    EXPECT_EQ(NextEntryId(store), "sc00008");
}

TEST(ScheduleStore, RemoveEntriesMatchesTheIdFieldOnly) {
    test::TempHome home;
    ScheduleStore store;
    store.entries = {Entry("sc00001", "keep"), Entry("sc00002", "see sc00001"),
                     Entry("sc00003", "gone")};
    ASSERT_TRUE(SaveScheduleEntries(store));
    // sc00002 was added in this run and never saved: only the store loses it.
    store.entries.push_back(Entry("sc00004", "unsaved"));

    // The two ids cover both cases: sc00001 is in the file and the store, sc00004 in the store
    // alone. An id with no line in the file does not make the removal fail.
    ASSERT_TRUE(RemoveEntries(store, {"sc00001", "sc00004"}));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines(ScheduleFilePath(), lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 7), "sc00002");  // its title names sc00001, it stays
    EXPECT_EQ(lines[1].substr(0, 7), "sc00003");
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries[0].id, "sc00002");
    EXPECT_EQ(FindScheduleEntry(store, "sc00001"), nullptr);
    // A prefix of an id is no match; the whole id has to be equal.
    EXPECT_EQ(FindScheduleEntry(store, "sc0000"), nullptr);
    ASSERT_NE(FindScheduleEntry(store, "sc00003"), nullptr);
}

TEST(ScheduleStore, RemoveEntriesKeepsTheStoreWhenTheFileCannotBeWritten) {
    test::TempHome home;
    ScheduleStore store;
    store.entries = {Entry("sc00001", "a")};
    ASSERT_TRUE(SaveScheduleEntries(store));
    // The file itself stays writable. Taking write permission from the folder is enough, since the
    // removal has to create a new file there.
    ASSERT_EQ(::chmod(ScheduleFolder().c_str(), 0500), 0);
    // Root passes permission checks whatever the mode, so the write would succeed and the test
    // would prove nothing.
    if (::access(ScheduleFolder().c_str(), W_OK) == 0) GTEST_SKIP() << "running as root";
    EXPECT_FALSE(RemoveEntries(store, {"sc00001"}));
    ::chmod(ScheduleFolder().c_str(), 0700);
    // The entry stays in memory as well, so the store and the file still agree after the failed
    // write.
    EXPECT_EQ(store.entries.size(), 1u);
}

TEST(ScheduleStore, HolidayLines) {
    // The fields are the lunar flag, the number of days, month/day, the name and an optional year.
    // A line is dropped when it has no "=", when a number does not parse or when the id does not
    // begin with "ho"; blanks around the parts are trimmed.
    auto list = ParseHolidayLines({K(u8"ho00001=1|3|1/1|설날"), K(u8"ho00002=0|1|6/3|선거일|2026"),
                                   "no equals sign", "ho00003=1|x|1/1|bad days",
                                   " ho00004 = 2 | 1 | 12/25 | Christmas ",
                                   // The service must not name schedule entries.
                                   "sc00001=0|1|1/1|every day", "xho0001=0|1|1/2|not a holiday"});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "ho00001");
    EXPECT_TRUE(list[0].lunar);
    EXPECT_EQ(list[0].days, 3);
    EXPECT_EQ(list[0].month, 1);
    EXPECT_EQ(list[0].day, 1);
    // Without a fifth field the year is 0 and the holiday returns every year; ho00002 is bound to
    // 2026.
    EXPECT_EQ(list[0].year, 0);
    EXPECT_EQ(list[0].name, K(u8"설날"));
    EXPECT_EQ(list[1].year, 2026);
    EXPECT_FALSE(list[2].lunar);  // any flag but "1" is solar
    EXPECT_EQ(list[2].month, 12);
    EXPECT_EQ(list[2].name, "Christmas");
    ScheduleStore store;
    store.holidays = list;
    ASSERT_NE(FindHoliday(store, "ho00002"), nullptr);
    EXPECT_EQ(FindHoliday(store, "ho00003"), nullptr);
    EXPECT_EQ(FindHoliday(store, "sc00001"), nullptr);
}

TEST(ScheduleStore, SaveKeepsUnreadLinesWhereTheyWere) {
    test::TempHome home;
    // Three good entries with unreadable lines before, between and after them; the empty line
    // counts as one to keep too.
    const std::vector<std::string> file = {"garbage before",
                                           ScheduleLine(Entry("sc00001", "a")),
                                           "sc00002|not a date|x",
                                           ScheduleLine(Entry("sc00003", "c")),
                                           "",
                                           ScheduleLine(Entry("sc00004", "d"))};
    ASSERT_TRUE(WriteLines(ScheduleFilePath(), file));
    ScheduleStore store;
    ASSERT_TRUE(LoadScheduleEntries(store));
    ASSERT_EQ(store.entries.size(), 3u);
    // An add: the lines that could not be read are written back as read, in place.
    AddScheduleEntry(store, Entry("", "e"));
    ASSERT_TRUE(SaveScheduleEntries(store));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines(ScheduleFilePath(), lines));
    // The new entry goes to the very end, and all that stood in the file before it must be
    // unchanged and in the same order.
    std::vector<std::string> want = file;
    want.push_back(ScheduleLine(store.entries.back()));
    EXPECT_EQ(lines, want);
    // A deleted entry's followers stay, after the entry before it.
    ASSERT_TRUE(RemoveEntries(store, {"sc00003"}));
    ASSERT_TRUE(SaveScheduleEntries(store));
    ASSERT_TRUE(ReadLines(ScheduleFilePath(), lines));
    // Index 3 is the line of sc00003. The empty line that followed it now comes after the unread
    // sc00002 line. The extra save above shows that the store remembers this order too, not just
    // the file.
    want.erase(want.begin() + 3);
    EXPECT_EQ(lines, want);
}

TEST(ScheduleStore, EmptyStoreAndUnreadableFileAreNeverSaved) {
    test::TempHome home;
    // An empty store leaves the file alone, even a file of lines it could not read.
    ASSERT_TRUE(WriteLines(ScheduleFilePath(), {"sc00001|x"}));
    const ino_t before = Inode(ScheduleFilePath());
    ScheduleStore store;
    ASSERT_TRUE(LoadScheduleEntries(store));
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(SaveScheduleEntries(store));
    EXPECT_EQ(Inode(ScheduleFilePath()), before);

    // Something there that cannot be read: a folder, a FIFO.
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        // In the second round the path is the folder from the first, which RemoveFile need not be
        // able to delete; remove_all then clears it. When nothing is left, remove_all does
        // nothing.
        ASSERT_TRUE(RemoveFile(ScheduleFilePath()) || DirectoryExists(ScheduleFilePath()));
        std::filesystem::remove_all(ScheduleFilePath());
        if (std::string(kind) == "folder")
            ASSERT_TRUE(EnsureDirectory(ScheduleFilePath()));
        else
            ASSERT_EQ(::mkfifo(ScheduleFilePath().c_str(), 0600), 0);
        ScheduleStore s;
        // Opening a FIFO for reading normally waits for a writer, so the load has to turn it down
        // without blocking.
        EXPECT_FALSE(LoadScheduleEntries(s));
        // This flag is what separates the store from an empty or new one. Even after an entry is
        // added, saving and removing must refuse, or they would replace something whose content
        // was never read.
        EXPECT_TRUE(s.unreadable);
        AddScheduleEntry(s, Entry("", "new"));
        EXPECT_FALSE(SaveScheduleEntries(s));
        EXPECT_FALSE(RemoveEntries(s, {"sc00001"}));
        struct stat st {};
        // The path must still hold the same kind of thing: a refused save may not have swapped in
        // a regular file.
        ASSERT_EQ(::stat(ScheduleFilePath().c_str(), &st), 0);
        EXPECT_EQ(std::string(kind) == "folder", S_ISDIR(st.st_mode));
        EXPECT_EQ(std::string(kind) == "fifo", S_ISFIFO(st.st_mode));
    }
    std::filesystem::remove_all(ScheduleFilePath());
}

}  // namespace
}  // namespace tolvan
