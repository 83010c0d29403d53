// ReadQuote's parse of a 250 KB quote page (the portal's pages carry scripts and tables
// around the summary list).
#include <benchmark/benchmark.h>

#include "base/text.h"
#include "quotes/quote_reader.h"

namespace {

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

void BM_ParseQuotePage(benchmark::State& state) {
    const std::string page = BigPage();
    for (auto _ : state) {
        tolvan::WatchStock stock;
        benchmark::DoNotOptimize(tolvan::ParseQuotePage(page, stock));
        benchmark::DoNotOptimize(stock.price);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_ParseQuotePage)->Unit(benchmark::kMicrosecond);

}  // namespace
