// LunarToSolar across the table, and BuildYearCache over 1,000 entries of every kind of
// recurrence with the public holidays, in a temporary program folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "base/datetime.h"
#include "base/paths.h"
#include "base/text.h"
#include "schedule/lunar.h"
#include "schedule/year_cache.h"

using namespace tolvan;

namespace {

void BM_LunarToSolar(benchmark::State& state) {
    // The counter runs on through all iterations, so each call gets a new mix. Years advance by 37
    // modulo 170, and since 37 and 170 share no factor, 170 iterations visit every year of the
    // span once: i = 5 gives offset 15.
    int i = 0;
    for (auto _ : state) {
        // Years from both anchors, late months: the longest walks.
        const int year = kLunarFirstYear + (i * 37) % 170;
        // Days stop at 29 because a lunar month has 29 or 30 days, so each date exists in whatever
        // month it falls.
        LunarConversion r = LunarToSolar(year, 1 + i % 12, 1 + i % 29, false);
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_LunarToSolar);

// Builds the same store on every run, with each field derived from the loop index, so timings of
// different runs compare the same work.
ScheduleStore MixedStore(int count) {
    ScheduleStore store;
    store.holidays = ParseHolidayLines(
        {"ho00001=0|1|1/1|a", "ho00002=1|3|1/1|b", "ho00003=0|1|3/1|c", "ho00004=1|1|4/8|d",
         "ho00005=0|1|5/5|e", "ho00006=0|1|6/6|f", "ho00007=0|1|8/15|g", "ho00008=1|3|8/15|h",
         "ho00009=0|1|10/3|i", "ho00010=0|1|10/9|j", "ho00011=0|1|12/25|k"});
    const int codes[] = {0, 1, 13, 200, 215, 231, 305, 322, 341, 17};
    for (int i = 0; i < count; ++i) {
        ScheduleEntry e;
        e.id = "sc" + std::to_string(10000 + i);
        e.created = EncodeDate(2013, 1, 1);
        // Days stay within 1 to 28, so the date is valid in February too. Entry 5 starts on 6
        // June, ends on 8 June and has days = 2.
        e.start = EncodeDate(2014, 1 + i % 12, 1 + i % 28);
        e.end = e.start + i % 3;
        e.days = i % 3;
        // 17 shares no factor with the ten recurrence codes, so within 170 entries the lunar flag
        // meets every code.
        e.lunar = i % 17 == 0;
        e.category = i % 5;
        e.recurrence = codes[i % 10];
        e.title = K(u8"일정") + std::to_string(i);
        store.entries.push_back(e);
    }
    return store;
}

void BM_BuildYearCache(benchmark::State& state) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "tolvan-bench-schedule-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; afterwards folder holds the real path.
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SetProgramFolder(folder + "/", folder + "/");
    const ScheduleStore store = MixedStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing is kept out of the timing and done before every build, so no iteration starts
        // with caches left by the one before.
        ClearYearCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuildYearCache(store, 2014));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildYearCache)->Arg(1000)->Unit(benchmark::kMillisecond);

// A hostile holiday list: 200,000 lines of 366 days each, with the 1,000 entries.
void BM_BuildYearCacheHugeHolidayList(benchmark::State& state) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "tolvan-bench-schedule-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        // SkipWithError only marks the run as failed; the return is what keeps the code below from
        // using a folder that was not made.
        state.SkipWithError("no temporary folder");
        return;
    }
    SetProgramFolder(folder + "/", folder + "/");
    ScheduleStore store = MixedStore(1000);
    std::vector<std::string> lines;
    for (int i = 0; i < 200000; ++i)
        lines.push_back("ho" + std::to_string(10000 + i % 90000) + "=" + (i % 2 ? "1" : "0") +
                        "|366|" + std::to_string(1 + i % 12) + "/1|h");
    // Replaces the eleven holidays MixedStore put in; its entries stay.
    store.holidays = ParseHolidayLines(lines);
    for (auto _ : state) {
        state.PauseTiming();
        ClearYearCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuildYearCache(store, 2014));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildYearCacheHugeHolidayList)->Unit(benchmark::kMillisecond);

void BM_ParseHugeHolidayList(benchmark::State& state) {
    std::vector<std::string> lines;
    // The lines are made before the loop, so only the parse is timed.
    for (int i = 0; i < 200000; ++i)
        lines.push_back("ho" + std::to_string(10000 + i % 90000) + "=0|366|1/1|h");
    for (auto _ : state) benchmark::DoNotOptimize(ParseHolidayLines(lines));
}
BENCHMARK(BM_ParseHugeHolidayList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
