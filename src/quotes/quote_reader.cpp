#include "quotes/quote_reader.h"

#include <algorithm>

#include "base/http.h"
#include "base/install.h"
#include "base/text.h"

namespace tolvan {

namespace {

const std::string& NowWord() {
    static const std::string word = K(u8"현재가");
    return word;
}

int32_t FirstWordAsInt(std::string rest) {
    return ParseInt32(SplitFirst(" ", rest)).value_or(0);
}

void ApplyItem(std::string item, WatchStock& s) {
    static const std::string prev = K(u8"전일가"), upper = K(u8"상한가"), lower = K(u8"하한가"),
                             volume = K(u8"거래량"), percent = K(u8" 퍼센트");
    std::string word = SplitFirst(" ", item);
    std::string& rest = item;
    if (Contains(word, NowWord())) {
        ReplaceFirst(rest, percent, "");
        rest = Trim(rest);
        s.price = ParseInt32(SplitFirst(" ", rest)).value_or(0);
        std::size_t space = rest.rfind(' ');
        if (space != std::string::npos) {
            if (auto rate = ParseDecimal(std::string_view(rest).substr(space + 1)))
                s.changeRate = *rate;
        }
    } else if (Contains(word, prev)) {
        s.prevClose = FirstWordAsInt(rest);
    } else if (Contains(word, upper)) {
        s.upperLimit = FirstWordAsInt(rest);
    } else if (Contains(word, lower)) {
        s.lowerLimit = FirstWordAsInt(rest);
    } else if (Contains(word, volume)) {
        s.volume = FirstWordAsInt(rest);
    }
}

}  // namespace

std::string QuoteStatusMessage(QuoteStatus status) {
    switch (status) {
        case QuoteStatus::Ok:
            return {};
        case QuoteStatus::RequestFailed:
            return K(u8"현재값 요청이 실패하였습니다.");
        case QuoteStatus::NotRecognised:
            return K(u8"현재값 읽기 오류가 발생하였습니다.");
    }
    return {};
}

std::string QuotePageUrl(std::string_view code) {
    return Install().quoteHost + "/item/main.nhn?code=" + UrlEncodeUtf8(code);
}

bool ParseQuotePage(std::string_view page, WatchStock& stock) {
    std::size_t at = page.find(NowWord());
    if (page.find("<dl") == std::string_view::npos || at == std::string_view::npos ||
        Trim(page).empty())
        return false;

    // From the opening tag of the first current-price item to the end of its list.
    std::string_view tail = page.substr(at >= 4 ? at - 4 : 0);
    std::size_t end = tail.find("</dl>");
    if (end == std::string_view::npos) return true;
    std::string block;
    block.reserve(end);
    for (char c : tail.substr(0, end))
        if (c != ',') block += c;
    block = Trim(block);

    std::size_t pos = 0;
    for (;;) {
        std::size_t open = block.find("<dd>", pos);
        if (open == std::string::npos) break;
        std::size_t from = open + 4;
        std::size_t close = block.find("</dd>", from);
        // The closing tag stays: the next item is looked for from there.
        pos = close == std::string::npos ? from : close;
        ApplyItem(close == std::string::npos ? std::string() : block.substr(from, close - from),
                  stock);
    }
    return true;
}

QuotePage FetchQuotePage(std::string_view code) {
    HttpResult r = HttpGet(QuotePageUrl(code), Install().pageUserAgent);
    QuotePage page;
    page.received = r.ok;
    if (r.ok) page.body = std::move(r.body);
    return page;
}

QuoteStatus ApplyQuotePage(const QuotePage& page, WatchStock& stock) {
    if (!page.received) return QuoteStatus::RequestFailed;
    return ParseQuotePage(page.body, stock) ? QuoteStatus::Ok : QuoteStatus::NotRecognised;
}

QuoteStatus ReadQuote(TradeRow& row) {
    if (!row.stock) return QuoteStatus::NotRecognised;
    return ApplyQuotePage(FetchQuotePage(row.stock->code), *row.stock);
}

}  // namespace tolvan
