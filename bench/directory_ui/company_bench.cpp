// A row chosen in the company search while the quote host accepts and never answers:
// the time from the choice until an event posted right after it has been processed, that
// is, until the window answers input again. Runs on the offscreen platform unless another
// one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "directory/ui/company.h"
#include "fixtures.h"
#include "gui/async.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

void BM_ChooseRowWithStalledQuotes(benchmark::State& state) {
    TFrmCompany window(nullptr);
    window.show();
    QApplication::processEvents();
    auto* grid = window.findChild<QTableWidget*>("HygCompany");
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
    state.counters["stalled"] = RequestsInFlight();
}
BENCHMARK(BM_ChooseRowWithStalledQuotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TempHome home;
    std::string code;
    for (const char8_t* line :
         {u8"000270=0|기아", u8"010130=0|고려아연", u8"011780=0|금호석유", u8"000500=1|가온전선"})
        code += K(line) + "\r\n";
    WriteFileAtomic(home / "code.dat", code);

    auto sandbox = std::make_unique<test::SandboxServer>();
    InstallConfig config = DefaultInstallConfig();
    config.quoteHost = sandbox->BaseUrl();
    config.serviceHost = sandbox->BaseUrl();
    SetInstall(config);
    // Accepts and never answers within the request's time limit.
    sandbox->Delay("/item/main.nhn", 600000);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Requests still stalled end with the stand-in; nothing waits for them.
    sandbox.reset();
    std::_Exit(0);
}
