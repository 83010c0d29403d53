// LoadTradeStore over a book of 500 rows (and 100 stocks), every line protected.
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
    Home() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
        tolvan::SetProgramFolder(path_, path_);
        std::vector<std::string> stocks, rows;
        for (int i = 0; i < 100; ++i)
            stocks.push_back(tolvan::Protect(tolvan::Printf("%06d=Company %d", 100 + i, i)));
        for (int i = 0; i < 500; ++i)
            rows.push_back(tolvan::Protect(
                tolvan::Printf("tr%05d=%06d|%d|%d|%d|%d|%d|%d|%d", i + 1, 100 + i % 100, 45000 + i,
                               70000 + i, 65000, 10 + i, i % 3, (i + 1) % 3, 80000)));
        tolvan::WriteLines(path_ + "stock.dat", stocks);
        tolvan::WriteLines(path_ + "trade.dat", rows);
    }
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

void BM_LoadTradeStore(benchmark::State& state) {
    Home home;
    for (auto _ : state) {
        tolvan::TradeStore store;
        benchmark::DoNotOptimize(tolvan::LoadTradeStore(store));
        if (store.tradeBook.size() != 500) state.SkipWithError("book not loaded");
    }
}
BENCHMARK(BM_LoadTradeStore)->Unit(benchmark::kMillisecond);

}  // namespace
