// mervok.ini: every key declared once, the settings held in memory, the writes at exit.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "inifile.h"

namespace tolvan {

// The four "Login" values.
struct MessagingAccount {
    bool pushOn = true;     // bPush: phone alerts switch
    std::string serviceId;  // PushId
    std::string password;   // PushPasswd
    std::string cellPhone;  // CellPhone, as typed
};

struct AppSettings {
    std::string settingsPath;  // "<program folder>mervok.ini"
    int refreshPeriod = 1;
    bool soundOn = true;
    bool autoPlay = true;
    int songIndex = 0;
    std::string songList;
    bool crossAlert = false;  // CrossAlert: a target passed over between reads alerts too
};

AppSettings& Settings();
MessagingAccount& Account();

enum class SettingKind { Text, Integer, Boolean, Protected };

// One key of mervok.ini. `def` is the default as the file would hold it ("1" for true);
// for the calculator's edits it is the edit's initial text.
struct SettingKey {
    std::string_view section;
    std::string_view key;
    SettingKind kind;
    std::string_view def;
};

// The calculator's initial fee and tax texts (rates in percent, fixed fees in won):
// the panel's edits, the history window's new rows and tolvan-cli calc start from these.
inline constexpr std::string_view kDefaultBuyFeePct = "0.015";
inline constexpr std::string_view kDefaultSellFeePct = "0.015";
inline constexpr std::string_view kDefaultTaxPct = "0.3";
inline constexpr std::string_view kDefaultFixedFee = "0";

namespace setting {

inline constexpr SettingKey kPush{"Login", "bPush", SettingKind::Boolean, "1"};
inline constexpr SettingKey kPushId{"Login", "PushId", SettingKind::Protected, ""};
inline constexpr SettingKey kPushPasswd{"Login", "PushPasswd", SettingKind::Protected, ""};
inline constexpr SettingKey kCellPhone{"Login", "CellPhone", SettingKind::Protected, ""};

inline constexpr SettingKey kRefreshPeriod{"Environment", "RefreshPeriod", SettingKind::Integer,
                                           "1"};
inline constexpr SettingKey kSound{"Environment", "bSound", SettingKind::Boolean, "1"};
inline constexpr SettingKey kAutoPlay{"Environment", "AutoPlay", SettingKind::Boolean, "1"};
inline constexpr SettingKey kSongIndex{"Environment", "SongIndex", SettingKind::Integer, "0"};
inline constexpr SettingKey kSongList{"Environment", "SongList", SettingKind::Text, ""};
inline constexpr SettingKey kBuyPrice{"Environment", "BuyPrice", SettingKind::Text, ""};
inline constexpr SettingKey kCount{"Environment", "Count", SettingKind::Text, ""};
inline constexpr SettingKey kBuyFeeRate{"Environment", "BuyFeeRate", SettingKind::Text,
                                        kDefaultBuyFeePct};
inline constexpr SettingKey kBuyFeeBase{"Environment", "BuyFeeBase", SettingKind::Text,
                                        kDefaultFixedFee};
// The sell fee rate (EdFee), despite the key's name.
inline constexpr SettingKey kSellFeeBase{"Environment", "SellFeeBase", SettingKind::Text,
                                         kDefaultSellFeePct};
inline constexpr SettingKey kTaxRate{"Environment", "TaxRate", SettingKind::Text, kDefaultTaxPct};
inline constexpr SettingKey kAgentIndex{"Environment", "AgentIndex", SettingKind::Integer, "12"};
inline constexpr SettingKey kMoveIndex{"Environment", "MoveIndex", SettingKind::Integer, "-1"};
inline constexpr SettingKey kSimpleW{"Environment", "SimpleW", SettingKind::Integer, "328"};
inline constexpr SettingKey kSimpleH{"Environment", "SimpleH", SettingKind::Integer, "174"};
inline constexpr SettingKey kSimplePos{"Environment", "SimplePos", SettingKind::Text, "-1|-1"};
inline constexpr SettingKey kSimpleGrade{"Environment", "SimpleGrade", SettingKind::Integer, "245"};
inline constexpr SettingKey kCrossAlert{"Environment", "CrossAlert", SettingKind::Boolean, "0"};

}  // namespace setting

// Every key of mervok.ini, Login first, in the order above.
std::span<const SettingKey> SettingKeys();

// Works out settingsPath from the program folder, then reads Login and Environment.
void LoadSettings();

// The settings file of this run (created owner-only).
IniFile SettingsFile();

// One declared key. Reads apply the default (missing, empty, or for Integer and
// Boolean not a number); a protected value is unprotected (empty when invalid).
std::string ReadSetting(const SettingKey& key);
int ReadIntSetting(const SettingKey& key);
bool ReadBoolSetting(const SettingKey& key);
// Writes are at once; false when the file could not be written. Text and Integer keys
// take the text as given (a typed period), Boolean "1"/"0"/"true", Protected the plain text.
bool WriteSetting(const SettingKey& key, std::string_view value);
bool WriteIntSetting(const SettingKey& key, int value);
bool WriteBoolSetting(const SettingKey& key, bool value);

// The calculator fields and chooser index the main window hands over at exit.
struct ExitValues {
    std::string buyPrice, count, buyFeeRate, buyFeeBase, sellFeeRate, taxRate;
    int agentIndex = 12;
    int songIndex = 0;
};
// Writes, in order: bPUSH; BuyPrice, Count, BuyFeeRate, BuyFeeBase, SellFeeBase, TaxRate
// (each only when not empty); AgentIndex, SongIndex, bSound, AutoPlay, SongList. Every
// write is tried; true only when all of them were written (or were already so).
bool WriteSettingsAtExit(const ExitValues& values);

}  // namespace tolvan
