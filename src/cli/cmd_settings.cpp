// settings: every key of mervok.ini with its value or default.
#include <ostream>

#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

int RunSettings(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "settings");
    Settings().settingsPath = ProgramFolder() + "mervok.ini";
    // Defaults in place of a file that is there but does not read would look like success.
    if (!SettingsFile().Readable()) {
        ctx.err << "tolvan-cli: cannot read mervok.ini\n";
        return 1;
    }
    for (const SettingKey& k : SettingKeys()) {
        std::string value = ReadSetting(k);
        // The password is never shown, only whether one is stored.
        if (k.key == setting::kPushPasswd.key && !value.empty()) value = "********";
        ctx.out << k.section << "." << k.key << "=" << OutField(value) << "\n";
    }
    return 0;
}

const Registrar settingsCommand{{"settings", "settings",
                                 "every key of mervok.ini as Section.Key=value, defaults applied",
                                 RunSettings, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
