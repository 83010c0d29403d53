// The stand-in service, checked over real HTTP as the program and the tests will use it.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sandbox_server.h"

using tolvan::test::HttpReply;
using tolvan::test::SandboxServer;
using tolvan::test::UrlEncode;

namespace {

// Converts a whole text between encodings, or returns nothing when iconv can't open the pair or
// meets bytes it can't convert, so a returned value also proves the input was valid.
std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Room enough in both directions: a two-byte code page 949 character becomes at most three
    // bytes of UTF-8, and the other way the text doesn't grow.
    std::string out(in.size() * 3 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the result is looked at, so a failed conversion doesn't leak the descriptor.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return std::nullopt;
    // iconv counts dstLeft down as it writes. For "나", 3 bytes in UTF-8, the buffer is 17 bytes, 2
    // are written and 15 remain, so the text is cut to 2.
    out.resize(out.size() - dstLeft);
    return out;
}

std::string Cp949(const std::string& utf8) {
    // value() throws when the text has no form in code page 949, which fails the test at once.
    return Convert("CP949", "UTF-8", utf8).value();
}

// Empty parts are kept, so text that ends with the separator yields a last empty string:
// "a\r\nb\r\n" gives a, b and "". The separator must not be empty, or the loop would never move
// on.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size()) {
        out.push_back(s.substr(start, at - start));
    }
    out.push_back(s.substr(start));
    return out;
}

// The company search's tab of a name in code page 949: 0-13 by the Hangul caption it
// sorts below, 14 for a name that starts with a single-byte character.
int TabOfName(const std::string& name) {
    if (name.empty() || static_cast<unsigned char>(name[0]) < 0x80) return 14;
    static const char* captions[] = {"나", "다", "라", "마", "바", "사", "아",
                                     "자", "차", "카", "타", "파", "하"};
    // The captions ascend and the first one greater than the name decides. 삼성전자 sorts after 사 and
    // before 아, which is index 6, so its tab is 6. std::string compares bytes as unsigned, so
    // double-byte characters sort after ASCII.
    for (int i = 0; i < 13; ++i) {
        if (name < Cp949(captions[i])) return i;
    }
    // At or after the last caption, 하.
    return 13;
}

int Tick(int price) {
    // The bounds ascend and each is exclusive: 1,999 moves by 1 but 2,000 by 5, and 65,000 by 100.
    // From 500,000 on the step is 1,000.
    for (auto [below, tick] :
         {std::pair{2000, 1}, {5000, 5}, {20000, 10}, {50000, 50}, {200000, 100}, {500000, 500}}) {
        if (price < below) return tick;
    }
    return 1000;
}

// Drops the thousands separators, so "65,000" becomes 65000. Text that doesn't start with a number
// makes std::stoi throw.
int Number(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits += c;
    }
    return std::stoi(digits);
}

// The summary items of a quote page, in UTF-8, split into words.
struct QuoteItems {
    std::vector<std::vector<std::string>> items;

    // Returns a pointer into items, valid while items is unchanged, or null when no item starts
    // with that word.
    const std::vector<std::string>* Find(const std::string& first) const {
        for (const auto& words : items) {
            if (!words.empty() && words[0] == first) return &words;
        }
        return nullptr;
    }
    // Find's result isn't tested here, so the item must be present; the walk test asserts the full
    // list of names before it asks for values.
    int Value(const std::string& first) const { return Number(Find(first)->at(1)); }
};

QuoteItems ReadQuoteItems(const std::string& cp949Page) {
    std::string page = Convert("UTF-8", "CP949", cp949Page).value();
    size_t begin = page.find("<dl");
    size_t end = page.find("</dl>");
    QuoteItems q;
    // A page without a complete list gives no items.
    if (begin == std::string::npos || end == std::string::npos) return q;
    std::string block = page.substr(begin, end - begin);
    // Steps past each opening tag and cuts at the next closing one: "<dd>전일가 700</dd>" becomes the
    // words 전일가 and 700.
    for (size_t at = 0; (at = block.find("<dd>", at)) != std::string::npos;) {
        at += 4;
        size_t close = block.find("</dd>", at);
        q.items.push_back(Split(block.substr(at, close - at), " "));
    }
    return q;
}

// One server process serves the whole suite, and the reset before each test clears what the last
// one left: overrides, pinned quotes and recorded requests. A test that stops its server can't use
// this fixture.
class SandboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new SandboxServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->Reset()); }

    // A request that runs out of time comes back with status 0.
    static HttpReply Get(const std::string& path, long timeoutMs = 0) {
        return SandboxServer::Get(server_->Url(path), timeoutMs);
    }

    static SandboxServer* server_;
};

// A static member declared in the class without inline needs this one definition.
SandboxServer* SandboxTest::server_ = nullptr;

TEST_F(SandboxTest, ClockRepliesSeventeenCharactersOfLocalTime) {
    // The clock has to answer a form post and a plain GET alike.
    auto form = SandboxServer::Post(server_->Url("/program/whattime.php"), "",
                                    "application/x-www-form-urlencoded", 0, "a");
    auto plain = Get("/program/whattime.php");
    for (const HttpReply& reply : {form, plain}) {
        ASSERT_EQ(reply.status, 200);
        const std::string& t = reply.body;
        // An ASSERT, since the fixed positions below rely on it: eight date digits, a blank and
        // eight characters of time make 17.
        ASSERT_EQ(t.size(), 17u) << t;
        EXPECT_EQ(t[8], ' ');
        EXPECT_EQ(t[11], ':');
        EXPECT_EQ(t[14], ':');
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0.
        tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
        tm.tm_mon = std::stoi(t.substr(4, 2)) - 1;
        tm.tm_mday = std::stoi(t.substr(6, 2));
        tm.tm_hour = std::stoi(t.substr(9, 2));
        tm.tm_min = std::stoi(t.substr(12, 2));
        tm.tm_sec = std::stoi(t.substr(15, 2));
        // A negative value lets mktime work out whether daylight saving applies; 0 could shift the
        // result by an hour.
        tm.tm_isdst = -1;
        // Five seconds leave room for the two requests and a slow machine.
        EXPECT_LE(std::abs(std::difftime(std::mktime(&tm), std::time(nullptr))), 5.0) << t;
    }
}

TEST_F(SandboxTest, DirectoryIsCp949LinesOfBothMarketsUnderEveryTab) {
    auto reply = Get("/program/stock/code.dat");
    ASSERT_EQ(reply.status, 200);
    const std::string& body = reply.body;
    ASSERT_TRUE(Convert("UTF-8", "CP949", body).has_value());
    // The line breaks on both sides make this match a whole line, not a part of a longer one.
    EXPECT_NE(body.find("\r\n" + Cp949("005930=0|삼성전자") + "\r\n"), std::string::npos);

    auto lines = Split(body, "\r\n");
    // Split leaves an empty last part exactly when the text ends with the separator.
    ASSERT_EQ(lines.back(), "") << "every line ends with CR LF";
    lines.pop_back();
    EXPECT_GE(lines.size(), 60u);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));

    std::set<std::string> markers, codes;
    std::set<int> tabs;
    for (const auto& line : lines) {
        // Six digits, "=", the market marker, "|" and at least one byte of name make 10, so the
        // fixed offsets below stay inside the line.
        ASSERT_GE(line.size(), 10u) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.begin() + 6, ::isdigit)) << line;
        EXPECT_EQ(line.substr(6, 1), "=");
        EXPECT_EQ(line.substr(8, 1), "|");
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        codes.insert(line.substr(0, 6));
        markers.insert(line.substr(7, 1));
        tabs.insert(TabOfName(line.substr(9)));
    }
    EXPECT_EQ(codes.size(), lines.size()) << "codes are unique";
    EXPECT_EQ(markers, (std::set<std::string>{"0", "1"}));
    // TabOfName returns 0 to 14, so 15 distinct values mean that no tab is empty.
    EXPECT_EQ(tabs.size(), 15u);
}

TEST_F(SandboxTest, QuotePageWalksWithinLimitsOnValidSteps) {
    int lastPrice = 0;
    for (int round = 0; round < 3; ++round) {
        // Slightly over one second, so at least one step of the walk lies between two reads.
        if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        auto reply = Get("/item/main.nhn?code=005930");
        ASSERT_EQ(reply.status, 200);
        EXPECT_NE(reply.contentType.find("euc-kr"), std::string::npos);
        const std::string& page = reply.body;
        EXPECT_NE(page.find("<dl"), std::string::npos);
        EXPECT_NE(page.find(Cp949("현재가")), std::string::npos);
        EXPECT_NE(page.find("</dl>"), std::string::npos);
        EXPECT_EQ(page.find("현재가"), std::string::npos) << "not UTF-8";
        // Nothing before the list mentions the current price.
        EXPECT_LT(page.find("<dl"), page.find(Cp949("현재가")));

        QuoteItems q = ReadQuoteItems(page);
        std::vector<std::string> order;
        for (const auto& words : q.items) order.push_back(words.at(0));
        // Stops the test on a wrong list, which protects the lookups below from a missing item.
        ASSERT_EQ(order, (std::vector<std::string>{"종목명", "종목코드", "현재가", "전일가", "시가",
                                                   "고가", "상한가", "저가", "하한가", "거래량",
                                                   "거래대금"}));
        EXPECT_EQ(q.Find("종목명")->at(1), "삼성전자");
        EXPECT_EQ(*q.Find("종목코드"), (std::vector<std::string>{"종목코드", "005930", "코스피"}));

        int price = q.Value("현재가"), prev = q.Value("전일가");
        int upper = q.Value("상한가"), lower = q.Value("하한가");
        // The upper limit is 1.3 times the previous close, rounded down to a price step. For
        // 69,900 that is 90,870, so 90,800 passes: it isn't above, and it is less than one step of
        // 100 below.
        EXPECT_LE(upper, prev * 1.3);
        EXPECT_GT(upper, prev * 1.3 - Tick(upper));
        // The lower limit may not fall under 0.7 times the previous close, so rounding has to go
        // upwards.
        EXPECT_GE(lower, prev * 0.7);
        EXPECT_LE(lower, price);
        EXPECT_LE(price, upper);
        EXPECT_LE(q.Value("저가"), price);
        EXPECT_GE(q.Value("고가"), price);
        EXPECT_EQ(price % Tick(price), 0) << price;
        EXPECT_GT(q.Value("거래량"), 0);

        // 현재가 P 전일대비 상승 D 플러스 R 퍼센트, or 하락/마이너스, or 보합 0 R.
        const auto& now = *q.Find("현재가");
        ASSERT_EQ(now.back(), "퍼센트");
        char rate[32];
        // The rate is the size of the change against the previous close, with two decimals and no
        // sign: 35 on 700 gives 5.00.
        std::snprintf(rate, sizeof rate, "%.2f", std::abs(price - prev) * 100.0 / prev);
        // Counted from the end, because an unchanged price has no plus or minus word and its line
        // is one word shorter.
        EXPECT_EQ(now[now.size() - 2], rate);
        EXPECT_EQ(now[2], "전일대비");
        EXPECT_EQ(now[3], price > prev ? "상승" : price < prev ? "하락" : "보합");
        EXPECT_EQ(Number(now[4]), std::abs(price - prev));
        if (price != prev) {
            EXPECT_EQ(now[5], price > prev ? "플러스" : "마이너스");
        }

        if (round > 0) {
            EXPECT_NE(price, lastPrice) << "the walk moves once a second";
        }
        lastPrice = price;
    }
}

TEST_F(SandboxTest, PinnedQuotesAndUnknownCodes) {
    struct Case {
        int price, prev;
        std::string current;
    } cases[] = {
        {735, 700, "현재가 735 전일대비 상승 35 플러스 5.00 퍼센트"},
        {65000, 70000, "현재가 65,000 전일대비 하락 5,000 마이너스 7.14 퍼센트"},
        {1234, 1234, "현재가 1,234 전일대비 보합 0 0.00 퍼센트"},
    };
    for (const auto& c : cases) {
        // A pinned quote fixes both prices, so the whole item can be compared as text: a rise, a
        // fall and no change.
        ASSERT_TRUE(server_->SetQuote("000660", c.price, c.prev));
        auto page = Get("/item/main.nhn?code=000660").body;
        EXPECT_NE(page.find(Cp949("<dd>" + c.current + "</dd>")), std::string::npos) << c.current;
        EXPECT_EQ(ReadQuoteItems(page).Value("전일가"), c.prev);
    }
    // A price of 0 is refused.
    EXPECT_FALSE(server_->SetQuote("000660", 0, 700));

    // An unknown code, an empty one and one that decodes to a tag all get an ordinary page with
    // status 200 but no list. The tag must not come back unescaped.
    for (const char* code : {"999999", "", "%3Cb%3E"}) {
        auto reply = Get(std::string("/item/main.nhn?code=") + code);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.find("<dl"), std::string::npos) << code;
        EXPECT_EQ(reply.body.find("<b>"), std::string::npos) << code;
    }
}

TEST_F(SandboxTest, SetAnswersEveryLaterRequestUntilReset) {
    ASSERT_TRUE(server_->Set("/program/whattime.php", 503, "busy"));
    // Asked twice, since the override has to last and not be used up by the first request.
    for (int i = 0; i < 2; ++i) {
        auto reply = Get("/program/whattime.php");
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body, "busy");
    }
    ASSERT_TRUE(server_->Reset());
    // Seventeen characters again: the reset brought the normal clock back.
    EXPECT_EQ(Get("/program/whattime.php").body.size(), 17u);

    // A query in the path narrows the override to requests that carry it.
    ASSERT_TRUE(server_->Set("/item/main.nhn?code=005930", 200, "pinned"));
    EXPECT_EQ(Get("/item/main.nhn?code=005930").body, "pinned");
    // The other code still gets its normal quote page.
    EXPECT_NE(Get("/item/main.nhn?code=000660").body.find("<dl"), std::string::npos);

    // A UTF-8 body in the query is sent in code page 949 on request.
    auto set = Get("/_control/set?path=/program/holiday.dat&body=" + UrlEncode("설날|1") +
                   "&encoding=cp949");
    ASSERT_EQ(set.status, 200);
    auto holiday = Get("/program/holiday.dat");
    EXPECT_EQ(holiday.body, Cp949("설날|1"));
    EXPECT_NE(holiday.contentType.find("euc-kr"), std::string::npos);

    // Control addresses can't be overridden, so a test can't block its own reset. The second path
    // is refused for lacking the leading slash.
    EXPECT_EQ(Get("/_control/set?path=/_control/reset&status=500").status, 400);
    EXPECT_EQ(Get("/_control/set?path=relative&status=500").status, 400);
}

TEST_F(SandboxTest, DelayOutlastsAClientTimeLimit) {
    // The reply is held for 2,000 ms against a client limit of 300.
    ASSERT_TRUE(server_->Set("/program/whattime.php", 200, "late", 2000));
    EXPECT_EQ(Get("/program/whattime.php", 300).status, 0) << "the client gave up";

    // A delay alone keeps the normal answer.
    ASSERT_TRUE(server_->Reset());
    ASSERT_TRUE(server_->Delay("/program/stock/code.dat", 1000));
    EXPECT_EQ(Get("/program/stock/code.dat", 200).status, 0);
    // Without a time limit of its own this request waits out the delay and gets the real
    // directory.
    auto reply = Get("/program/stock/code.dat");
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find(Cp949("삼성전자")), std::string::npos);
}

TEST_F(SandboxTest, RequestsKeepPostBodiesByteForByte) {
    std::string allBytes;
    // All 256 byte values, the zero byte and invalid UTF-8 among them, so a body handled as text
    // somewhere on the way would come back changed.
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    // The first body holds text that is already percent-encoded, raw code page 949 bytes, a quote
    // and a backslash; decoding it on receipt or escaping it badly would show.
    struct Case {
        std::string target, contentType, body;
    } cases[] = {
        {"/message/sendmsg.php", "application/x-www-form-urlencoded",
         "id=x%2520y&passwd=s3cret&msg=%25ed%2595%259c+" + Cp949("한글") + "\"\\"},
        {"/message/addmssg.php?x=%ED%95%9C", "application/octet-stream", allBytes},
    };
    for (const auto& c : cases) {
        SandboxServer::Post(server_->Url(c.target), c.body, c.contentType, 0, "a");
    }

    auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 2u) << "control and viewing calls are not recorded";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        // The target keeps the query and its percent-encoding as sent, while path, checked below,
        // stops before the question mark.
        EXPECT_EQ(requests[i].target, cases[i].target);
        EXPECT_EQ(requests[i].contentType, cases[i].contentType);
        EXPECT_EQ(requests[i].userAgent, "a");
        EXPECT_EQ(requests[i].body, cases[i].body);
        EXPECT_FALSE(requests[i].time.empty());
    }
    EXPECT_EQ(requests[1].path, "/message/addmssg.php");
    std::string json = server_->RequestsJson();
    // The cast matters where char is signed: a byte from 0x80 up would be negative and pass the
    // comparison.
    EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << "escaped, so any JSON reader takes it";
    EXPECT_EQ(server_->Requests("/message/sendmsg.php").size(), 1u);

    auto page = Get("/_sandbox/");
    EXPECT_NE(page.body.find("/message/sendmsg.php"), std::string::npos);
    EXPECT_NE(page.body.find("한글"), std::string::npos) << "code page 949 bodies shown readably";
    // The masking is for the viewing page alone; the recorded body compared above still holds the
    // password.
    EXPECT_EQ(page.body.find("s3cret"), std::string::npos) << "passwords masked on the page";
    EXPECT_NE(page.body.find("passwd=***"), std::string::npos);
}

TEST_F(SandboxTest, BrokerExchangeAndHomePages) {
    // The flag says which character set the reply must declare, and whether the expected texts,
    // written here in UTF-8, are converted before the search.
    struct Case {
        std::string path;
        bool cp949;
        std::vector<std::string> has;
    } cases[] = {
        {"/broker/firm1/",
         false,
         {"window.openMenu = function", "id=\"M1454054239846\"", "'feeMenuOpened'",
          "'수수료 메뉴'"}},
        {"/broker/firm2/", false, {">수수료 안내</a>", "window.open('/broker/firm2/fee')"}},
        {"/broker/firm2/fee", false, {"<title>수수료 안내</title>"}},
        {"/broker/fee/" + UrlEncode("둘셋증권"),
         false,
         {"<title>수수료 안내</title>", "둘셋증권 수수료 안내"}},
        {"/broker/fee/%3Cscript%3Ex", false, {"&lt;script&gt;x"}},
        {"/corpgeneral/corpList.do?method=loadInitPage",
         true,
         {"상장법인목록", "삼성전자", "KT&amp;G"}},
        {"/", false, {"href=\"/_sandbox/\""}},
    };
    for (const auto& c : cases) {
        auto reply = Get(c.path);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_NE(reply.contentType.find(c.cp949 ? "euc-kr" : "UTF-8"), std::string::npos);
        for (const auto& text : c.has) {
            EXPECT_NE(reply.body.find(c.cp949 ? Cp949(text) : text), std::string::npos)
                << c.path << ": " << text;
        }
        // Checked on each page, though it bites on the fee page whose name decodes to a script
        // tag: the name must appear escaped only.
        EXPECT_EQ(reply.body.find("<script>x"), std::string::npos);
    }
    EXPECT_EQ(Get("/no/such/page").status, 404);
}

// Starts a server of its own, because stopping the suite's shared one would break the tests that
// follow.
TEST(SandboxServerTest, EndsCleanlyOnSigterm) {
    SandboxServer server;
    // A served request first proves that the process is up before it is told to stop.
    EXPECT_EQ(SandboxServer::Get(server.Url("/program/whattime.php")).status, 200);
    int status = server.Stop();
    // The status is in the form waitpid gives. A process killed by the signal itself fails here,
    // and the exit code below has a meaning only after a normal exit.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
