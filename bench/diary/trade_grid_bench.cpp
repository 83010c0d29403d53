// The model part of the trade grid's FillGrid over 500 rows of 100 stocks: the 21 cell
// texts of every row and the status totals, and the colours the cells are drawn in.
#include <benchmark/benchmark.h>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "diary/trade_columns.h"

namespace {

tolvan::TradeStore Book(int rows, int stocks) {
    tolvan::TradeStore store;
    for (int i = 0; i < rows; ++i) {
        int s = i % stocks;
        tolvan::TradeRow* r = tolvan::AddTradeRow(store, tolvan::Printf("%06d", 100 + s),
                                                  tolvan::K(u8"삼성전자우") + std::to_string(s));
        r->stock->price = 50000 + s * 10;
        r->stock->prevClose = 50500;
        r->stock->changeRate = 0.99;
        r->stock->volume = 1234567 + s;
        r->stock->upperLimit = 65650;
        r->stock->lowerLimit = 35350;
        r->hopePrice1 = 60000 + i;
        r->hopePrice2 = 40000 + i;
        r->buyPrice = 48000 + i;
        r->quantity = 10 + i;
        r->tradeDate = tolvan::EncodeDate(2024, 1 + i % 12, 1 + i % 28);
        r->newsSite = i % 3;
    }
    return store;
}

void BM_FillGridTexts500(benchmark::State& state) {
    tolvan::TradeStore store = Book(500, 100);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (tolvan::TradeRow* r : store.tradeView)
            for (const std::string& t : tolvan::FillTradeRowTexts(*r)) bytes += t.size();
        tolvan::TradeStatusTexts totals = tolvan::TradeStatus(store.tradeView);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(totals);
    }
}
BENCHMARK(BM_FillGridTexts500)->Unit(benchmark::kMillisecond);

void BM_CellLooks500(benchmark::State& state) {
    tolvan::TradeStore store = Book(500, 100);
    for (auto _ : state) {
        uint32_t mix = 0;
        for (const tolvan::TradeRow* r : store.tradeView)
            for (int c = 0; c < tolvan::TradeCol::Count; ++c)
                mix ^= tolvan::TradeCellLookOf(*r, c, false).text;
        benchmark::DoNotOptimize(mix);
    }
}
BENCHMARK(BM_CellLooks500)->Unit(benchmark::kMillisecond);

}  // namespace
