// The directory fetch and the current price over real HTTP to the stand-in service.
#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "base/install.h"
#include "base/text.h"
#include "directory/code_directory.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

class DirectoryHttp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<test::SandboxServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server_->Reset());
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = server_->BaseUrl();
        config.quoteHost = server_->BaseUrl();
        config.httpTimeout = 5;
        SetInstall(config);
    }
    void TearDown() override { SetInstall(DefaultInstallConfig()); }

    static std::unique_ptr<test::SandboxServer> server_;
    test::TempHome home_;
};

std::unique_ptr<test::SandboxServer> DirectoryHttp::server_;

TEST_F(DirectoryHttp, WithoutCodeFileTheServiceListIsFetchedAndNotKept) {
    auto lines = LoadCodeLines();
    ASSERT_GE(lines.size(), 60u);
    // Counted before the further loads below, so the number belongs to this one call.
    EXPECT_EQ(server_->Requests("/program/stock/code.dat").size(), 1u);
    EXPECT_FALSE(FileExists(CodeFilePath()));

    auto entries = LoadCodeDirectory();
    bool samsung = false;
    for (const auto& e : entries)
        if (e.Code == "005930") samsung = e.IsKospi && ToUtf8(e.Name) == "삼성전자";
    EXPECT_TRUE(samsung);
    // The market number comes from the digit after the equals sign of a code line; -1 means the
    // code is not listed.
    EXPECT_EQ(MarketOfCode("005930"), 0);
    EXPECT_EQ(MarketOfCode("000000"), -1);
}

TEST_F(DirectoryHttp, WithCodeFileNoRequestIsMade) {
    ASSERT_TRUE(WriteLines(CodeFilePath(), {"123456=1|Local only"}));
    auto lines = LoadCodeLines();
    EXPECT_EQ(lines, std::vector<std::string>{"123456=1|Local only"});
    EXPECT_EQ(MarketOfCode("123456"), 1);
    // 005930 is on the service's list, so -1 shows that a local file replaces that list and is not
    // merged with it.
    EXPECT_EQ(MarketOfCode("005930"), -1);
    EXPECT_TRUE(server_->Requests("/program/stock/code.dat").empty());
}

TEST_F(DirectoryHttp, FailedFetchGivesAnEmptyDirectory) {
    // The body is a well-formed code line on purpose: the status 500 alone has to make the load
    // fail.
    ASSERT_TRUE(server_->Set("/program/stock/code.dat", 500, "005930=0|x\r\n"));
    EXPECT_TRUE(LoadCodeLines().empty());
    EXPECT_EQ(MarketOfCode("005930"), -1);
    // The checked forms tell a failure from a directory that lists nothing.
    std::vector<std::string> lines = {"old"};
    // One element to start with, so the empty vector further down has to come from the calls
    // clearing it.
    std::vector<TCodeEntry> entries(1);
    EXPECT_FALSE(TryLoadCodeLines(lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(TryLoadCodeDirectory(entries));
    EXPECT_FALSE(TryMarketOfCode("005930").has_value());
    ASSERT_TRUE(server_->Set("/program/stock/code.dat", 200, ""));
    EXPECT_TRUE(TryLoadCodeDirectory(entries));
    EXPECT_TRUE(entries.empty());
    // An optional without a value would not compare equal to -1, so this also proves that the
    // lookup itself succeeded.
    EXPECT_EQ(TryMarketOfCode("005930"), -1);

    InstallConfig config = Install();
    config.serviceHost = "http://127.0.0.1:1";  // nothing listens there
    SetInstall(config);
    EXPECT_TRUE(LoadCodeDirectory().empty());
}

TEST_F(DirectoryHttp, CurrentPriceFromTheQuotePage) {
    // The two prices differ, so returning the second one by mistake would be noticed.
    ASSERT_TRUE(server_->SetQuote("005930", 71500, 70000));
    EXPECT_EQ(ReadCurrentPrice("005930"), 71500);
    ASSERT_TRUE(server_->SetQuote("035420", 1234000, 1200000));
    EXPECT_EQ(ReadCurrentPrice("035420"), 1234000);

    auto requests = server_->Requests("/item/main.nhn");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/item/main.nhn?code=005930");
    EXPECT_EQ(requests[0].userAgent, "vesqo");
}

TEST_F(DirectoryHttp, CurrentPriceFailures) {
    EXPECT_EQ(ReadCurrentPrice("999999"), -1);  // the portal's page for an unknown code

    ASSERT_TRUE(server_->Set("/item/main.nhn", 503, "busy"));
    EXPECT_EQ(ReadCurrentPrice("005930"), -1);
    // A successful status with nothing to read in the page gives the same -1 as a failed request.
    ASSERT_TRUE(server_->Set("/item/main.nhn", 200, ""));
    EXPECT_EQ(ReadCurrentPrice("005930"), -1);

    InstallConfig config = Install();
    config.quoteHost = "http://127.0.0.1:1";
    SetInstall(config);
    EXPECT_EQ(ReadCurrentPrice("005930"), -1);
}

TEST_F(DirectoryHttp, CodeCannotChangeTheRequest) {
    // The characters &, = and # have to arrive as %26, %3d and %23, so the whole text stays one
    // value. Unescaped, & would begin a second parameter and # would cut off the rest.
    ReadCurrentPrice("005930&code=000660#x");
    auto requests = server_->Requests("/item/main.nhn");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/item/main.nhn?code=005930%26code%3d000660%23x");
}

}  // namespace
}  // namespace tolvan
