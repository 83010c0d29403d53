/*
 * Checks the settings layer over mervok.ini: loading into the shared Settings and Account objects,
 * writing back at exit, and access to single declared keys. LoadSettings fills both objects from
 * the file or from defaults. WriteSettingsAtExit combines them with the ExitValues the caller
 * hands in. ReadSetting, WriteSetting and their typed forms go to the file directly and work
 * without a LoadSettings first. As the objects and the program folder are process-wide, the
 * fixture resets them before each test.
 */
#include "base/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::TempFolder;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the program at the fresh temporary folder, so mervok.ini is looked for there. The
        // same folder serves as the install folder.
        SetProgramFolder(tmp.Path(), tmp.Path());
        // These objects outlive a test; without the reset, values and a changed settingsPath would
        // leak into the next one.
        Settings() = AppSettings{};
        Account() = MessagingAccount{};
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        ReadLines(tmp / "mervok.ini", lines);
        return lines;
    }
    TempFolder tmp;
};

TEST_F(SettingsTest, NoFileGivesEveryDefault) {
    // Two values that differ from the defaults, to show that loading replaces what was in memory
    // even when there is no file.
    Settings().refreshPeriod = 9;
    Account().pushOn = false;
    LoadSettings();
    EXPECT_EQ(Settings().settingsPath, tmp / "mervok.ini");
    EXPECT_TRUE(Account().pushOn);
    EXPECT_EQ(Account().serviceId, "");
    EXPECT_EQ(Account().password, "");
    EXPECT_EQ(Account().cellPhone, "");
    EXPECT_EQ(Settings().refreshPeriod, 1);
    EXPECT_TRUE(Settings().soundOn);
    EXPECT_TRUE(Settings().autoPlay);
    EXPECT_EQ(Settings().songIndex, 0);
    EXPECT_EQ(Settings().songList, "");
    EXPECT_EQ(ReadSetting(setting::kAgentIndex), "12");
    EXPECT_EQ(ReadSetting(setting::kSimplePos), "-1|-1");
    EXPECT_FALSE(FileExists(tmp / "mervok.ini")) << "reading never creates the file";
}

TEST_F(SettingsTest, LoadsStoredValues) {
    ASSERT_TRUE(WriteLines(
        tmp / "mervok.ini",
        {"[Login]", "bPush=0", "PushId=" + Protect("user"), "PushPasswd=" + Protect(K(u8"암호")),
         "CellPhone=bad", "[Environment]", "SongIndex=-1", "RefreshPeriod=5x", "bSound=0",
         "AutoPlay=0", "SongList=mylist2.lst"}));
    LoadSettings();
    EXPECT_FALSE(Account().pushOn);
    EXPECT_EQ(Account().serviceId, "user");
    EXPECT_EQ(Account().password, K(u8"암호"));
    EXPECT_EQ(Account().cellPhone, "") << "not valid protected text";
    // A negative index is a valid stored value and is not replaced by the default 0.
    EXPECT_EQ(Settings().songIndex, -1);
    // "5x" is refused as a whole; its leading 5 is not used.
    EXPECT_EQ(Settings().refreshPeriod, 1) << "a typed period that is not a number";
    EXPECT_FALSE(Settings().soundOn);
    EXPECT_FALSE(Settings().autoPlay);
    EXPECT_EQ(Settings().songList, "mylist2.lst");
}

TEST_F(SettingsTest, ExitWritesInOrderAndReadsBack) {
    LoadSettings();
    Account().pushOn = false;
    Settings().soundOn = false;
    Settings().songList = "mylist.lst";
    ExitValues v;
    v.buyPrice = "12000";
    v.count = "37";
    v.buyFeeRate = "0.015";
    v.buyFeeBase = "0";
    // Despite its name, this value is written under the key SellFeeBase.
    v.sellFeeRate = "0.1";
    v.taxRate = "0.3";
    v.agentIndex = 3;
    v.songIndex = 2;
    WriteSettingsAtExit(v);
    // The push switch comes from Account, and bSound, AutoPlay and SongList from Settings; the
    // rest is taken from v. AutoPlay is 1 because LoadSettings set its default and nothing changed
    // it.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "[Login]", "bPUSH=0", "", "[Environment]", "BuyPrice=12000", "Count=37",
                  "BuyFeeRate=0.015", "BuyFeeBase=0", "SellFeeBase=0.1", "TaxRate=0.3",
                  "AgentIndex=3", "SongIndex=2", "bSound=0", "AutoPlay=1", "SongList=mylist.lst"}));

    // The switch written as bPUSH comes back through bPush.
    Account() = MessagingAccount{};
    Settings() = AppSettings{};
    LoadSettings();
    EXPECT_FALSE(Account().pushOn);
    EXPECT_FALSE(Settings().soundOn);
    EXPECT_EQ(Settings().songIndex, 2);
    // The sell fee rate field reads SellFeeBase.
    EXPECT_EQ(ReadSetting(setting::kSellFeeBase), "0.1");

    // Emptied fields keep what was stored; the rest is replaced in place.
    ExitValues empty;
    empty.agentIndex = 12;
    Account().pushOn = true;
    WriteSettingsAtExit(empty);
    std::vector<std::string> lines = Lines();
    // The count is the same as after the first exit, so lines were replaced and none was added or
    // lost.
    EXPECT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[1], "bPUSH=1");
    EXPECT_EQ(lines[4], "BuyPrice=12000");
    EXPECT_EQ(lines[8], "SellFeeBase=0.1");
    EXPECT_EQ(lines[10], "AgentIndex=12");
    EXPECT_EQ(lines[11], "SongIndex=0");
}

TEST_F(SettingsTest, ReadAndWriteByKind) {
    // No LoadSettings ran, so the path is not set in Settings; the write still reaches mervok.ini
    // in the program folder.
    ASSERT_TRUE(WriteSetting(setting::kPushId, K(u8"아이디")));
    EXPECT_EQ(ReadSetting(setting::kPushId), K(u8"아이디"));
    EXPECT_EQ(ReadSetting(setting::kCellPhone), "");

    // The write reports success for a text that is not a number, but reading the key gives its
    // default 1.
    ASSERT_TRUE(WriteSetting(setting::kRefreshPeriod, "abc"));
    EXPECT_EQ(ReadSetting(setting::kRefreshPeriod), "1");
    ASSERT_TRUE(WriteSetting(setting::kRefreshPeriod, "7"));
    EXPECT_EQ(SettingsFile().ReadString("environment", "refreshperiod"), "7");

    // "true" is accepted as well as the digits and reads back as 1.
    ASSERT_TRUE(WriteSetting(setting::kSound, "true"));
    EXPECT_EQ(ReadSetting(setting::kSound), "1");
    ASSERT_TRUE(WriteSetting(setting::kSound, "0"));
    EXPECT_EQ(ReadSetting(setting::kSound), "0");

    ASSERT_TRUE(WriteSetting(setting::kSimplePos, "10|20"));
    EXPECT_EQ(ReadSetting(setting::kSimplePos), "10|20");
    IniFile ini = SettingsFile();
    EXPECT_EQ(ini.ReadString("Environment", "bSound"), "0") << "booleans stored as 1/0";
}

// Every key of the file is declared once, with the defaults of a first start.
TEST_F(SettingsTest, DeclaredKeysWithTheirDefaults) {
    std::string seen;
    for (const SettingKey& k : SettingKeys()) {
        // The section is part of the name, so the same key may appear in two sections.
        std::string name = std::string(k.section) + "." + std::string(k.key);
        // The blanks around the name make it match as a whole; a key that is merely the beginning
        // of another is not reported as a repeat.
        EXPECT_EQ(seen.find(" " + name + " "), std::string::npos) << name << " twice";
        seen += " " + name + " ";
    }
    // A key added to or removed from the list changes this count, which has to be updated with it.
    EXPECT_EQ(SettingKeys().size(), 22u);
    EXPECT_FALSE(ReadBoolSetting(setting::kCrossAlert));
    EXPECT_EQ(ReadIntSetting(setting::kAgentIndex), 12);
    EXPECT_EQ(ReadIntSetting(setting::kMoveIndex), -1);
    EXPECT_EQ(ReadIntSetting(setting::kSimpleW), 328);
    EXPECT_EQ(ReadIntSetting(setting::kSimpleH), 174);
    EXPECT_EQ(ReadSetting(setting::kSimplePos), "-1|-1");
    EXPECT_EQ(ReadIntSetting(setting::kSimpleGrade), 245);
    EXPECT_TRUE(ReadBoolSetting(setting::kPush));
    EXPECT_EQ(ReadSetting(setting::kBuyFeeRate), "0.015");
    // Key and default differ from what the exit test stores: with no file this reads 0.015, there
    // 0.1.
    EXPECT_EQ(ReadSetting(setting::kSellFeeBase), "0.015");
    EXPECT_EQ(ReadSetting(setting::kTaxRate), "0.3");
    EXPECT_EQ(ReadSetting(setting::kBuyPrice), "");

    // Typed writes land where the string form reads them, and back.
    ASSERT_TRUE(WriteIntSetting(setting::kMoveIndex, 4));
    EXPECT_EQ(ReadSetting(setting::kMoveIndex), "4");
    ASSERT_TRUE(WriteBoolSetting(setting::kSound, false));
    EXPECT_FALSE(ReadBoolSetting(setting::kSound));
    ASSERT_TRUE(WriteSetting(setting::kPushId, "user"));
    // Reads the raw text past the settings layer, which would turn it back into "user".
    EXPECT_NE(SettingsFile().ReadString("Login", "PushId"), "user") << "stored protected";
    EXPECT_EQ(ReadSetting(setting::kPushId), "user");
    ASSERT_TRUE(WriteSetting(setting::kSimpleGrade, "dim"));
    EXPECT_EQ(ReadIntSetting(setting::kSimpleGrade), 245) << "not a number reads as the default";
}

// mervok.ini holds the messaging account: a new file is the owner's alone.
TEST_F(SettingsTest, NewSettingsFileIsOwnerOnly) {
    ASSERT_TRUE(WriteSetting(setting::kPushId, "user"));
    // The permissions must be exactly read and write for the owner; an extra bit for group or
    // others fails the comparison.
    EXPECT_EQ(std::filesystem::status(tmp / "mervok.ini").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SettingsTest, ExitWritesReportFailure) {
    LoadSettings();
    ExitValues v;
    v.buyPrice = "12000";
    EXPECT_TRUE(WriteSettingsAtExit(v));
    // Nothing changed since: a success that leaves the file as it is, even one a user
    // edited with other line ends.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(tmp / "mervok.ini", bytes));
    std::string lf;
    // Turns the file's line ends from CR LF into LF alone, as an editor might.
    for (char c : bytes)
        if (c != '\r') lf += c;
    ASSERT_TRUE(WriteFileAtomic(tmp / "mervok.ini", lf));
    EXPECT_TRUE(WriteSettingsAtExit(v));
    ASSERT_TRUE(ReadFileBytes(tmp / "mervok.ini", bytes));
    // The writer ends its lines with CR LF, so a rewrite would show here even though the values
    // are the same.
    EXPECT_EQ(bytes, lf);

    // A file that cannot be read is never replaced, and the exit says so. A FIFO in its
    // place must not block the start either.
    ASSERT_TRUE(RemoveFile(tmp / "mervok.ini"));
    ASSERT_EQ(::mkfifo((tmp / "mervok.ini").c_str(), 0600), 0);
    // Nobody writes to the FIFO, so a plain open for reading would wait here forever. Loading has
    // to give the defaults instead.
    LoadSettings();
    EXPECT_TRUE(Account().pushOn);
    EXPECT_EQ(Settings().refreshPeriod, 1);
    EXPECT_FALSE(WriteSettingsAtExit(v));
    EXPECT_FALSE(WriteSetting(setting::kMoveIndex, "1"));

    // A settings path under a file cannot be written by anyone, root included.
    Settings().settingsPath = tmp / "mervok.ini/inner.ini";
    EXPECT_FALSE(WriteSettingsAtExit(v));
}

}  // namespace
}  // namespace tolvan
