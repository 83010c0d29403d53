// settings: every key of mervok.ini with its value or default.
#include <ostream>

#include "base/inifile.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

struct Key {
    const char* section;
    const char* name;
    SettingKind kind;
    const char* def;  // for the calculator fields, the field's initial text
};

const Key kKeys[] = {
    {"Login", "bPush", SettingKind::Boolean, "1"},
    {"Login", "PushId", SettingKind::Protected, ""},
    {"Login", "PushPasswd", SettingKind::Protected, ""},
    {"Login", "CellPhone", SettingKind::Protected, ""},
    {"Environment", "RefreshPeriod", SettingKind::Integer, "1"},
    {"Environment", "bSound", SettingKind::Boolean, "1"},
    {"Environment", "AutoPlay", SettingKind::Boolean, "1"},
    {"Environment", "SongIndex", SettingKind::Integer, "0"},
    {"Environment", "SongList", SettingKind::Text, ""},
    {"Environment", "BuyPrice", SettingKind::Text, ""},
    {"Environment", "Count", SettingKind::Text, ""},
    {"Environment", "BuyFeeRate", SettingKind::Text, "0.015"},
    {"Environment", "BuyFeeBase", SettingKind::Text, "0"},
    {"Environment", "SellFeeBase", SettingKind::Text, "0.015"},
    {"Environment", "TaxRate", SettingKind::Text, "0.3"},
    {"Environment", "AgentIndex", SettingKind::Integer, "12"},
    {"Environment", "MoveIndex", SettingKind::Integer, "-1"},
    {"Environment", "SimpleW", SettingKind::Integer, "328"},
    {"Environment", "SimpleH", SettingKind::Integer, "174"},
    {"Environment", "SimplePos", SettingKind::Text, "-1|-1"},
    {"Environment", "SimpleGrade", SettingKind::Integer, "245"},
};

int RunSettings(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "settings");
    Settings().settingsPath = ProgramFolder() + "mervok.ini";
    for (const Key& k : kKeys) {
        std::string value = ReadSetting(k.section, k.name, k.kind, k.def);
        // The password is never shown, only whether one is stored.
        if (std::string_view(k.name) == "PushPasswd" && !value.empty()) value = "********";
        ctx.out << k.section << "." << k.name << "=" << ToUtf8(value) << "\n";
    }
    return 0;
}

const Registrar settingsCommand{{"settings", "settings",
                                 "every key of mervok.ini as Section.Key=value, defaults applied",
                                 RunSettings}};

}  // namespace

}  // namespace tolvan::cli
