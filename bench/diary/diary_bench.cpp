// LoadTradeStore over protected files: a small everyday book (500 rows of 100 stocks)
// and large ones where every row has its own stock, as a hostile or long-kept file has.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "diary/trade_store.h"

namespace {

class Home {
public:
    Home(int rows, int stocks) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
        tolvan::SetProgramFolder(path_, path_);
        std::vector<std::string> stockLines, rowLines;
        for (int i = 0; i < stocks; ++i)
            stockLines.push_back(
                tolvan::Protect(tolvan::Printf("%06d=Company %d", 100 + i, i), "vesqo"));
        for (int i = 0; i < rows; ++i)
            rowLines.push_back(tolvan::Protect(
                tolvan::Printf("tr%05d=%06d|%d|%d|%d|%d|%d|%d|%d", i % 99999 + 1, 100 + i % stocks,
                               45000 + i, 70000 + i, 65000, 10 + i, i % 3, (i + 1) % 3, 80000),
                "vesqo"));
        tolvan::WriteLines(path_ + "stock.dat", stockLines);
        tolvan::WriteLines(path_ + "trade.dat", rowLines);
    }
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

void BM_LoadTradeStore(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const auto stocks = static_cast<int>(state.range(1));
    Home home(rows, stocks);
    for (auto _ : state) {
        tolvan::TradeStore store;
        benchmark::DoNotOptimize(tolvan::LoadTradeStore(store));
        if (store.tradeBook.size() != static_cast<std::size_t>(rows))
            state.SkipWithError("book not loaded");
    }
}
BENCHMARK(BM_LoadTradeStore)
    ->Args({500, 100})
    ->Args({10000, 10000})
    ->Args({30000, 30000})
    ->Args({50000, 100})
    ->Args({50000, 50000})
    ->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
