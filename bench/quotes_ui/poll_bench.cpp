// The window's answer to input while a pass runs (the delay of a 10 ms timer on the UI
// thread), and the CPU used over a minute in the tray with the clock tick asking the
// stand-in service once a second.
#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <memory>

#include "app/diary_controller.h"
#include "app/main_window.h"
#include "app/polling.h"
#include "app/tray.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "diary/trade_store.h"
#include "gui/dialogs.h"
#include "gui/sound.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

struct Program {
    QTemporaryDir dir;
    std::unique_ptr<TFrmMain> main;
    BoxScript boxes;
    explicit Program(const std::string& host) {
        const std::string folder = QDir(dir.path()).absolutePath().toStdString() + "/";
        std::ofstream(folder + "install.ini")
            << "[Install]\r\nserviceHost=" << host << "\r\nquoteHost=" << host << "\r\n";
        SetProgramFolder(folder, CurrentExecutableFolder());
        SetInstall(LoadInstallConfig(folder));
        LoadSettings();
        Account().pushOn = false;
        SoundPlayer::SetSilent(true);
        main = std::make_unique<TFrmMain>();
    }
};

// Runs the event loop until `done` while a 10 ms timer measures how late the UI thread
// serves it.
double MaxUiDelayMs(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    double worst = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, double(now - last - 10));
        last = now;
        if (done()) loop.quit();
    });
    probe.start();
    loop.exec();
    return worst;
}

// range(1): the stock diary window shown, its grid filled row by row as the quotes come.
void PollPass(benchmark::State& state) {
    const int delayMs = int(state.range(0));
    const bool diaryShown = state.range(1) != 0;
    tolvan::test::SandboxServer sandbox;
    if (delayMs) sandbox.Delay("/item/main.nhn", delayMs);
    Program p(sandbox.BaseUrl());
    for (int i = 0; i < 20; ++i)
        AddTradeRow(p.main->State().tradeStore, std::to_string(5930 + i * 11).insert(0, "00"),
                    K(u8"종목"));
    if (diaryShown) p.main->Diary()->Show();
    double worst = 0;
    for (auto _ : state) {
        bool ended = false;
        auto c = QObject::connect(p.main->Polling(), &PollingController::passEnded,
                                  [&] { ended = true; });
        p.main->Polling()->StartPollPass();
        worst = std::max(worst, MaxUiDelayMs([&] { return ended; }));
        QObject::disconnect(c);
    }
    state.counters["max_ui_delay_ms"] = worst;
}
BENCHMARK(PollPass)
    ->Args({0, 0})
    ->Args({5000, 0})
    ->Args({0, 1})
    ->Args({5000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A quote host that answers every row with a hostile page: 100,000 opening tags and no
// closing one (400 KB), or the same up to the reply cap. The parse runs on the worker.
void PollPassHostilePage(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0));
    tolvan::test::SandboxServer sandbox;
    std::string page = "<dl><dd>" + K(u8"현재가 700");
    while (page.size() + 9 < bytes) page += "<dd>";
    sandbox.Set("/item/main.nhn", 200, page + "</dl>");
    Program p(sandbox.BaseUrl());
    for (int i = 0; i < 5; ++i)
        AddTradeRow(p.main->State().tradeStore, std::to_string(5930 + i * 11).insert(0, "00"),
                    K(u8"종목"));
    double worst = 0;
    for (auto _ : state) {
        bool ended = false;
        auto c = QObject::connect(p.main->Polling(), &PollingController::passEnded,
                                  [&] { ended = true; });
        p.main->Polling()->StartPollPass();
        worst = std::max(worst, MaxUiDelayMs([&] { return ended; }));
        QObject::disconnect(c);
    }
    state.counters["max_ui_delay_ms"] = worst;
}
BENCHMARK(PollPassHostilePage)
    ->Arg(400 * 1024)
    ->Arg(32 * 1024 * 1024 - 1024)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void TrayIdleMinute(benchmark::State& state) {
    tolvan::test::SandboxServer sandbox;
    Program p(sandbox.BaseUrl());
    p.main->TmrApp()->start();
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer t;
        t.start();
        // A plain event loop: a probe timer of its own would cost more than the tick.
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        getrusage(RUSAGE_SELF, &after);
        auto cpu = [](const rusage& r) {
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec +
                   (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        state.counters["cpu_percent"] = 100.0 * (cpu(after) - cpu(before)) / (t.elapsed() / 1000.0);
        state.counters["clock_requests"] = double(sandbox.Requests("/program/whattime.php").size());
    }
}
BENCHMARK(TrayIdleMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TrayController::SetAvailableForTests(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
