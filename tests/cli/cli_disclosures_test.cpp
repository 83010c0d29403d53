// disclosures of tolvan-cli: one poll of both stand-in lists in headless web pages.
#include <gtest/gtest.h>

#include "base/cipher.h"
#include "base/files.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

void UseHosts(const TempFolder& home, const std::string& service, const std::string& disclosure) {
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + service,
                                                  "disclosureHost=" + disclosure}));
}

bool SetRows(test::SandboxServer& server, const char* list, int perPage, const std::string& rows) {
    return test::SandboxServer::Post(server.Url(std::string("/_control/disclosures?list=") + list +
                                                "&per_page=" + std::to_string(perPage)),
                                     rows, "text/plain")
               .status == 200;
}

void WatchStocks(const TempFolder& home, std::vector<std::string> lines) {
    for (auto& line : lines) line = Protect(FromUtf8(line));
    ASSERT_TRUE(WriteLines(home / "stock.dat", lines));
}

// List 1 in one page, list 2 in two pages through search(2); then the announcements of
// list 1 and list 2, each company once.
TEST(CliDisclosures, RowsOfBothListsThenAlerts) {
    test::SandboxServer server;
    ASSERT_TRUE(SetRows(server, "Y", 10,
                        "16:00|삼성전자|첫째|today\n"
                        "15:00|삼성전자|둘째|today\n"
                        "14:00|삼성전자우|우선주|2026.01.05\n"));
    ASSERT_TRUE(SetRows(server, "K", 1,
                        "13:00|카카오|코스닥|2026.01.05\n"
                        "12:00|삼성전자|다시|today\n"));
    TempFolder home;
    UseHosts(home, test::ClosedPortUrl(), server.BaseUrl());
    WatchStocks(home, {"035720=카카오", "005930=삼성전자"});
    auto r = RunCli(home.Path(), {"disclosures"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "1|16:00|삼성전자|첫째\n"
              "1|15:00|삼성전자|둘째\n"
              "1|14:00 2026.01.05|삼성전자우|우선주\n"
              "2|13:00 2026.01.05|카카오|코스닥\n"
              "2|12:00|삼성전자|다시\n"
              "Alert=삼성전자|첫째|16:00\n"
              "Alert=카카오|코스닥|13:00 2026.01.05\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(server.Requests("/dsac001/mainK.do").size(), 2u);
}

// A heading-only list ends silently; a list whose page cannot be loaded is said, with
// exit 1, while the other list's rows are still printed.
TEST(CliDisclosures, EmptyAndFailedLists) {
    test::SandboxServer server;
    ASSERT_TRUE(SetRows(server, "Y", 10, ""));
    ASSERT_TRUE(SetRows(server, "K", 10, "10:00|카카오|보고서|today\n"));
    TempFolder home;
    UseHosts(home, test::ClosedPortUrl(), server.BaseUrl());
    WatchStocks(home, {"035720=카카오"});
    auto r = RunCli(home.Path(), {"disclosures"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2|10:00|카카오|보고서\nAlert=카카오|보고서|10:00\n");

    UseHosts(home, test::ClosedPortUrl(), test::ClosedPortUrl());
    r = RunCli(home.Path(), {"disclosures"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("/dsac001/mainY.do"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/dsac001/mainK.do"), std::string::npos) << r.err;

    EXPECT_EQ(RunCli(home.Path(), {"disclosures", "extra"}).exitCode, 2);
}

}  // namespace
}  // namespace tolvan
