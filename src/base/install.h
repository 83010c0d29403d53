// Installation settings: install.ini in the program folder, section "Install".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvan {

struct CompanionProgram {
    std::string caption;                      // button caption, e.g. "은행/카드"
    std::vector<std::string> desktopEntries;  // .desktop names tried in turn
    std::string downloadPage;                 // opened when none is installed
    std::string notice;                       // the recommendation shown then (CP949)
};

struct InstallConfig {
    std::string serviceHost;  // scheme://host[:port], no trailing '/'
    std::string quoteHost;
    std::string disclosureHost;
    std::string homePage;
    std::string mediaPlayerPage;
    std::string chromePage;
    std::string messagingWebHost;
    std::string exchangeHost;
    std::string videoHost;
    std::vector<std::string> converterPages;  // MP3, MP4
    std::vector<std::string> boardHosts;      // 팍스넷, 네이버, 다음
    std::string cipherPassphrase = "vesqo";
    std::string pageUserAgent = "vesqo";
    std::vector<std::string> feeFirmHosts;  // the two recognised broker hosts
    CompanionProgram bank;
    CompanionProgram address;
    long httpConnectTimeout = 10;     // seconds
    long httpTimeout = 30;            // seconds
    int64_t httpMaxBytes = 33554432;  // a larger reply is a failed request
};

// The built-in defaults alone.
InstallConfig DefaultInstallConfig();

// Defaults, then every key present in "<folder>install.ini" (folder ends with '/').
InstallConfig LoadInstallConfig(const std::string& programFolder);

// The process-wide configuration; defaults until SetInstall is called. A reference taken
// stays valid and unchanged after a later SetInstall (workers may still be reading it).
const InstallConfig& Install();
void SetInstall(const InstallConfig& config);

// Default address of the local stand-in service.
inline constexpr const char* kDefaultServiceHost = "http://127.0.0.1:8949";

}  // namespace tolvan
