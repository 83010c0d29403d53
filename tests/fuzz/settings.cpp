// The settings file (mervok.ini) and install.ini: every declared key read, a write read
// back, and the other keys left as they were.
#include <string>
#include <vector>

#include "base/inifile.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "fuzz_check.h"

using namespace tolvan;

namespace {

// Uses one input as install.ini and then as mervok.ini, loads both, and writes one setting to
// check that it alone changes. The text after the last newline is the value written. This default
// stands for an absent key, so that a missing value can be told from a stored one.
constexpr std::string_view kMissing = "\x01missing";

// Gives what a written value should read back as: line breaks dropped, ends trimmed, and a blank
// result counted as missing. " a\r b " becomes "a b".
std::string Expected(std::string_view value) {
    std::string one;
    for (char c : value)
        if (c != '\r' && c != '\n') one += c;
    std::string t = Trim(one);
    return t.empty() ? std::string(kMissing) : t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process; later inputs overwrite the files in the same folder.
    static const std::string folder = [] {
        SetProgramFolder(fuzz::ScratchFolder(), {}, FolderSetup::ReadOnly);
        return fuzz::ScratchFolder();
    }();
    std::string_view bytes = fuzz::Bytes(data, size);
    // The last line of the input is the value written; the file is all of it.
    std::string value;
    if (auto nl = bytes.find_last_of('\n'); nl != std::string_view::npos)
        value = std::string(bytes.substr(nl + 1));

    fuzz::WriteScratchFile(folder + "install.ini", bytes);
    InstallConfig install = LoadInstallConfig(folder);
    FUZZ_CHECK(install.httpMaxBytes > 0);
    FUZZ_CHECK(install.httpTimeout >= 0 && install.httpConnectTimeout >= 0);
    FUZZ_CHECK(install.converterPages.size() == DefaultInstallConfig().converterPages.size());
    FUZZ_CHECK(install.boardHosts.size() == DefaultInstallConfig().boardHosts.size());

    const std::string path = folder + "mervok.ini";
    fuzz::WriteScratchFile(path, bytes);
    LoadSettings();
    for (const SettingKey& key : SettingKeys()) {
        (void)ReadSetting(key);
        if (key.kind == SettingKind::Integer || key.kind == SettingKind::Boolean)
            (void)ReadIntSetting(key);
    }

    IniFile ini(path);
    auto keys = SettingKeys();
    std::vector<std::string> before;
    // Must be read before the write, as the values the other keys have to keep.
    for (const SettingKey& k : keys) before.push_back(ini.ReadString(k.section, k.key, kMissing));
    // The first byte picks the key: 65 with 10 keys gives index 5. Empty input has no first byte
    // and takes key 0.
    const SettingKey& target = keys[size ? data[0] % keys.size() : 0];
    if (!ini.WriteString(target.section, target.key, value)) return 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string now = ini.ReadString(keys[i].section, keys[i].key, kMissing);
        if (&keys[i] == &target)
            FUZZ_CHECK(now == Expected(value));
        else
            FUZZ_CHECK(now == before[i]);
    }
    return 0;
}
