// ShowDate of the diary calendar, forced, for a month whose every cell has trades,
// schedule marks (single and several, every category, holidays) and a diary day: with
// the year caches there, without them (built first), and with the panel painted. Runs
// on the offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QTemporaryDir>

#include "base/datetime.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "diary/diary_store.h"
#include "diary/trade_store.h"
#include "diary/ui/calendar_panel.h"
#include "schedule/schedule_store.h"
#include "schedule/year_cache.h"

using namespace tolvan;

namespace {

const double kShown = EncodeDate(2014, 3, 12);

struct MarkedMonth {
    MarkedMonth() {
        // Every day of the year from February to April: three trades, one or two entries.
        const double first = EncodeDate(2014, 2, 1), last = EncodeDate(2014, 4, 30);
        int n = 0;
        for (double d = first; d <= last; ++d) {
            for (int k = 0; k < 3; ++k) {
                TradeRow* r = AddTradeRow(store, Printf6(n), "stock" + std::to_string(n));
                r->tradeDate = d;
                r->buyPrice = 10000 + n;
                r->quantity = 1 + k;
                ++n;
            }
            for (int k = 0; k < (int(d) % 3 == 0 ? 2 : 1); ++k) {
                ScheduleEntry e;
                e.id = "sc" + std::to_string(10000 + int(schedule.entries.size()));
                e.start = e.end = d;
                // Payment days (3) could move off their day.
                static const int categories[] = {0, 1, 2, 4};
                e.category = categories[schedule.entries.size() % 4];
                e.title = "entry";
                schedule.entries.push_back(e);
            }
            SaveDiaryText({"day", "text"}, d);
        }
        schedule.holidays = ParseHolidayLines({K(u8"ho00001=0|1|3/1|삼일절")});
    }
    static std::string Printf6(int n) {
        std::string s = std::to_string(n % 1000000);
        return std::string(6 - s.size(), '0') + s;
    }
    TradeStore store;
    ScheduleStore schedule;
};

MarkedMonth& Data() {
    static MarkedMonth data;
    return data;
}

void RemoveCaches() {
    ClearYearCaches();
    for (int y : {2013, 2014, 2015}) std::filesystem::remove(TradeYearCachePath(y));
}

void BM_ShowDateForced(benchmark::State& state) {
    DiaryCalendarPanel panel(nullptr, Data().store, Data().schedule);
    panel.ShowDate(kShown, true);
    for (auto _ : state) panel.ShowDate(kShown, true);
    int marks = 0;
    for (int i = 0; i < kCalendarCells; ++i)
        marks += !panel.Month().trades[i].empty() + panel.Month().diary[i] +
                 !panel.Month().schedule.cellMarks[i].empty();
    state.counters["marks"] = marks;
}
BENCHMARK(BM_ShowDateForced)->Unit(benchmark::kMillisecond);

void BM_ShowDateForcedAndPainted(benchmark::State& state) {
    DiaryCalendarPanel panel(nullptr, Data().store, Data().schedule);
    for (auto _ : state) {
        panel.ShowDate(kShown, true);
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(BM_ShowDateForcedAndPainted)->Unit(benchmark::kMillisecond);

void BM_ShowDateBuildingTheCaches(benchmark::State& state) {
    DiaryCalendarPanel panel(nullptr, Data().store, Data().schedule);
    for (auto _ : state) {
        state.PauseTiming();
        RemoveCaches();
        state.ResumeTiming();
        panel.ShowDate(kShown, true);
    }
}
BENCHMARK(BM_ShowDateBuildingTheCaches)->Unit(benchmark::kMillisecond);

// The schedule window builds a year of this many holidays on its UI thread too.
void BM_ShowDateBuildingWith20000Holidays(benchmark::State& state) {
    ScheduleStore schedule = Data().schedule;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back(Printf("ho%05d=0|1|%d/%d|holiday", i % 100000, i % 12 + 1, i % 28 + 1));
    schedule.holidays = ParseHolidayLines(lines);
    DiaryCalendarPanel panel(nullptr, Data().store, schedule);
    for (auto _ : state) {
        state.PauseTiming();
        RemoveCaches();
        state.ResumeTiming();
        panel.ShowDate(kShown, true);
    }
}
BENCHMARK(BM_ShowDateBuildingWith20000Holidays)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path().toStdString() + "/", CurrentExecutableFolder());
    for (const char* folder : {"schedule", "trade", "diary"})
        std::filesystem::create_directories(home.path().toStdString() + "/" + folder);
    LoadSettings();
    Data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
