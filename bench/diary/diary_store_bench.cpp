// The diary manager's index rebuild over ten years of day files (3,650): the work of
// one paced step, the listing before the first step, the closing write, and one search
// step. Each runs on the window's thread between the pauses.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "base/cipher.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "diary/diary_store.h"

namespace {

constexpr int kDays = 3650;

// Days of ten lines of 30 Korean characters (the field's 300), each line protected.
class DiaryHome {
public:
    DiaryHome() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
        tolvan::SetProgramFolder(path_, path_);
        tolvan::EnsureDirectory(tolvan::DiaryFolderPath());
        std::string chars;
        for (int i = 0; i < 30; ++i) chars += tolvan::K(u8"매");
        const double first = tolvan::EncodeDate(2015, 1, 1);
        for (int d = 0; d < kDays; ++d) {
            std::vector<std::string> lines;
            for (int l = 0; l < 10; ++l)
                lines.push_back(tolvan::Protect(tolvan::Printf("%d ", l) + chars, "vesqo"));
            tolvan::WriteLines(tolvan::DiaryDayPath(first + d), lines);
        }
    }
    ~DiaryHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

DiaryHome& Home() {
    static DiaryHome home;
    return home;
}

void BM_RebuildStep(benchmark::State& state) {
    Home();
    tolvan::DiaryIndexRebuild rebuild;
    if (rebuild.Count() != kDays) state.SkipWithError("days not listed");
    std::size_t n = 0;
    for (auto _ : state) {
        rebuild.Step(n);
        n = (n + 1) % rebuild.Count();
    }
}
BENCHMARK(BM_RebuildStep)->Unit(benchmark::kMicrosecond);

void BM_RebuildListing(benchmark::State& state) {
    Home();
    for (auto _ : state) {
        tolvan::DiaryIndexRebuild rebuild;
        benchmark::DoNotOptimize(rebuild.Count());
    }
}
BENCHMARK(BM_RebuildListing)->Unit(benchmark::kMillisecond);

void BM_RebuildFinish(benchmark::State& state) {
    Home();
    tolvan::DiaryIndexRebuild rebuild;
    for (std::size_t n = 0; n < rebuild.Count(); ++n) rebuild.Step(n);
    for (auto _ : state) {
        state.PauseTiming();
        tolvan::RemoveFile(tolvan::DiaryIndexPath());
        state.ResumeTiming();
        if (!rebuild.Finish().ok) state.SkipWithError("index not written");
    }
}
BENCHMARK(BM_RebuildFinish)->Unit(benchmark::kMillisecond);

void BM_SearchStep(benchmark::State& state) {
    Home();
    const auto words = tolvan::SplitDiarySearchWords(tolvan::K(u8"매매 9,없는말"));
    const double first = tolvan::EncodeDate(2015, 1, 1);
    int d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tolvan::DiaryDayMatches(first + d, words));
        d = (d + 1) % kDays;
    }
}
BENCHMARK(BM_SearchStep)->Unit(benchmark::kMicrosecond);

}  // namespace
