// The company search while the quote host accepts and never answers.
// - BM_ChooseRowWithStalledQuotes: the time from a row choice until an event posted right
//   after it has been processed, that is, until the window answers input again.
// - BM_ServerClock*: one server-clock request on its lane, from the ask until its answer
//   is on the UI thread; alone with a healthy service host, and after 100 rows passed in
//   the company search with the quote host stalled (on the service lane, and on the page
//   lane to show that the search holds no more than one page worker).
// Runs on the offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/files.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "directory/ui/company.h"
#include "fixtures.h"
#include "gui/async.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

constexpr int kRowsPassed = 100;

QTableWidget* Grid(TFrmCompany& window) {
    return window.findChild<QTableWidget*>("HygCompany");
}

void BM_ChooseRowWithStalledQuotes(benchmark::State& state) {
    TFrmCompany window(nullptr);
    window.show();
    QApplication::processEvents();
    QTableWidget* grid = Grid(window);
    int rows = grid ? grid->rowCount() : 0;
    if (rows < 2) {
        state.SkipWithError("no rows in the tab");
        return;
    }
    int row = 0;
    double slowest = 0;
    for (auto _ : state) {
        row = (row + 1) % rows;  // another row each time: the same row asks only once
        QElapsedTimer clock;
        clock.start();
        grid->setCurrentCell(row, 1);
        bool answered = false;
        QMetaObject::invokeMethod(
            &window, [&answered] { answered = true; }, Qt::QueuedConnection);
        while (!answered) QApplication::processEvents(QEventLoop::AllEvents);
        double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["in_flight"] = RequestsInFlight();
}
BENCHMARK(BM_ChooseRowWithStalledQuotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// One AskServerClock on `lane`: seconds from the ask until the answer is on the UI thread.
double TimeServerClock(QObject* context, Lane lane, bool& answered) {
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    RunRequest(
        context, [] { return AskServerClock(); },
        [&done, &answered](std::optional<double> now) {
            done = true;
            answered = now.has_value();
        },
        lane);
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void RunServerClock(benchmark::State& state, bool passRows, Lane lane) {
    TFrmCompany window(nullptr);
    window.show();
    QApplication::processEvents();
    QTableWidget* grid = Grid(window);
    if (passRows && (!grid || grid->rowCount() <= kRowsPassed)) {
        state.SkipWithError("too few rows in the tab");
        return;
    }
    double slowest = 0;
    int unanswered = 0;
    int start = 0;
    for (auto _ : state) {
        if (passRows) {
            // The cursor passes 100 rows, each a choice that asks for its price.
            state.PauseTiming();
            for (int i = 1; i <= kRowsPassed; ++i) {
                grid->setCurrentCell((start + i) % grid->rowCount(), 1);
                QApplication::processEvents();
            }
            start += kRowsPassed;
            state.ResumeTiming();
        }
        bool answered = false;
        double seconds = TimeServerClock(&window, lane, answered);
        if (!answered) ++unanswered;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["unanswered"] = unanswered;
    state.counters["in_flight"] = RequestsInFlight();
}

void BM_ServerClockHealthy(benchmark::State& state) {
    RunServerClock(state, false, Lane::Service);
}
void BM_ServerClockAfter100StalledRows(benchmark::State& state) {
    RunServerClock(state, true, Lane::Service);
}
void BM_ServerClockOnPageLaneAfter100StalledRows(benchmark::State& state) {
    RunServerClock(state, true, Lane::Pages);
}
BENCHMARK(BM_ServerClockHealthy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ServerClockAfter100StalledRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_ServerClockOnPageLaneAfter100StalledRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TempHome home;
    // 160 names under the first tab, so the cursor has 100 rows to pass.
    std::string code;
    for (const char8_t* line :
         {u8"000270=0|기아", u8"010130=0|고려아연", u8"011780=0|금호석유", u8"000500=1|가온전선"})
        code += K(line) + "\r\n";
    for (int i = 0; i < 156; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%06d=1|", 900000 + i);
        code += line + K(u8"가나") + std::to_string(1000 + i) + "\r\n";
    }
    WriteFileAtomic(home / "code.dat", code);

    // Two hosts: the quote host accepts and never answers within the request's time
    // limit; the service host (the clock) is healthy.
    auto quotes = std::make_unique<test::SandboxServer>();
    auto service = std::make_unique<test::SandboxServer>(2);
    InstallConfig config = DefaultInstallConfig();
    config.quoteHost = quotes->BaseUrl();
    config.serviceHost = service->BaseUrl();
    SetInstall(config);
    quotes->Delay("/item/main.nhn", 600000);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Requests still stalled end with the stand-ins; nothing waits for them.
    quotes.reset();
    service.reset();
    std::_Exit(0);
}
