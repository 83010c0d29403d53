// PostForm, FetchLines and ServerNow against the local stand-in service over real HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/http.h"
#include "base/install.h"
#include "base/text.h"
#include "endless_server.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::ClosedPortUrl;
using test::SandboxServer;

// One server is shared by the whole suite. SetUp resets it and points the process-wide
// configuration and clock at test values, and TearDown puts the configuration back, so a test may
// call SetInstall freely.
class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<SandboxServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server->Reset());
        saved = Install();
        InstallConfig c = saved;
        // ServerNow takes no URL, so the configured host is what leads it to the local server.
        c.serviceHost = server->BaseUrl();
        // One-second limits keep the timeout cases short. Tests that need more time raise them.
        c.httpConnectTimeout = 1;
        c.httpTimeout = 1;
        SetInstall(c);
        SetAppClock(&local);
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the pointer to it must be dropped before the
        // fixture is destroyed.
        SetAppClock(nullptr);
        SetInstall(saved);
    }

    static std::unique_ptr<SandboxServer> server;
    InstallConfig saved;
    // Stands for the local clock so that a fallback is told apart from the server's time.
    SettableClock local{EncodeDateTime({2001, 2, 3, 4, 5, 6, 0})};
};

// A static data member that is not inline needs this one definition outside the class.
std::unique_ptr<SandboxServer> HttpTest::server;

TEST_F(HttpTest, PostFormSendsTheFormBody) {
    ASSERT_TRUE(server->Set("/t/form", 200, "ok"));
    EXPECT_EQ(PostForm(server->Url("/t/form"), {"id", "x y"}, true), "ok");
    EXPECT_EQ(PostForm(server->Url("/t/form"), {"id", "x y", "msg", K(u8"가")}, false), "ok");
    auto requests = server->Requests("/t/form");
    // Stops here if a request is lost, since the lines below index both entries.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "id=x%2520y");
    EXPECT_EQ(requests[0].userAgent, "a");
    // Finding the text at position 0 makes this a prefix check, so parameters after the media type
    // are allowed.
    EXPECT_EQ(requests[0].contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(requests[1].body, "id=x+y&msg=%EA%B0%80");
}

TEST_F(HttpTest, PostFormTrimsTheReply) {
    // White space at the ends goes first, then at most one leading ? and one trailing |. So "
    // \r\n?ok|\r\n" becomes "?ok|" and then "ok", while "a||" keeps one bar.
    struct Case {
        std::string body;
        std::string expected;
    } cases[] = {
        {"?0|", "0"},
        {"??1", "?1"},
        {" \r\n?ok|\r\n", "ok"},
        {"a||", "a|"},
        {"|", ""},
        {"?", ""},
        {"", ""},
        {reinterpret_cast<const char*>(u8"?전송 완료|"), K(u8"전송 완료")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(server->Set("/t/reply", 200, c.body));
        EXPECT_EQ(PostForm(server->Url("/t/reply"), {}, true), c.expected) << c.body;
    }
}

// PostForm reports failure as an empty string, which is also what a reply of "?" gives, so a
// caller cannot tell the two apart.
TEST_F(HttpTest, PostFormFailuresGiveEmpty) {
    ASSERT_TRUE(server->Set("/t/error", 500, "?failed|"));
    // The body of an error reply must not leak through: trimmed, it would read "failed".
    EXPECT_EQ(PostForm(server->Url("/t/error"), {"a", "1"}, true), "");
    ASSERT_TRUE(server->Set("/t/missing", 404, "nope"));
    EXPECT_EQ(PostForm(server->Url("/t/missing"), {"a", "1"}, true), "");
    EXPECT_EQ(PostForm(ClosedPortUrl() + "/message/sendmsg.php", {"a", "1"}, true), "");
    // Slower than the 1 s limit: cut off instead of hanging.
    ASSERT_TRUE(server->Set("/t/slow", 200, "late", 2500));
    EXPECT_EQ(PostForm(server->Url("/t/slow"), {"a", "1"}, true), "");
}

TEST_F(HttpTest, ServerNow) {
    // Rows that expect 2001 are fallbacks to the fixture's clock: replies of the wrong length, an
    // empty one, and 31 February.
    struct Case {
        std::string reply;
        DateParts expected;
    } cases[] = {
        {"20240305 14:07:00", {2024, 3, 5, 14, 7, 0, 0}},
        {"20240305 14:00:00", {2024, 3, 5, 14, 0, 0, 0}},
        {"20240305 14:07:0", {2001, 2, 3, 4, 5, 6, 0}},    // 16 characters
        {"20240305 14:07:000", {2001, 2, 3, 4, 5, 6, 0}},  // 18 characters
        {"", {2001, 2, 3, 4, 5, 6, 0}},
        {"20240231 14:07:00", {2001, 2, 3, 4, 5, 6, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(server->Set("/program/whattime.php", 200, c.reply));
        EXPECT_DOUBLE_EQ(ServerNow(), EncodeDateTime(c.expected)) << "'" << c.reply << "'";
    }
    auto requests = server->Requests("/program/whattime.php");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].userAgent, "a");

    // The stand-in's own clock answer is understood.
    ASSERT_TRUE(server->Reset());
    double now = ServerNow();
    // Differing from the fixture's clock proves that the answer came from the server and not from
    // the fallback.
    EXPECT_NE(now, local.Now());
    // Serials count days, so 1.0 / 24 / 60 allows one minute of difference.
    EXPECT_NEAR(now, LocalClock().Now(), 1.0 / 24 / 60);

    InstallConfig c = Install();
    c.serviceHost = ClosedPortUrl();
    SetInstall(c);
    EXPECT_DOUBLE_EQ(ServerNow(), local.Now());
}

TEST_F(HttpTest, FetchLines) {
    // Mixes CR LF, a bare LF and a last line with no ending. The Korean bytes must come through
    // unconverted.
    std::string cp949 = K(u8"삼성전자") + "|005930\r\n" + K(u8"카카오") + "|035720\nlast";
    ASSERT_TRUE(server->Set("/program/stock/code.dat", 200, cp949, 0, "text/plain"));
    std::vector<std::string> lines;
    EXPECT_TRUE(FetchLines(server->Url("/program/stock/code.dat"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{K(u8"삼성전자") + "|005930",
                                               K(u8"카카오") + "|035720", "last"}));
    auto requests = server->Requests("/program/stock/code.dat");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].userAgent, "vesqo");

    // A failed fetch must leave the caller's lines alone, even when the 404 reply has a body that
    // would split into x and y.
    const std::vector<std::string> kept = {"kept"};
    ASSERT_TRUE(server->Set("/t/gone", 404, "x\ny"));
    ASSERT_TRUE(server->Set("/t/slow", 200, "x\ny", 2500));
    for (const std::string& url :
         {server->Url("/t/gone"), server->Url("/t/slow"), ClosedPortUrl() + "/x"}) {
        lines = kept;
        EXPECT_FALSE(FetchLines(url, lines)) << url;
        EXPECT_EQ(lines, kept) << url;
    }
}

TEST_F(HttpTest, RepliesPastTheCapFail) {
    InstallConfig c = Install();
    c.httpMaxBytes = 1000;
    // Raised so that the size cap, not the one-second limit, is what ends these requests.
    c.httpTimeout = 20;
    SetInstall(c);
    // A declared length: exactly at the cap passes, one byte more is refused.
    ASSERT_TRUE(server->Set("/t/at-cap", 200, std::string(1000, 'a')));
    ASSERT_TRUE(server->Set("/t/past-cap", 200, std::string(1001, 'a')));
    EXPECT_TRUE(HttpGet(server->Url("/t/at-cap")).ok);
    HttpResult past = HttpGet(server->Url("/t/past-cap"));
    EXPECT_FALSE(past.ok);
    // What arrived before the refusal is not handed out as a partial body.
    EXPECT_EQ(past.body, "");
    EXPECT_NE(past.error.find("larger than 1000 bytes"), std::string::npos) << past.error;
    EXPECT_EQ(PostForm(server->Url("/t/past-cap"), {}, false), "");
    std::vector<std::string> lines = {"kept"};
    EXPECT_FALSE(FetchLines(server->Url("/t/past-cap"), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});

    // No declared length: the buffer grows up to the cap and holds a reply of exactly the
    // cap whole; one byte more is refused.
    c.httpMaxBytes = 1 << 20;
    SetInstall(c);
    {
        std::string digits;
        while (digits.size() < 1000) digits += "0123456789";
        test::EndlessServer atCap(1 << 20, false, digits);
        HttpResult whole = HttpGet(atCap.Url());
        EXPECT_TRUE(whole.ok) << whole.error;
        ASSERT_EQ(whole.body.size(), std::size_t(1) << 20);
        // The cap is 1048576 bytes, so the last index is 1048575. The digits repeat every ten, so
        // that byte is 5 and the seven last ones are 9012345.
        EXPECT_EQ(whole.body.substr(whole.body.size() - 7), "9012345");  // nothing lost at the end
        test::EndlessServer pastCap((1 << 20) + 1, false, digits);
        EXPECT_FALSE(HttpGet(pastCap.Url()).ok);
    }
    // Stopped while it streams, long before the server is done.
    const std::size_t endless = std::size_t(2) << 30;
    test::EndlessServer big(endless, false);
    HttpResult r = HttpGet(big.Url());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, "");
    EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
    // The server may run ahead of the reader through socket buffers, so the bound is loose: less
    // than 1 GiB of the 2 GiB sent shows that the client hung up early.
    EXPECT_LT(big.Sent(), endless / 2);
}

// Worker threads make requests at once: each gets its own answer.
TEST_F(HttpTest, RequestsFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 8;
    // The stand-in answers from a small pool of its own: a queued request may wait.
    InstallConfig c = Install();
    c.httpConnectTimeout = c.httpTimeout = 20;
    SetInstall(c);
    // Each path has its own number and length, so an answer delivered to the wrong thread shows
    // up.
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(server->Set("/t/thread" + std::to_string(t), 200,
                                "line " + std::to_string(t) + "\n" + std::string(t * 1000, 'x')));
    // Workers only count mismatches, and the total is checked once they have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                std::vector<std::string> lines;
                if (!FetchLines(server->Url("/t/thread" + std::to_string(t)), lines) ||
                    lines.size() != (t ? 2u : 1u) || lines[0] != "line " + std::to_string(t))
                    ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tolvan
