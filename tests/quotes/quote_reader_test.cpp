#include "quotes/quote_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/install.h"
#include "base/text.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

// The figures hang together: 700 is 10 above 690, which is 1.45 percent, and the limits 897 and
// 483 are 690 times 1.3 and 0.7. A changed figure also needs the expected fields in
// RecognisedPages changed.
const char8_t* const kWorkedItems[] = {
    u8"종목명 삼성전자",
    u8"종목코드 005930 코스피",
    u8"현재가 700 전일대비 상승 10 플러스 1.45 퍼센트",
    u8"전일가 690",
    u8"시가 695",
    u8"고가 710",
    u8"상한가 897",
    u8"저가 690",
    u8"하한가 483",
    u8"거래량 812",
    u8"거래대금 1,057 백만",
};

// A quote page in the portal's layout, in code page 949.
std::string Page(const std::vector<std::u8string>& items, std::u8string_view title = u8"시세",
                 bool closeList = true) {
    std::u8string page = u8"<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<title>";
    // The title stands before the list, so a title that names the current price becomes the first
    // mention of it on the page.
    page += title;
    page +=
        u8"</title>\n</head>\n<body>\n<div id=\"wrap\">\n<dl class=\"blind\">\n"
        u8"<dt>종목 시세 정보</dt>\n";
    for (const auto& item : items) page += u8"<dd>" + item + u8"</dd>\n";
    // This is the page's one closing list tag; left out, a search for the end of the list finds
    // nothing.
    if (closeList) page += u8"</dl>\n";
    page += u8"<div class=\"today\"><em>700</em></div>\n</div>\n</body>\n</html>\n";
    return K(page);
}

std::vector<std::u8string> WorkedItems() {
    return {std::begin(kWorkedItems), std::end(kWorkedItems)};
}

// rfind with position 0 can match only at the start, so this is a prefix test: 상한가 drops "상한가 897"
// and keeps the other ten items.
std::vector<std::u8string> Without(std::u8string_view word) {
    std::vector<std::u8string> items;
    for (const auto& item : WorkedItems())
        if (item.rfind(word, 0) != 0) items.push_back(item);
    return items;
}

// Values the reader must leave alone when the page has nothing for them.
WatchStock Before() {
    WatchStock s;
    // Each numeric field gets a different value, none of them in the worked example, so a field
    // left unread or written in another's place shows in the comparison.
    s.code = "005930";
    s.price = 1;
    s.changeRate = 9.5;
    s.prevClose = 2;
    s.upperLimit = 3;
    s.lowerLimit = 4;
    s.volume = 5;
    return s;
}

// The part of a stock that a quote page can change, as one comparable value. The defaulted
// equality compares the rate exactly, with no tolerance. The rate comes last, so initialisers run
// price, previous close, upper limit, lower limit, volume, rate.
struct Fields {
    int32_t price, prevClose, upperLimit, lowerLimit, volume;
    double changeRate;
    bool operator==(const Fields&) const = default;
};
Fields Of(const WatchStock& s) {
    return {s.price, s.prevClose, s.upperLimit, s.lowerLimit, s.volume, s.changeRate};
}
// GoogleTest finds this operator through the type's namespace and prints the six values when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << f.price << "," << f.prevClose << "," << f.upperLimit << "," << f.lowerLimit << ","
              << f.volume << "," << f.changeRate;
}

TEST(ParseQuotePage, RecognisedPages) {
    const Fields worked{700, 690, 897, 483, 812, 1.45};
    // Expected values of 2, 3, 4, 5 and 9.5 are those of Before() and mean the field was left
    // alone. A number that can't be read differs from a missing item: "전일가 없음" sets the previous
    // close to 0, while the rate "x" leaves 9.5. The page without an end of the list still counts
    // as recognised although nothing is taken from it.
    struct Case {
        const char* what;
        std::string page;
        Fields expected;
    } cases[] = {
        {"worked example", Page(WorkedItems()), worked},
        {"no upper limit item", Page(Without(u8"상한가")), {700, 690, 3, 483, 812, 1.45}},
        {"current price first named in the title", Page(WorkedItems(), u8"삼성전자 현재가"),
         worked},
        {"no end of the list", Page(WorkedItems(), u8"시세", false), Of(Before())},
        {"price without a rate", Page({u8"현재가 735", u8"전일가 700"}), {735, 700, 3, 4, 5, 9.5}},
        {"containment test on the first word",
         Page({u8"현재가대비 800 전일대비 상승 100 플러스 14.29 퍼센트"}),
         {800, 2, 3, 4, 5, 14.29}},
        {"separators and words that are no numbers",
         Page({u8"현재가 1,234,000 전일대비 x 퍼센트", u8"전일가 없음", u8"거래량 12,345,678"}),
         {1234000, 0, 3, 4, 12345678, 9.5}},
    };
    for (const auto& c : cases) {
        // A fresh stock for each case, so no value carries over from the page before.
        WatchStock s = Before();
        EXPECT_TRUE(ParseQuotePage(c.page, s)) << c.what;
        EXPECT_EQ(Of(s), c.expected) << c.what;
    }
}

TEST(ParseQuotePage, UnrecognisedPagesChangeNothing) {
    // Recognition needs text that isn't blank, an opening list tag and the full word for the
    // current price. Each page lacks at least one of them.
    const std::string pages[] = {
        "",
        " \r\n\t ",
        K(u8"<html><body><p>선택하신 종목을 찾을 수 없습니다.</p></body></html>"),
        K(u8"<html><body><p>현재가 700</p></body></html>"),  // no list
        "<dl><dd>700</dd></dl>",                             // no current price
        K(u8"<dl><dd>현재 700</dd></dl>"),                   // two of its three syllables
    };
    for (const auto& page : pages) {
        WatchStock s = Before();
        EXPECT_FALSE(ParseQuotePage(page, s)) << page;
        EXPECT_EQ(Of(s), Of(Before())) << page;
    }
}

// The block and item steps done literally (copy, cut, remove, trim, search again from
// each closing tag): slow, but plainly the rule, for the fast parse to agree with.
bool ReferenceParse(const std::string& page, WatchStock& s) {
    const std::string now = K(u8"현재가");
    std::size_t at = page.find(now);
    // These tests look at the raw page, before separators are dropped, so "<,dl" doesn't count as
    // a list.
    if (page.find("<dl") == std::string::npos || at == std::string::npos || Trim(page).empty())
        return false;
    // Four bytes is the length of "<dd>". When the word directly follows its tag, stepping back
    // keeps the tag in the block and the price item is found. Below 4 the unsigned subtraction
    // would wrap, so the block then starts at 0.
    std::string block = page.substr(at >= 4 ? at - 4 : 0);
    // The search starts in the block, so a closing list tag well before the price word is ignored.
    // It also runs before the commas go: "</,dl>" never ends the list, though "<d,d>" in the block
    // does become an item tag.
    std::size_t end = block.find("</dl>");
    // Without an end the block is empty, the loop below doesn't run and the function still returns
    // true.
    block = end == std::string::npos ? std::string() : block.substr(0, end);
    block.erase(std::remove(block.begin(), block.end(), ','), block.end());
    block = Trim(block);
    while (block.find("<dd>") != std::string::npos) {
        block = block.substr(block.find("<dd>") + 4);
        std::size_t close = block.find("</dd>");
        // An unclosed item becomes empty and sets no field. A closed one runs to the first closing
        // tag, so in "<dd>a<dd>b</dd>" the inner tag is part of the text and doesn't open an item
        // of its own.
        std::string item = close == std::string::npos ? std::string() : block.substr(0, close);
        // The closing tag and what follows stay for the next item.
        if (close != std::string::npos) block = block.substr(close);
        // Takes the name off the front and leaves the rest in item: "전일가 690" gives the word 전일가
        // and the rest 690.
        std::string word = SplitFirst(" ", item);
        // Takes its text by value, so the split here doesn't cut item. A missing or unreadable
        // number becomes 0 and overwrites the old value.
        auto asInt = [](std::string rest) { return ParseInt32(SplitFirst(" ", rest)).value_or(0); };
        // The order of the branches matters for a word that holds two names: the current price
        // wins over the rest, then the previous close, and so on down.
        if (Contains(word, now)) {
            // With the unit gone the rate is the last word: "700 전일대비 상승 10 플러스 1.45 퍼센트" gives
            // the price 700 and, after the last blank, 1.45. The direction words aren't read, so a
            // fall has a positive rate too.
            ReplaceFirst(item, K(u8" 퍼센트"), "");
            item = Trim(item);
            s.price = ParseInt32(SplitFirst(" ", item)).value_or(0);
            // With "735" alone no blank is left once the price is taken, and the old rate stays.
            std::size_t space = item.rfind(' ');
            if (space != std::string::npos)
                if (auto rate = ParseDecimal(item.substr(space + 1))) s.changeRate = *rate;
        } else if (Contains(word, K(u8"전일가"))) {
            s.prevClose = asInt(item);
        } else if (Contains(word, K(u8"상한가"))) {
            s.upperLimit = asInt(item);
        } else if (Contains(word, K(u8"하한가"))) {
            s.lowerLimit = asInt(item);
        } else if (Contains(word, K(u8"거래량"))) {
            s.volume = asInt(item);
        }
    }
    return true;
}

// Random pages of tag pieces, separators, blanks and item words: every odd nesting a
// hostile host might send, the separators inside tags included.
TEST(ParseQuotePage, AgreesWithTheLiteralRuleOnRandomPages) {
    // The tags with a comma inside become real tags only once separators are dropped, which tests
    // the order of the steps. The last piece is a beginning of the price word that must not match
    // by itself.
    const std::vector<std::string> pieces = {"<dd>",
                                             "</dd>",
                                             "</dl>",
                                             "<dl>",
                                             "<dl",
                                             ",",
                                             " ",
                                             "  ",
                                             "\r\n",
                                             "<",
                                             "d",
                                             "/",
                                             ">",
                                             "<d,d>",
                                             "</d,d>",
                                             "</,dl>",
                                             "1",
                                             "70,000",
                                             "-3",
                                             "2.5",
                                             "x",
                                             K(u8"현재가"),
                                             K(u8"현재가대비"),
                                             K(u8"전일가"),
                                             K(u8"상한가"),
                                             K(u8"하한가"),
                                             K(u8"거래량"),
                                             K(u8" 퍼센트"),
                                             K(u8"현재")};
    // The C++ standard fixes this generator's sequence for a given seed, and plain remainders keep
    // it the same across libraries, so a failing round comes back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        const int n = 1 + int(random() % 60);
        // Odd rounds build a list with well-formed item tags, even rounds string pieces together
        // blindly.
        if (round % 2) {
            // Lists of items, several of a kind, with a piece of noise here and there.
            const std::string words[] = {K(u8"현재가"), K(u8"전일가"), K(u8"상한가"),
                                         K(u8"하한가"), K(u8"거래량"), K(u8"시가")};
            // Besides plain numbers there are a word, a fraction, a negative, an exponent beyond
            // the range of a double, and an empty value that leaves two blanks in a row or one at
            // the end.
            const std::string values[] = {"1", "70,000", "x", "2.5", "-3", "1e999", "1e5", ""};
            page = "<dl>";
            // n runs from 1 to 60, which gives 1 to 21 items drawn from six names, so a later item
            // often overwrites an earlier one of its kind.
            for (int i = 0; i < n / 3 + 1; ++i) {
                page += "<dd>" + words[random() % 6];
                for (int v = int(random() % 4); v > 0; --v) page += " " + values[random() % 8];
                if (random() % 2) page += K(u8" 퍼센트");
                if (random() % 8 == 0) page += pieces[random() % pieces.size()];
                page += "</dd>";
            }
            // About one list in four gets no closing tag here, so the empty block is exercised
            // too.
            if (random() % 4) page += "</dl>";
        } else {
            for (int i = 0; i < n; ++i) page += pieces[random() % pieces.size()];
        }
        // Both parsers start from the same preset values, so a field that just one of them writes
        // shows as a difference.
        WatchStock expected = Before(), got = Before();
        const bool ok = ReferenceParse(page, expected);
        ASSERT_EQ(ParseQuotePage(page, got), ok) << page;
        ASSERT_EQ(Of(got), Of(expected)) << page;
    }
}

// The shapes that made the parse quadratic still give the rule's answer.
TEST(ParseQuotePage, LongHostilePages) {
    // A search for the closing tag from each of the 100,000 unclosed tags would run to the end of
    // some 400,000 bytes, about 20 billion bytes in all. No time is asserted; a slow parse shows
    // as a test that takes very long.
    std::string open = K(u8"<dl><dd>현재가 700</dd>");
    for (int i = 0; i < 100000; ++i) open += "<dd>";
    WatchStock s = Before();
    // The first item is closed before the run of open tags, so its price is taken and the rest
    // adds nothing.
    EXPECT_TRUE(ParseQuotePage(open + "</dl>", s));
    EXPECT_EQ(s.price, 700);
    s = Before();
    EXPECT_TRUE(ParseQuotePage(open, s));  // no end of the list: nothing taken
    EXPECT_EQ(Of(s), Of(Before()));
}

// The server is a member, and GoogleTest builds a new fixture for each test, so recorded requests
// and pinned quotes start empty. The install configuration outlives the fixture, which is why
// TearDown puts the default back.
class ReadQuoteTest : public ::testing::Test {
protected:
    void SetUp() override { UseQuoteHost(server_.BaseUrl()); }
    void TearDown() override { SetInstall(DefaultInstallConfig()); }
    // Starts from the default each time and changes just the host, so a test may call it again
    // half-way to point the reader elsewhere.
    static void UseQuoteHost(const std::string& host) {
        InstallConfig config = DefaultInstallConfig();
        config.quoteHost = host;
        SetInstall(config);
    }

    test::SandboxServer server_;
};

TEST_F(ReadQuoteTest, ReadsThePortalPageOfTheRowsStock) {
    ASSERT_TRUE(server_.SetQuote("000660", 65000, 70000));
    WatchStock stock;
    stock.code = "000660";
    TradeRow row;
    // The row holds a plain pointer to the stock, which therefore has to outlive it; the result
    // arrives through that pointer.
    row.stock = &stock;
    ASSERT_EQ(ReadQuote(row), QuoteStatus::Ok);
    EXPECT_EQ(stock.price, 65000);
    EXPECT_EQ(stock.prevClose, 70000);
    // 5,000 of 70,000 is 7.142 percent, shown on the page with two decimals. The rate is positive
    // although the price fell.
    EXPECT_DOUBLE_EQ(stock.changeRate, 7.14);
    // The limits follow from the pinned previous close: 70,000 times 1.3 and times 0.7.
    EXPECT_EQ(stock.upperLimit, 91000);
    EXPECT_EQ(stock.lowerLimit, 49000);
    EXPECT_GT(stock.volume, 0);

    auto requests = server_.Requests("/item/main.nhn");
    // One read makes exactly one request; asserting the count first also protects the index below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/item/main.nhn?code=000660");
    EXPECT_EQ(requests[0].userAgent, "vesqo");
}

// The stand-in's prices walk within the day's limits and touch them now and then; the
// walk follows from the seed, so the same moves give the same prices again.
TEST_F(ReadQuoteTest, StandInWalkReachesTheLimitsRepeatably) {
    // Two hundred steps, each followed by a read. The control address moves the price, so the test
    // needn't wait for the clock.
    auto walk = [this] {
        std::vector<int32_t> prices;
        WatchStock stock;
        stock.code = "005930";
        TradeRow row;
        row.stock = &stock;
        bool upper = false, lower = false;
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(
                test::SandboxServer::Get(server_.Url("/_control/quote-step?code=005930&steps=1"))
                    .status,
                200);
            EXPECT_EQ(ReadQuote(row), QuoteStatus::Ok);
            EXPECT_GE(stock.price, stock.lowerLimit);
            EXPECT_LE(stock.price, stock.upperLimit);
            upper = upper || stock.price == stock.upperLimit;
            lower = lower || stock.price == stock.lowerLimit;
            prices.push_back(stock.price);
        }
        // The lambda returns a value, so it uses EXPECT checks throughout; an ASSERT expands to a
        // plain return and wouldn't compile here.
        EXPECT_TRUE(upper);
        EXPECT_TRUE(lower);
        return prices;
    };
    std::vector<int32_t> first = walk();
    // Without the reset the second walk would go on from where the first one ended, and the prices
    // would differ.
    ASSERT_TRUE(server_.Reset());
    EXPECT_EQ(walk(), first);
}

TEST_F(ReadQuoteTest, FailuresAndTheirMessages) {
    WatchStock stock = Before();
    // The code goes into the address as one encoded value.
    stock.code = "99 9&x=1";
    // The server answers an unknown code with a normal page that has no list, so the request
    // succeeds and the parse is what fails.
    EXPECT_EQ(ApplyQuotePage(FetchQuotePage(stock.code), stock), QuoteStatus::NotRecognised);
    // A bare & would have started a second parameter. The hex digits are compared as written, so
    // %3d has to stay in lower case.
    EXPECT_EQ(server_.Requests("/item/main.nhn").at(0).target,
              "/item/main.nhn?code=99%209%26x%3d1");

    // The body is a complete quote page, so the status 500 alone must decide; reading it anyway
    // would set the price to 700.
    ASSERT_TRUE(server_.Set("/item/main.nhn", 500, Page(WorkedItems())));
    EXPECT_EQ(ApplyQuotePage(FetchQuotePage("005930"), stock), QuoteStatus::RequestFailed);
    // Nothing answers at this address, and a failed connection reports the same status as an HTTP
    // error.
    UseQuoteHost(test::ClosedPortUrl());
    EXPECT_EQ(ApplyQuotePage(FetchQuotePage("005930"), stock), QuoteStatus::RequestFailed);
    // One check covers the three failed calls above, since they share the stock.
    EXPECT_EQ(Of(stock), Of(Before()));

    EXPECT_EQ(QuoteStatusMessage(QuoteStatus::RequestFailed), K(u8"현재값 요청이 실패하였습니다."));
    EXPECT_EQ(QuoteStatusMessage(QuoteStatus::NotRecognised),
              K(u8"현재값 읽기 오류가 발생하였습니다."));
    EXPECT_EQ(QuoteStatusMessage(QuoteStatus::Ok), "");
}

}  // namespace
}  // namespace tolvan
