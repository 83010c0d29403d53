// mervok.ini: the settings held in memory and the writes at exit.
#pragma once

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
};

AppSettings& Settings();
MessagingAccount& Account();

// Works out settingsPath from the program folder, then reads Login and Environment.
void LoadSettings();

// The settings file of this run.
IniFile SettingsFile();

enum class SettingKind { Text, Integer, Boolean, Protected };
std::string ReadSetting(std::string_view section, std::string_view key, SettingKind kind,
                        std::string_view def = {});
bool WriteSetting(std::string_view section, std::string_view key, SettingKind kind,
                  std::string_view value);

// The calculator fields and chooser index the main window hands over at exit.
struct ExitValues {
    std::string buyPrice, count, buyFeeRate, buyFeeBase, sellFeeRate, taxRate;
    int agentIndex = 12;
    int songIndex = 0;
};
// Writes, in order: bPUSH; BuyPrice, Count, BuyFeeRate, BuyFeeBase, SellFeeBase, TaxRate
// (each only when not empty); AgentIndex, SongIndex, bSound, AutoPlay, SongList.
void WriteSettingsAtExit(const ExitValues& values);

}  // namespace tolvan
