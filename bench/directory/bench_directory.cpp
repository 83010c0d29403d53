// Filling a tab of the company search: TabOfName over the whole directory, then the
// tab's entries sorted by name. Target: at most 5 ms over 3,000 names.
#include <benchmark/benchmark.h>

#include <random>

#include "base/format.h"
#include "base/text.h"
#include "directory/code_directory.h"

namespace {

using tolvan::TCodeEntry;

// 3,000 names like a listing: mostly Hangul of two to six syllables, some Latin.
std::vector<TCodeEntry> Directory() {
    std::mt19937 rng(949);
    std::uniform_int_distribution<int> lead(0xB0, 0xC8), trail(0xA1, 0xFE), len(2, 6), kind(0, 9),
        letter(0, 25);
    std::vector<TCodeEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        std::string name;
        int n = len(rng);
        if (kind(rng) == 0) {
            for (int j = 0; j < n + 2; ++j)
                name += static_cast<char>((j ? 'a' : 'A') + letter(rng));
        } else {
            for (int j = 0; j < n; ++j) {
                name += static_cast<char>(lead(rng));
                name += static_cast<char>(trail(rng));
            }
        }
        entries.push_back({i % 2 == 0, tolvan::Printf("%06d", i * 37), name});
    }
    return entries;
}

void BM_FillOneTab(benchmark::State& state) {
    const auto all = Directory();
    int tab = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto entries = tolvan::EntriesOfTab(all, tab);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_FillOneTab)->Arg(0)->Arg(6)->Arg(14)->Unit(benchmark::kMillisecond);

void BM_TabOfNameWholeDirectory(benchmark::State& state) {
    const auto all = Directory();
    for (auto _ : state) {
        int sum = 0;
        for (const auto& e : all) sum += tolvan::TabOfName(e.Name);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TabOfNameWholeDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
