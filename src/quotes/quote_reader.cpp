#include "quotes/quote_reader.h"

#include <algorithm>
#include <cstring>

#include "base/http.h"
#include "base/install.h"
#include "base/text.h"

namespace tolvan {

namespace {

const std::string& NowWord() {
    static const std::string word = K(u8"현재가");
    return word;
}

// memmem is linear and fast on the long pages a hostile host may send.
std::size_t Find(std::string_view text, std::string_view part, std::size_t from = 0) {
    if (from > text.size()) return std::string_view::npos;
    const void* at = memmem(text.data() + from, text.size() - from, part.data(), part.size());
    return at ? std::size_t(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

bool IsBlankByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
    return text;
}

// SplitFirst with " ": the word before the first blank; `rest` becomes the trimmed
// remainder, or empty without a blank.
std::string_view TakeWord(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : TrimView(rest.substr(space + 1));
    return word;
}

int32_t FirstWordAsInt(std::string_view rest) {
    return ParseInt32(TakeWord(rest)).value_or(0);
}

void TakeItem(std::string_view item, QuoteFields& f) {
    static const std::string prev = K(u8"전일가"), upper = K(u8"상한가"), lower = K(u8"하한가"),
                             volume = K(u8"거래량"), percent = K(u8" 퍼센트");
    std::string_view rest = item;
    const std::string_view word = TakeWord(rest);
    // Every word looked for is three syllables long.
    if (word.size() < NowWord().size()) return;
    if (Find(word, NowWord()) != std::string_view::npos) {
        std::string withoutPercent;
        if (std::size_t p = Find(rest, percent); p != std::string_view::npos) {
            withoutPercent.reserve(rest.size());
            withoutPercent.append(rest.substr(0, p)).append(rest.substr(p + percent.size()));
            rest = withoutPercent;
        }
        rest = TrimView(rest);
        f.price = ParseInt32(TakeWord(rest)).value_or(0);
        const std::size_t space = rest.rfind(' ');
        if (space != std::string_view::npos) {
            if (auto rate = ParseDecimal(rest.substr(space + 1))) f.changeRate = *rate;
        }
    } else if (Find(word, prev) != std::string_view::npos) {
        f.prevClose = FirstWordAsInt(rest);
    } else if (Find(word, upper) != std::string_view::npos) {
        f.upperLimit = FirstWordAsInt(rest);
    } else if (Find(word, lower) != std::string_view::npos) {
        f.lowerLimit = FirstWordAsInt(rest);
    } else if (Find(word, volume) != std::string_view::npos) {
        f.volume = FirstWordAsInt(rest);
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

namespace {

// The next '<' from p: a short look first, so a page dense with them costs no call per
// byte, then memchr over the long runs without one.
const char* NextTagStart(const char* p, const char* end) {
    for (int k = 0; k < 16 && p < end; ++k, ++p)
        if (*p == '<') return p;
    if (p >= end) return end;
    const void* at = std::memchr(p, '<', std::size_t(end - p));
    return at ? static_cast<const char*>(at) : end;
}

// Whether the bytes after the '<' at p read `rest` once the separators are removed;
// `after` is then just past the tag.
bool MatchTag(const char* p, const char* end, std::string_view rest, const char*& after) {
    const char* q = p + 1;
    for (char want : rest) {
        while (q < end && *q == ',') ++q;
        if (q == end || *q != want) return false;
        ++q;
    }
    after = q;
    return true;
}

}  // namespace

// The summary block runs from 4 bytes before the first "현재가" to the first "</dl>",
// read with every "," removed; its items are the texts between "<dd>" and the next
// "</dd>", each looked for from the end of the one before. One pass over the block:
// the tags are matched with the separators skipped, so nothing is copied but the items.
std::optional<QuoteFields> ParseQuoteFields(std::string_view page) {
    const std::size_t at = Find(page, NowWord());
    // With both markers found the page is not blank.
    if (at == std::string_view::npos || Find(page, "<dl") == std::string_view::npos)
        return std::nullopt;

    const std::string_view tail = page.substr(at >= 4 ? at - 4 : 0);
    const char* p = tail.data();
    const char* const end = p + tail.size();
    QuoteFields inBlock;
    std::string item;
    const char* content = nullptr;  // just past the open item's tag, or null
    for (;;) {
        p = NextTagStart(p, end);
        // Without "</dl>" the block is empty: the page gives no value.
        if (p == end) return QuoteFields{};
        if (end - p >= 5 && std::memcmp(p, "</dl>", 5) == 0) break;
        const char* after = nullptr;
        if (!content) {
            if (MatchTag(p, end, "dd>", after)) {
                content = after;
                p = after;
                continue;
            }
        } else if (MatchTag(p, end, "/dd>", after)) {
            // Shorter than a word looked for, even with its separators: nothing to read.
            if (p - content >= 6) {
                item.clear();
                for (const char* c = content; c < p; ++c)
                    if (*c != ',') item += *c;
                TakeItem(item, inBlock);
            }
            content = nullptr;
        }
        ++p;
    }
    return inBlock;
}

void ApplyQuoteFields(const QuoteFields& f, WatchStock& s) {
    if (f.price) s.price = *f.price;
    if (f.changeRate) s.changeRate = *f.changeRate;
    if (f.prevClose) s.prevClose = *f.prevClose;
    if (f.upperLimit) s.upperLimit = *f.upperLimit;
    if (f.lowerLimit) s.lowerLimit = *f.lowerLimit;
    if (f.volume) s.volume = *f.volume;
}

bool ParseQuotePage(std::string_view page, WatchStock& stock) {
    const std::optional<QuoteFields> fields = ParseQuoteFields(page);
    if (!fields) return false;
    ApplyQuoteFields(*fields, stock);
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

QuoteReading ReadQuotePage(std::string_view code) {
    QuoteReading reading;
    const QuotePage page = FetchQuotePage(code);
    if (!page.received) return reading;
    if (std::optional<QuoteFields> fields = ParseQuoteFields(page.body)) {
        reading.status = QuoteStatus::Ok;
        reading.fields = *fields;
    } else {
        reading.status = QuoteStatus::NotRecognised;
    }
    return reading;
}

QuoteStatus ApplyQuoteReading(const QuoteReading& reading, WatchStock& stock) {
    if (reading.status == QuoteStatus::Ok) ApplyQuoteFields(reading.fields, stock);
    return reading.status;
}

QuoteStatus ReadQuote(TradeRow& row) {
    if (!row.stock) return QuoteStatus::NotRecognised;
    return ApplyQuotePage(FetchQuotePage(row.stock->code), *row.stock);
}

}  // namespace tolvan
