// ReadQuote's parse: a page of the portal's size (250 KB, scripts and tables around the
// summary list), and hostile pages up to the reply cap (32 MB).
#include <benchmark/benchmark.h>

#include "base/text.h"
#include "quotes/quote_reader.h"

namespace {

constexpr std::size_t kReplyCap = 32 * 1024 * 1024;

std::string BigPage() {
    std::string filler;
    while (filler.size() < 200 * 1024)
        filler += tolvan::K(
            u8"<tr><td class=\"num\">12,345</td><td>시가총액 순위 종목 토론</td>"
            u8"<td><a href=\"/item/board.nhn?code=005930\">게시판</a></td></tr>\n");
    std::string page =
        "<html><head><script>var x = 1;</script></head><body><table>\n" + filler + "</table>\n";
    page += tolvan::K(
        u8"<dl class=\"blind\"><dt>종목 시세 정보</dt><dd>종목명 삼성전자</dd>"
        u8"<dd>종목코드 005930 코스피</dd><dd>현재가 70,000 전일대비 상승 1,000 플러스 1.45 "
        u8"퍼센트</dd><dd>전일가 69,000</dd><dd>시가 69,500</dd><dd>고가 70,100</dd>"
        u8"<dd>상한가 89,700</dd><dd>저가 69,000</dd><dd>하한가 48,300</dd>"
        u8"<dd>거래량 12,345,678</dd><dd>거래대금 864,197 백만</dd></dl>\n");
    while (page.size() < 250 * 1024) page += filler.substr(0, 1024);
    return page + "</body></html>\n";
}

// One list of `unit` repeated up to `size` bytes, after a current-price item.
std::string ListPage(const std::string& unit, std::size_t size) {
    std::string page = tolvan::K(u8"<dl><dd>현재가 700</dd>");
    page.reserve(size + unit.size());
    while (page.size() + unit.size() + 5 <= size) page += unit;
    return page + "</dl>";
}

void Run(benchmark::State& state, const std::string& page) {
    for (auto _ : state) {
        tolvan::WatchStock stock;
        benchmark::DoNotOptimize(tolvan::ParseQuotePage(page, stock));
        benchmark::DoNotOptimize(stock.price);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

void BM_ParseQuotePage(benchmark::State& state) {
    Run(state, BigPage());
}
BENCHMARK(BM_ParseQuotePage)->Unit(benchmark::kMicrosecond);

// 100,000 opening tags and no closing one (about 400 KB).
void BM_ParseOpenTagsOnly(benchmark::State& state) {
    std::string page = tolvan::K(u8"<dl><dd>현재가 700");
    for (int i = 0; i < 100000; ++i) page += "<dd>";
    Run(state, page + "</dl>");
}
BENCHMARK(BM_ParseOpenTagsOnly)->Unit(benchmark::kMillisecond);

// Pages of the reply cap: the shapes that cost the parse most.
void BM_ParseCapPage(benchmark::State& state) {
    static const std::string units[] = {
        "<dd>",                                             // opening tags only
        tolvan::K(u8"<dd>현재가 1,000 x 1.5 퍼센트</dd>"),  // items that all match
        "<dd>a</dd>",                                       // short items
        ",",                                                // separators only
        "<<<<<<<<",                                         // tag starts that open nothing
    };
    const std::string& unit = units[state.range(0)];
    state.SetLabel(tolvan::ToUtf8(unit));
    Run(state, ListPage(unit, kReplyCap));
}
BENCHMARK(BM_ParseCapPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The portal's layout, its filler grown to the cap with the list at the end.
void BM_ParseCapPortalPage(benchmark::State& state) {
    std::string page = BigPage();
    const std::string filler = page.substr(0, 64 * 1024);
    std::string big;
    big.reserve(kReplyCap);
    while (big.size() + filler.size() + page.size() < kReplyCap) big += filler;
    Run(state, big + page);
}
BENCHMARK(BM_ParseCapPortalPage)->Unit(benchmark::kMillisecond);

}  // namespace
