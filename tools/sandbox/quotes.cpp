// The portal's quote page in code page 949, with a hidden summary list of the quote.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "endpoints.h"
#include "quote_board.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// Builds the change text without a percent sign, because QuotePage adds its own unit after it: the
// word for percent in the hidden list, "%" in the visible part. With prevClose 70000, a price of
// 71500 gives a diff of 1500 and "상승 1,500 플러스 2.14"; 68600 gives "하락 1,400 마이너스 2.00". The
// previous close is the divisor, so it must not be zero.
std::string ChangeWords(const Quote& q) {
    int diff = q.price - q.prevClose;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", std::abs(diff) * 100.0 / q.prevClose);
    // The unchanged case has to leave first: the choices below treat whatever is not a rise as a
    // fall.
    if (diff == 0) return "보합 0 " + std::string(rate);
    return std::string(diff > 0 ? "상승 " : "하락 ") + Thousands(std::abs(diff)) +
           (diff > 0 ? " 플러스 " : " 마이너스 ") + rate;
}

// Writes the main figures twice, in the hidden list and in the visible table, from one Quote, so
// the two places agree within a page. The text is still UTF-8 here although the meta tag says
// euc-kr; SendCp949 makes that true when the page is sent.
std::string QuotePage(const Quote& q) {
    std::string name = HtmlEscape(q.name);
    std::string code = HtmlEscape(q.code);
    std::string market = q.market == Market::Kospi ? "코스피" : "코스닥";
    // Whole millions of won, cut and not rounded: 1234567890 becomes 1234 and shows as "1,234",
    // and anything below one million shows as 0.
    std::string millions = Thousands(q.tradedValue / 1000000);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">\n"
        "<title>" +
        name +
        " : 시세</title>\n</head>\n<body>\n<div id=\"wrap\">\n"
        "<div class=\"wrap_company\"><h2>" +
        name + "</h2><span class=\"code\">" + code + "</span> <span class=\"market\">" + market +
        "</span></div>\n"
        "<dl class=\"blind\">\n<dt>종목 시세 정보</dt>\n"
        "<dd>종목명 " +
        name +
        "</dd>\n"
        "<dd>종목코드 " +
        code + " " + market +
        "</dd>\n"
        "<dd>현재가 " +
        Thousands(q.price) + " 전일대비 " + ChangeWords(q) +
        " 퍼센트</dd>\n"
        "<dd>전일가 " +
        Thousands(q.prevClose) +
        "</dd>\n"
        "<dd>시가 " +
        Thousands(q.open) +
        "</dd>\n"
        "<dd>고가 " +
        Thousands(q.high) +
        "</dd>\n"
        "<dd>상한가 " +
        Thousands(q.upperLimit) +
        "</dd>\n"
        "<dd>저가 " +
        Thousands(q.low) +
        "</dd>\n"
        "<dd>하한가 " +
        Thousands(q.lowerLimit) +
        "</dd>\n"
        "<dd>거래량 " +
        Thousands(q.volume) +
        "</dd>\n"
        "<dd>거래대금 " +
        millions +
        " 백만</dd>\n"
        "</dl>\n"
        "<div class=\"today\"><p class=\"no_today\"><em>" +
        Thousands(q.price) + "</em></p><p class=\"no_exday\">전일대비 " + ChangeWords(q) +
        "%</p></div>\n"
        "<table class=\"no_info\">\n"
        "<tr><td>전일 " +
        Thousands(q.prevClose) + "</td><td>고가 " + Thousands(q.high) + "</td><td>거래량 " +
        Thousands(q.volume) +
        "</td></tr>\n"
        "<tr><td>시가 " +
        Thousands(q.open) + "</td><td>저가 " + Thousands(q.low) + "</td><td>거래대금 " + millions +
        "백만</td></tr>\n"
        "</table>\n</div>\n</body>\n</html>\n";
    return page;
}

std::string NoSuchStockPage(const std::string& code) {
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">\n"
           "<title>시세</title>\n</head>\n<body>\n<div id=\"wrap\">\n"
           "<p class=\"error\">선택하신 종목(" +
           HtmlEscape(code) + ")을 찾을 수 없습니다.</p>\n</div>\n</body>\n</html>\n";
}

// Stock codes are short Latin letters and digits; anything else names no stock.
bool IsCodeText(const std::string& code) {
    // Bounds the length at 1 to 12 characters, so a missing parameter, which Param returns as
    // empty text, is refused here.
    if (code.empty() || code.size() > 12) return false;
    // The unsigned type matters: std::isalnum is undefined for negative values, which bytes of
    // 0x80 and above would be as signed char.
    for (unsigned char c : code) {
        if (!std::isalnum(c)) return false;
    }
    return true;
}

}  // namespace

// The handlers and the reset work share one board through the shared_ptr, so it lives as long as
// any of them is registered. It takes the sandbox's seed, which decides the moves.
void RegisterQuotes(Sandbox& sandbox) {
    auto board = std::make_shared<QuoteBoard>(sandbox.Seed());

    sandbox.Handle("/item/main.nhn", [board](Call& call) {
        std::string code = Param(call.req, "code");
        std::optional<Quote> quote;
        if (IsCodeText(code)) quote = board->Get(code, QuoteBoard::Clock::now());
        // Text that fails IsCodeText is shown as "?", since Cp949 throws on text it cannot convert
        // and a plain error page would then turn into a 500.
        SendCp949(call.res,
                  quote ? QuotePage(*quote) : NoSuchStockPage(IsCodeText(code) ? code : "?"));
    });

    // /_control/quote?code=X&price=N&prev=N[&volume=N] pins a stock's quote until reset.
    sandbox.Handle("/_control/quote", [board](Call& call) {
        std::string code = Param(call.req, "code");
        auto price = IntParam(call.req, "price");
        auto prev = IntParam(call.req, "prev");
        auto volume = IntParam(call.req, "volume");
        // The tests run left to right, so the optionals are read only once known to hold a value.
        // The upper bound, 1073741824, keeps larger numbers from being cut by the cast to int. The
        // volume is not tested: without one, Fix gets an empty optional.
        bool ok = IsCodeText(code) && price && prev && *price < 1 << 30 && *prev < 1 << 30 &&
                  board->Fix(code, static_cast<int>(*price), static_cast<int>(*prev), volume);
        call.res.status = ok ? 200 : 400;
        SendUtf8(call.res, ok ? "ok\n" : "need code, price > 0 and prev > 0\n", "text/plain");
    });

    // /_control/quote-step?code=X&steps=N moves a stock's walk on N moves at once.
    sandbox.Handle("/_control/quote-step", [board](Call& call) {
        std::string code = Param(call.req, "code");
        auto steps = IntParam(call.req, "steps");
        // Both ends are checked before the cast to int, and the upper one also caps the work a
        // single request can ask for.
        bool ok = IsCodeText(code) && steps && *steps >= 0 && *steps <= 100000 &&
                  board->Advance(code, static_cast<int>(*steps), QuoteBoard::Clock::now());
        call.res.status = ok ? 200 : 400;
        SendUtf8(call.res, ok ? "ok\n" : "need a listed, unpinned code and 0-100000 steps\n",
                 "text/plain");
    });

    sandbox.OnReset([board] { board->Reset(); });
}

}  // namespace sandbox
