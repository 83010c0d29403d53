// The schedule window with a hostile holiday list (200,000 lines of 366 days each): how
// long the window leaves input unanswered at start (until the list is in and the month
// shows its marks) and on each next-year click (until the new year's marks show). A
// probe event is posted again as soon as it is processed; the longest wait of a probe
// is the longest the window would take to answer a key or a click. Runs on the
// offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/format.h"
#include "base/install.h"
#include "base/paths.h"
#include "fixtures.h"
#include "gui/async.h"
#include "sandbox_server.h"
#include "schedule/ui/schedule.h"
#include "schedule/year_cache.h"

using namespace tolvan;

namespace {

// Posts a probe, and again whenever it has been processed; keeps the longest wait.
class Probe {
public:
    void Start() {
        running_ = true;
        Post();
    }
    void Stop() { running_ = false; }
    double SlowestMs() const { return slowest_; }
    void Reset() { slowest_ = 0; }

private:
    void Post() {
        clock_.start();
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                slowest_ = std::max(slowest_, clock_.nsecsElapsed() / 1e6);
                if (running_) Post();
            },
            Qt::QueuedConnection);
    }
    QElapsedTimer clock_;
    bool running_ = false;
    double slowest_ = 0;
};

// Runs the event loop with the probe until `done` holds; the longest wait.
template <class Done>
double Measure(Done done, int limitMs = 60000) {
    Probe probe;
    probe.Start();
    QElapsedTimer total;
    total.start();
    while (!done() && total.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents);
    probe.Stop();
    QApplication::processEvents();
    return probe.SlowestMs();
}

void BM_StartWithHugeHolidayList(benchmark::State& state) {
    double slowest = 0;
    for (auto _ : state) {
        ClearYearCaches();
        ScheduleStore store;
        DayAlarmList alarms;
        auto w = std::make_unique<TFrmSchedule>(nullptr, store, alarms, nullptr);
        w->show();
        QApplication::processEvents();
        QSignalSpy loaded(w.get(), &TFrmSchedule::holidaysLoaded);
        QElapsedTimer call;
        call.start();
        w->StartUp();
        double ms = call.nsecsElapsed() / 1e6;
        ms = std::max(ms, Measure([&] { return loaded.count() > 0 && !w->MarksPending(); }));
        if (store.holidays.size() != 200000) state.SkipWithError("the list did not arrive");
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1000);
        store.entries.clear();
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_StartWithHugeHolidayList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_NextYearWithHugeHolidayList(benchmark::State& state) {
    ClearYearCaches();
    ScheduleStore store;
    DayAlarmList alarms;
    TFrmSchedule w(nullptr, store, alarms, nullptr);
    w.show();
    QSignalSpy loaded(&w, &TFrmSchedule::holidaysLoaded);
    w.StartUp();
    Measure([&] { return loaded.count() > 0 && !w.MarksPending(); });
    if (store.holidays.size() != 200000) {
        state.SkipWithError("the list did not arrive");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        // Every click a year not built yet.
        QElapsedTimer call;
        call.start();
        w.ShowMonth(1, 0, w.View().shownDate);
        double ms = call.nsecsElapsed() / 1e6;
        ms = std::max(ms, Measure([&] { return !w.MarksPending(); }));
        if (w.View().cellMarks[10].empty()) state.SkipWithError("no marks after the build");
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["slowest_ms"] = slowest;
    store.entries.clear();
}
BENCHMARK(BM_NextYearWithHugeHolidayList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TempHome home;
    SetProgramFolder(home.Path(), CurrentExecutableFolder());
    std::filesystem::create_directories(home / "schedule");
    SettableClock clock(EncodeDate(2013, 12, 31) + 0.5);
    SetAppClock(&clock);

    auto sandbox = std::make_unique<test::SandboxServer>();
    InstallConfig config = DefaultInstallConfig();
    config.serviceHost = sandbox->BaseUrl();
    SetInstall(config);
    std::string list;
    for (int i = 0; i < 200000; ++i) list += Printf("ho%05d=0|366|1/1|h%d\r\n", i % 100000, i);
    if (!sandbox->Set("/program/holiday.dat", 200, list)) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WaitForRequests(5000);
    SetAppClock(nullptr);
    sandbox.reset();
    std::_Exit(0);
}
