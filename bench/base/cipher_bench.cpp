// One protected line costs a full Blowfish key schedule; files are read line by line.
#include <benchmark/benchmark.h>

#include "base/cipher.h"

namespace {

const std::string kLine(80, 'x');

void BM_Protect80(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::Protect(kLine, "vesqo"));
}
BENCHMARK(BM_Protect80);

void BM_Unprotect80(benchmark::State& state) {
    const std::string text = tolvan::Protect(kLine, "vesqo");
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::Unprotect(text, "vesqo"));
}
BENCHMARK(BM_Unprotect80);

}  // namespace

BENCHMARK_MAIN();
