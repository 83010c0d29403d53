// ShowMonth and one painting of the calendar, for months holding 200 marks each (single
// and several marks a day, every category). Runs on the offscreen platform unless
// another one is asked for.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/paths.h"
#include "schedule/ui/schedule.h"
#include "schedule/year_cache.h"

using namespace tolvan;

namespace {

ScheduleStore MakeStore() {
    ScheduleStore store;
    // Counts across both months, so ids stay unique: sc10001 to sc10400.
    int n = 0;
    for (int month : {2, 3}) {
        for (int i = 0; i < 200; ++i) {
            ScheduleEntry e;
            e.id = "sc" + std::to_string(10000 + ++n);
            e.created = EncodeDate(2013, 1, 1);
            // The day takes four values, 1, 8, 15 and 22, so each of them holds fifty of the
            // month's 200 entries.
            e.start = e.end = EncodeDate(2014, month, 1 + (i * 7) % 28);
            e.category = i % 4;
            e.title = "entry" + std::to_string(i);
            store.entries.push_back(e);
        }
    }
    return store;
}

void BM_ShowMonth(benchmark::State& state) {
    ScheduleStore store = MakeStore();
    DayAlarmList alarms;
    // Declared after the store and the alarms, so the window is destroyed before them.
    TFrmSchedule w(nullptr, store, alarms, nullptr);
    QWidget* grid = w.findChild<QWidget*>("SgDate");
    // Both months shown lie in 2014, so the year is built here, ahead of the timed loop.
    BuildYearCache(store, 2014);
    double date = EncodeDate(2014, 2, 10);
    for (auto _ : state) {
        // The date starts in February, so the first pass shows March and every later one switches
        // back or forth; no pass shows the month already on view.
        date = DecodeDateTime(date).month == 2 ? EncodeDate(2014, 3, 10) : EncodeDate(2014, 2, 10);
        w.ShowMonth(0, 0, date);
        // grab() paints the widget into a pixmap at once, even though the window is never shown,
        // so the painting falls inside the timing.
        benchmark::DoNotOptimize(grid->grab());
    }
    state.counters["marks"] = 0;
    // Counted after the loop, from the month shown last.
    for (const auto& m : w.View().cellMarks)
        state.counters["marks"] += double(SplitMarks(m).size());
    store.entries.clear();  // nothing to save at the end
}
BENCHMARK(BM_ShowMonth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path().toStdString() + "/", CurrentExecutableFolder());
    std::filesystem::create_directories(home.path().toStdString() + "/schedule");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
