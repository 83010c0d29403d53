#include "install.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

#include "inifile.h"
#include "text.h"

namespace tolvan {

namespace {

constexpr const char* kSection = "Install";

std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        std::string part = Trim(std::string_view(text).substr(
            start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!part.empty()) parts.push_back(part);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Paths are appended to hosts, so a trailing '/' would double it.
std::string HostOnly(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

// Digits with an optional sign, up to 64 bits (32 bits would cap it at 2 GB).
std::optional<int64_t> ParseByteCount(const std::string& text) {
    std::string t = Trim(text);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// Each configuration set is published whole and never freed: a worker that took the
// reference before a later SetInstall goes on reading the settings its request began with.
// Every set stays reachable from here (never destroyed either), so leak checkers see it.
const InstallConfig* Publish(const InstallConfig& config) {
    static std::mutex mutex;
    static auto* published = new std::vector<std::unique_ptr<const InstallConfig>>;
    std::lock_guard lock(mutex);
    published->push_back(std::make_unique<const InstallConfig>(config));
    return published->back().get();
}

std::atomic<const InstallConfig*>& Current() {
    static std::atomic<const InstallConfig*> config{Publish(DefaultInstallConfig())};
    return config;
}

void ReadCompanion(const IniFile& ini, const std::string& prefix, CompanionProgram& program) {
    program.caption = ini.ReadString(kSection, prefix + "Caption", program.caption);
    std::string entries = ini.ReadString(kSection, prefix + "DesktopEntries");
    if (!entries.empty()) program.desktopEntries = SplitBars(entries);
    program.downloadPage = ini.ReadString(kSection, prefix + "DownloadPage", program.downloadPage);
    program.notice = ini.ReadString(kSection, prefix + "Notice", program.notice);
}

}  // namespace

InstallConfig DefaultInstallConfig() {
    InstallConfig c;
    c.serviceHost = kDefaultServiceHost;
    c.quoteHost = "https://finance.naver.com";
    c.disclosureHost = "https://dart.fss.or.kr";
    c.homePage = kDefaultServiceHost;
    c.mediaPlayerPage = "https://www.videolan.org/vlc/";
    c.chromePage = "https://www.google.com/chrome/";
    c.messagingWebHost = kDefaultServiceHost;
    c.exchangeHost = "https://kind.krx.co.kr";
    c.videoHost = "https://www.youtube.com";
    c.converterPages = {"https://ytmp3.cc", "https://en.savefrom.net"};
    c.boardHosts = {"https://www.paxnet.co.kr", "https://finance.naver.com",
                    "https://finance.daum.net"};
    c.cipherPassphrase = "vesqo";
    c.pageUserAgent = "vesqo";
    c.feeFirmHosts = {"https://www.samsungpop.com", "https://www.kiwoom.com"};
    c.bank.caption = K(u8"Tolvan 가계부");
    c.bank.desktopEntries = {"tolvan-bank.desktop", "tolvan-household.desktop"};
    c.bank.notice = K(u8"은행/카드 관리 프로그램을 설치하시면 사용할 수 있습니다.");
    c.address.caption = K(u8"Tolvan 주소록");
    c.address.desktopEntries = {"tolvan-address.desktop"};
    c.address.notice = K(u8"주소록 프로그램을 설치하시면 사용할 수 있습니다.");
    c.bank.downloadPage = c.serviceHost + "/download/bank.html";
    c.address.downloadPage = c.serviceHost + "/download/address.html";
    c.httpConnectTimeout = 10;
    c.httpTimeout = 30;
    c.httpMaxBytes = 33554432;
    return c;
}

InstallConfig LoadInstallConfig(const std::string& programFolder) {
    InstallConfig c = DefaultInstallConfig();
    IniFile ini(programFolder + "install.ini");
    ini.Hold();
    auto host = [&](const char* key, std::string& value) {
        value = HostOnly(ini.ReadString(kSection, key, value));
    };
    auto text = [&](const char* key, std::string& value) {
        value = ini.ReadString(kSection, key, value);
    };
    // These lists are read by position (MP3 page before MP4, the board sites in their
    // fixed order): an empty or missing part keeps the default of its place.
    auto list = [&](const char* key, std::vector<std::string>& value, bool hosts) {
        std::string joined = ini.ReadString(kSection, key);
        std::size_t start = 0;
        for (std::size_t i = 0; i < value.size() && start <= joined.size(); ++i) {
            std::size_t bar = std::min(joined.find('|', start), joined.size());
            std::string part = Trim(std::string_view(joined).substr(start, bar - start));
            if (!part.empty()) value[i] = hosts ? HostOnly(part) : part;
            start = bar + 1;
        }
    };
    host("serviceHost", c.serviceHost);
    host("quoteHost", c.quoteHost);
    host("disclosureHost", c.disclosureHost);
    text("homePage", c.homePage);
    text("mediaPlayerPage", c.mediaPlayerPage);
    text("chromePage", c.chromePage);
    host("messagingWebHost", c.messagingWebHost);
    host("exchangeHost", c.exchangeHost);
    host("videoHost", c.videoHost);
    list("converterPages", c.converterPages, false);
    list("boardHosts", c.boardHosts, true);
    text("cipherPassphrase", c.cipherPassphrase);
    text("pageUserAgent", c.pageUserAgent);
    list("feeFirmHosts", c.feeFirmHosts, true);
    // The download pages live on the service host unless install.ini names others.
    c.bank.downloadPage = c.serviceHost + "/download/bank.html";
    c.address.downloadPage = c.serviceHost + "/download/address.html";
    ReadCompanion(ini, "bank", c.bank);
    ReadCompanion(ini, "address", c.address);
    // Zero means no limit to libcurl; a negative value is a typo.
    int connect = ini.ReadInteger(kSection, "httpConnectTimeout", -1);
    if (connect >= 0) c.httpConnectTimeout = connect;
    int total = ini.ReadInteger(kSection, "httpTimeout", -1);
    if (total >= 0) c.httpTimeout = total;
    // A reply is never unlimited: 0, a negative value or no number takes the default.
    if (auto cap = ParseByteCount(ini.ReadString(kSection, "httpMaxBytes")); cap && *cap > 0)
        c.httpMaxBytes = *cap;
    return c;
}

const InstallConfig& Install() {
    return *Current().load(std::memory_order_acquire);
}

void SetInstall(const InstallConfig& config) {
    Current().store(Publish(config), std::memory_order_release);
}

}  // namespace tolvan
