/*
 * Maps declared SettingKey entries to reads and writes of one ini file, and mirrors some of the
 * values in two process-wide objects. Reads pass through ReadFrom, which applies the default by
 * kind and returns text; IntFrom then makes a number of it. LoadSettings fills the objects, while
 * the single-key functions work on the file alone and leave the objects as they were.
 * WriteSettingsAtExit carries the in-memory values back to the file. The program folder must be
 * set before the first use, because the path is kept from then until LoadSettings works it out
 * again.
 */
#include "settings.h"

#include "paths.h"
#include "text.h"

namespace tolvan {

namespace {

constexpr SettingKey kAllKeys[] = {
    setting::kPush,          setting::kPushId,      setting::kPushPasswd, setting::kCellPhone,
    setting::kRefreshPeriod, setting::kSound,       setting::kAutoPlay,   setting::kSongIndex,
    setting::kSongList,      setting::kBuyPrice,    setting::kCount,      setting::kBuyFeeRate,
    setting::kBuyFeeBase,    setting::kSellFeeBase, setting::kTaxRate,    setting::kAgentIndex,
    setting::kMoveIndex,     setting::kSimpleW,     setting::kSimpleH,    setting::kSimplePos,
    setting::kSimpleGrade,   setting::kCrossAlert,
};

// The result is normalised text whatever the kind: an Integer stored as "007" comes back as "7",
// and a Boolean as "1" or "0".
std::string ReadFrom(const IniFile& ini, std::string_view section, std::string_view key,
                     SettingKind kind, std::string_view def) {
    switch (kind) {
        case SettingKind::Text:
            return ini.ReadString(section, key, def);
        case SettingKind::Integer: {
            std::string raw = ini.ReadString(section, key);
            // The whole text must be a number, so "12abc" gives the default and not 12.
            return ParseInt32(raw) ? std::to_string(*ParseInt32(raw)) : std::string(def);
        }
        case SettingKind::Boolean:
            return ini.ReadBool(section, key, ParseInt32(def).value_or(0) != 0) ? "1" : "0";
        case SettingKind::Protected:
            // Presence alone decides whether the default applies; a stored value that cannot be
            // unprotected is not replaced by it.
            if (!ini.HasValue(section, key)) return std::string(def);
            return ini.ReadProtected(section, key);
    }
    return std::string(def);
}

std::string ReadFrom(const IniFile& ini, const SettingKey& k) {
    return ReadFrom(ini, k.section, k.key, k.kind, k.def);
}

// Falls back twice: to the key's default when the value is not a number, then to 0 when the
// default is not one either.
int IntFrom(const SettingKey& k, const std::string& value) {
    return ParseInt32(value).value_or(ParseInt32(k.def).value_or(0));
}

}  // namespace

std::span<const SettingKey> SettingKeys() {
    return kAllKeys;
}

AppSettings& Settings() {
    static AppSettings settings;
    return settings;
}

MessagingAccount& Account() {
    static MessagingAccount account;
    return account;
}

IniFile SettingsFile() {
    // Filled on demand, so a single-key read or write works without an earlier LoadSettings.
    if (Settings().settingsPath.empty()) Settings().settingsPath = ProgramFolder() + "mervok.ini";
    return IniFile(Settings().settingsPath, FileAccess::OwnerOnly);
}

void LoadSettings() {
    AppSettings& s = Settings();
    // Set unconditionally, unlike in SettingsFile, so a second load follows a changed program
    // folder.
    s.settingsPath = ProgramFolder() + "mervok.ini";
    IniFile ini = SettingsFile();
    ini.Hold();
    MessagingAccount& a = Account();
    // Comparing with "1" is enough because the Boolean branch of ReadFrom yields only "1" or "0".
    a.pushOn = ReadFrom(ini, setting::kPush) == "1";
    a.serviceId = ReadFrom(ini, setting::kPushId);
    a.password = ReadFrom(ini, setting::kPushPasswd);
    a.cellPhone = ReadFrom(ini, setting::kCellPhone);
    s.songIndex = IntFrom(setting::kSongIndex, ReadFrom(ini, setting::kSongIndex));
    s.refreshPeriod = IntFrom(setting::kRefreshPeriod, ReadFrom(ini, setting::kRefreshPeriod));
    s.soundOn = ReadFrom(ini, setting::kSound) == "1";
    s.autoPlay = ReadFrom(ini, setting::kAutoPlay) == "1";
    s.songList = ReadFrom(ini, setting::kSongList);
    s.crossAlert = ReadFrom(ini, setting::kCrossAlert) == "1";
}

// Changes the file only; a caller that also wants the running value changed must set it in
// Settings() or Account().
bool WriteSetting(const SettingKey& setting, std::string_view value) {
    IniFile ini = SettingsFile();
    const std::string_view section = setting.section, key = setting.key;
    switch (setting.kind) {
        case SettingKind::Text:
        case SettingKind::Integer:  // as typed: a bad value reads back as the default
            return ini.WriteString(section, key, value);
        case SettingKind::Boolean: {
            // A number is on when it is not zero; other text is on only as "true" in any case. So
            // "2" is on and "yes" is off.
            bool on = ParseInt32(value) ? *ParseInt32(value) != 0 : LowerAscii(value) == "true";
            return ini.WriteBool(section, key, on);
        }
        case SettingKind::Protected:
            return ini.WriteProtected(section, key, value);
    }
    return false;
}

std::string ReadSetting(const SettingKey& key) {
    return ReadFrom(SettingsFile(), key);
}

int ReadIntSetting(const SettingKey& key) {
    return IntFrom(key, ReadSetting(key));
}

bool ReadBoolSetting(const SettingKey& key) {
    return IntFrom(key, ReadSetting(key)) != 0;
}

bool WriteIntSetting(const SettingKey& key, int value) {
    return WriteSetting(key, std::to_string(value));
}

bool WriteBoolSetting(const SettingKey& key, bool value) {
    return WriteSetting(key, value ? "1" : "0");
}

bool WriteSettingsAtExit(const ExitValues& values) {
    IniFile ini = SettingsFile();
    const AppSettings& s = Settings();
    // The chooser index is copied into memory too, so Settings() agrees with what is written
    // below.
    Settings().songIndex = values.songIndex;
    bool ok = true;
    auto write = [&](const SettingKey& k, const std::string& text) {
        // The write stands left of && so that an earlier failure cannot short-circuit it away.
        ok = ini.WriteString(k.section, k.key, text) && ok;
    };
    // The same key as bPush: names match without regard to case.
    ok = ini.WriteBool(setting::kPush.section, "bPUSH", Account().pushOn) && ok;
    auto field = [&](const SettingKey& k, const std::string& text) {
        // An emptied field keeps what was stored before.
        if (!text.empty()) write(k, text);
    };
    field(setting::kBuyPrice, values.buyPrice);
    field(setting::kCount, values.count);
    field(setting::kBuyFeeRate, values.buyFeeRate);
    field(setting::kBuyFeeBase, values.buyFeeBase);
    field(setting::kSellFeeBase, values.sellFeeRate);
    field(setting::kTaxRate, values.taxRate);
    write(setting::kAgentIndex, std::to_string(values.agentIndex));
    write(setting::kSongIndex, std::to_string(values.songIndex));
    write(setting::kSound, s.soundOn ? "1" : "0");
    write(setting::kAutoPlay, s.autoPlay ? "1" : "0");
    // Written even when empty, unlike the calculator fields, so a cleared list stays cleared.
    write(setting::kSongList, s.songList);
    return ok;
}

}  // namespace tolvan
