#include "quotes/quote_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/http.h"
#include "base/install.h"
#include "base/text.h"

namespace tolvan {

namespace {

const std::string& NowWord() {
    static const std::string word = K(u8"현재가");
    return word;
}

// The searches of a page: linear, and fast on the long pages a hostile host may send.
// Sixteen starts at a time are sifted by their first and last byte; only those that
// match both are compared whole.
std::size_t Find(std::string_view text, std::string_view part, std::size_t from = 0) {
    const std::size_t n = text.size(), m = part.size();
    if (m == 0 || from > n || n - from < m) return std::string_view::npos;
    const char* s = text.data();
    const std::size_t last = n - m;  // the last start that fits
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(part[0]);
    const __m128i final = _mm_set1_epi8(part[m - 1]);
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        while (mask) {
            const std::size_t at = i + unsigned(__builtin_ctz(mask));
            if (std::memcmp(s + at, part.data(), m) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i)
        if (s[i] == part[0] && std::memcmp(s + i, part.data(), m) == 0) return i;
    return std::string_view::npos;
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

// A plain decimal (sign, digits, one point) short enough that it always converts: its
// conversion can wait until it is known to be the last rate of the block.
bool IsSureDecimal(std::string_view t) {
    t = TrimView(t);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    if (t.empty() || t.size() > 200) return false;
    bool point = false, digit = false;
    for (char c : t) {
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            return false;
    }
    return digit;
}

enum ItemKind { kNow, kPrev, kUpper, kLower, kVolume, kKinds };

// What the items of a block left: a field takes the last item of its kind, so only that
// one is read at the end; the rate is the last one that reads, so each is looked at.
struct ItemState {
    std::string last[kKinds];
    bool seen[kKinds] = {};
    std::string scratch;
    std::string pendingRate;  // the latest sure rate, not converted yet
    bool ratePending = false;
};

const std::string& Percent() {
    static const std::string word = K(u8" 퍼센트");
    return word;
}

// The current-price item's rest: the first " 퍼센트" removed, trimmed.
std::string_view NowRest(std::string_view rest, std::string& scratch) {
    if (std::size_t p = Find(rest, Percent()); p != std::string_view::npos) {
        scratch.assign(rest.substr(0, p)).append(rest.substr(p + Percent().size()));
        rest = scratch;
    }
    return TrimView(rest);
}

void TakeItem(std::string_view item, QuoteFields& f, ItemState& st) {
    static const std::string words[kKinds] = {NowWord(), K(u8"전일가"), K(u8"상한가"),
                                              K(u8"하한가"), K(u8"거래량")};
    std::string_view rest = item;
    const std::string_view word = TakeWord(rest);
    // Every word looked for is three syllables long.
    if (word.size() < NowWord().size()) return;
    int kind = 0;
    while (kind < kKinds && Find(word, words[kind]) == std::string_view::npos) ++kind;
    if (kind == kKinds) return;
    st.seen[kind] = true;
    st.last[kind].assign(rest);
    if (kind != kNow) return;
    rest = NowRest(rest, st.scratch);
    TakeWord(rest);  // the price
    const std::size_t space = rest.rfind(' ');
    if (space == std::string_view::npos) return;
    const std::string_view text = rest.substr(space + 1);
    if (IsSureDecimal(text)) {
        st.pendingRate.assign(text);
        st.ratePending = true;
    } else if (auto rate = ParseDecimal(text)) {
        f.changeRate = *rate;
        st.ratePending = false;
    }
}

void FinishItems(QuoteFields& f, ItemState& st) {
    if (st.ratePending) f.changeRate = ParseDecimal(st.pendingRate);
    if (st.seen[kNow]) {
        std::string_view rest = NowRest(st.last[kNow], st.scratch);
        f.price = ParseInt32(TakeWord(rest)).value_or(0);
    }
    std::optional<int32_t>* fields[kKinds] = {nullptr, &f.prevClose, &f.upperLimit, &f.lowerLimit,
                                              &f.volume};
    for (int kind = kPrev; kind < kKinds; ++kind)
        if (st.seen[kind]) *fields[kind] = FirstWordAsInt(st.last[kind]);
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

// The '<' of a page that may start what is looked for: those followed by '/', ',' or
// 'd'. Sixteen bytes are sifted at a time, and the candidates of a block are kept, so a
// page dense with tags is not loaded again for each.
class TagScanner {
public:
    explicit TagScanner(const char* end) : end_(end) {}

    // The first candidate at or after p; `end` when none. Inside an item a '<' before 'd'
    // starts nothing looked for.
    const char* Next(const char* p, bool opening) {
#if defined(__SSE2__)
        for (;;) {
            if (loaded_ && p >= base_ && p < base_ + 16) {
                const unsigned m =
                    (opening ? openMask_ : closeMask_) & (~0u << unsigned(p - base_));
                if (m) return base_ + __builtin_ctz(m);
                p = base_ + 16;
            }
            if (end_ - p <= 16) break;
            Load(p);
        }
#endif
        for (; end_ - p > 1; ++p)
            if (*p == '<' && (p[1] == '/' || p[1] == ',' || (opening && p[1] == 'd'))) return p;
        return end_;
    }

private:
#if defined(__SSE2__)
    void Load(const char* p) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i lt = _mm_cmpeq_epi8(a, _mm_set1_epi8('<'));
        const __m128i close =
            _mm_and_si128(lt, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('/')),
                                           _mm_cmpeq_epi8(b, _mm_set1_epi8(','))));
        const __m128i open =
            _mm_or_si128(close, _mm_and_si128(lt, _mm_cmpeq_epi8(b, _mm_set1_epi8('d'))));
        closeMask_ = unsigned(_mm_movemask_epi8(close));
        openMask_ = unsigned(_mm_movemask_epi8(open));
        base_ = p;
        loaded_ = true;
    }
#endif

    const char* end_;
    const char* base_ = nullptr;
    unsigned openMask_ = 0, closeMask_ = 0;
    bool loaded_ = false;
};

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
    TagScanner tags(end);
    QuoteFields inBlock;
    std::string item;
    ItemState state;
    const char* content = nullptr;  // just past the open item's tag, or null
    for (;;) {
        p = tags.Next(p, !content);
        // Without "</dl>" the block is empty: the page gives no value.
        if (p == end) return QuoteFields{};
        const std::ptrdiff_t left = end - p;
        if (left >= 5 && std::memcmp(p, "</dl>", 5) == 0) break;
        const char* after = nullptr;
        if (!content) {
            if (left >= 4 && std::memcmp(p, "<dd>", 4) == 0) {
                after = p + 4;
            } else if (!MatchTag(p, end, "dd>", after)) {
                ++p;
                continue;
            }
            content = after;
            p = after;
            continue;
        }
        if ((left >= 5 && std::memcmp(p, "</dd>", 5) == 0) || MatchTag(p, end, "/dd>", after)) {
            // Shorter than a word looked for, even with its separators: nothing to read.
            const std::size_t length = std::size_t(p - content);
            if (length >= 6) {
                if (!std::memchr(content, ',', length)) {
                    TakeItem(std::string_view(content, length), inBlock, state);
                } else {
                    item.resize(length);
                    char* out = item.data();
                    for (const char* c = content; c < p; ++c) {
                        *out = *c;
                        out += *c != ',';
                    }
                    item.resize(std::size_t(out - item.data()));
                    TakeItem(item, inBlock, state);
                }
            }
            content = nullptr;
        }
        ++p;
    }
    FinishItems(inBlock, state);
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
