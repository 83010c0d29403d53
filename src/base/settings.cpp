#include "settings.h"

#include "paths.h"
#include "text.h"

namespace tolvan {

namespace {

constexpr const char* kLogin = "Login";
constexpr const char* kEnvironment = "Environment";

}  // namespace

AppSettings& Settings() {
    static AppSettings settings;
    return settings;
}

MessagingAccount& Account() {
    static MessagingAccount account;
    return account;
}

IniFile SettingsFile() {
    if (Settings().settingsPath.empty()) Settings().settingsPath = ProgramFolder() + "mervok.ini";
    return IniFile(Settings().settingsPath);
}

void LoadSettings() {
    AppSettings& s = Settings();
    s.settingsPath = ProgramFolder() + "mervok.ini";
    IniFile ini(s.settingsPath);
    MessagingAccount& a = Account();
    a.pushOn = ini.ReadBool(kLogin, "bPush", true);
    a.serviceId = ini.ReadProtected(kLogin, "PushId");
    a.password = ini.ReadProtected(kLogin, "PushPasswd");
    a.cellPhone = ini.ReadProtected(kLogin, "CellPhone");
    s.songIndex = ini.ReadInteger(kEnvironment, "SongIndex", 0);
    s.refreshPeriod = ini.ReadInteger(kEnvironment, "RefreshPeriod", 1);
    s.soundOn = ini.ReadBool(kEnvironment, "bSound", true);
    s.autoPlay = ini.ReadBool(kEnvironment, "AutoPlay", true);
    s.songList = ini.ReadString(kEnvironment, "SongList");
}

std::string ReadSetting(std::string_view section, std::string_view key, SettingKind kind,
                        std::string_view def) {
    IniFile ini = SettingsFile();
    switch (kind) {
        case SettingKind::Text:
            return ini.ReadString(section, key, def);
        case SettingKind::Integer: {
            std::string raw = ini.ReadString(section, key);
            return ParseInt32(raw) ? std::to_string(*ParseInt32(raw)) : std::string(def);
        }
        case SettingKind::Boolean:
            return ini.ReadBool(section, key, ParseInt32(def).value_or(0) != 0) ? "1" : "0";
        case SettingKind::Protected:
            if (!ini.HasValue(section, key)) return std::string(def);
            return ini.ReadProtected(section, key);
    }
    return std::string(def);
}

bool WriteSetting(std::string_view section, std::string_view key, SettingKind kind,
                  std::string_view value) {
    IniFile ini = SettingsFile();
    switch (kind) {
        case SettingKind::Text:
        case SettingKind::Integer:  // as typed: a bad value reads back as the default
            return ini.WriteString(section, key, value);
        case SettingKind::Boolean: {
            bool on = ParseInt32(value) ? *ParseInt32(value) != 0 : LowerAscii(value) == "true";
            return ini.WriteBool(section, key, on);
        }
        case SettingKind::Protected:
            return ini.WriteProtected(section, key, value);
    }
    return false;
}

void WriteSettingsAtExit(const ExitValues& values) {
    IniFile ini = SettingsFile();
    const AppSettings& s = Settings();
    Settings().songIndex = values.songIndex;
    ini.WriteBool(kLogin, "bPUSH", Account().pushOn);
    auto field = [&](const char* key, const std::string& text) {
        // An emptied field keeps what was stored before.
        if (!text.empty()) ini.WriteString(kEnvironment, key, text);
    };
    field("BuyPrice", values.buyPrice);
    field("Count", values.count);
    field("BuyFeeRate", values.buyFeeRate);
    field("BuyFeeBase", values.buyFeeBase);
    field("SellFeeBase", values.sellFeeRate);
    field("TaxRate", values.taxRate);
    ini.WriteInteger(kEnvironment, "AgentIndex", values.agentIndex);
    ini.WriteInteger(kEnvironment, "SongIndex", values.songIndex);
    ini.WriteBool(kEnvironment, "bSound", s.soundOn);
    ini.WriteBool(kEnvironment, "AutoPlay", s.autoPlay);
    ini.WriteString(kEnvironment, "SongList", s.songList);
}

}  // namespace tolvan
