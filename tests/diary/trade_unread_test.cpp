// Lines of stock.dat or trade.dat that do not read are left out of the book; the first
// save over such a file keeps the file as it was beside it, owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/settings.h"
#include "diary/trade_store.h"
#include "fixtures.h"

namespace tolvan {
namespace {

std::vector<std::string> KeptNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(".unread-") != std::string::npos)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TradeUnread, FirstSaveKeepsTheFileAsItWasAndTellsOnce) {
    test::TempHome home;
    LoadSettings();
    SettableClock clock(EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7));
    SetAppClock(&clock);
    const std::string damaged = Protect("tr00001=005930|45000|0|70000|10|0|0|0") + "\r\n" +
                                "not a cipher text\r\n" +
                                Protect("tr00002=000660|0|0|100|1|0|0|0") + "\r\n";
    ASSERT_TRUE(WriteLines(StockFilePath(), {Protect("005930=A"), Protect("000660=B")}));
    ASSERT_TRUE(WriteFileAtomic(TradeFilePath(), damaged));

    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    ASSERT_EQ(store.tradeBook.size(), 2u);
    ASSERT_EQ(store.unread.size(), 1u);
    EXPECT_EQ(store.unread[0].lines, 1u);
    EXPECT_EQ(TakeKeptUnreadNotice(store), "") << "nothing kept before a save";

    ASSERT_TRUE(SaveTradeStore(store, "1"));
    const std::string kept = TradeFilePath() + ".unread-20240305-090807";
    EXPECT_EQ(store.unread[0].keptAs, kept);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(kept, bytes));
    EXPECT_EQ(bytes, damaged);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // stock.dat read whole: nothing kept of it.
    EXPECT_EQ(KeptNames(home.Path()),
              (std::vector<std::string>{"trade.dat.unread-20240305-090807"}));

    std::string notice = ToUtf8(TakeKeptUnreadNotice(store));
    EXPECT_NE(notice.find("1줄"), std::string::npos) << notice;
    EXPECT_NE(notice.find(kept), std::string::npos) << notice;
    EXPECT_EQ(TakeKeptUnreadNotice(store), "") << "told once";

    // Later saves of the run keep nothing more, even after the book changed.
    clock.Advance(1.0 / 24);
    ASSERT_NE(AddTradeRow(store, "035720", "C"), nullptr);
    ASSERT_TRUE(SaveTradeStore(store, "1"));
    EXPECT_EQ(KeptNames(home.Path()).size(), 1u);
    SetAppClock(nullptr);
}

TEST(TradeUnread, AFileThatCannotBeKeptIsNotSavedOver) {
    test::TempHome home;
    LoadSettings();
    SettableClock clock(EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7));
    SetAppClock(&clock);
    const std::string damaged = Protect("005930=A") + "\r\ngarbage\r\n";
    ASSERT_TRUE(WriteFileAtomic(StockFilePath(), damaged));
    TradeStore store;
    ASSERT_TRUE(LoadTradeStore(store));
    ASSERT_EQ(store.watchList.size(), 1u);
    // The name it would be kept under is taken by a folder for every try.
    const std::string base = StockFilePath() + ".unread-20240305-090807";
    ASSERT_TRUE(EnsureDirectory(base));
    for (int n = 1; n < 100; ++n) ASSERT_TRUE(EnsureDirectory(base + "-" + std::to_string(n)));
    EXPECT_FALSE(SaveTradeStore(store, "1"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(StockFilePath(), bytes));
    EXPECT_EQ(bytes, damaged);
    SetAppClock(nullptr);
}

}  // namespace
}  // namespace tolvan
