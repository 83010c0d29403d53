// A poll of both disclosure lists, three pages each, against the stand-in's script-built
// pages, with the real 5-second reads.
// - ui_lateness_ms: the longest a 10 ms timer of a shown window fired late during the
//   poll, that is, how long input could have waited.
// - rss_added_mb: the resident memory the poll added at its peak, of this process and the
//   web engine's processes together, each shared page counted once (PSS); rss_after_mb:
//   what was still added 10 s after the poll ended (pages closed).
// - pages_left: hidden pages still open 10 s after the poll.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "directory/ui/notifyobj.h"
#include "gui/web.h"
#include "process_memory.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

std::unique_ptr<test::SandboxServer> server;

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_PollBothLists(benchmark::State& state) {
    QWidget window;
    window.resize(400, 200);
    window.show();
    Wait(200);
    for (auto _ : state) {
        const long before = test::ProcessTreePssKb(getpid());
        long peak = before;
        qint64 lateness = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { lateness = std::max(lateness, sinceTick.restart() - 10); });
        // Sampled on a thread of its own: reading /proc must not make the probe late.
        std::atomic<bool> sampling{true};
        std::atomic<long> sampledPeak{before};
        std::thread sampler([&] {
            while (sampling) {
                sampledPeak = std::max(sampledPeak.load(), test::ProcessTreePssKb(getpid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        TNotifyObj y, k;
        int ended = 0;
        for (TNotifyObj* p : {&y, &k})
            QObject::connect(p, &TNotifyObj::pollEnded, [&] { ++ended; });
        probe.start();
        y.StartPoll(QString::fromStdString(server->Url("/dsac001/mainY.do")));
        k.StartPoll(QString::fromStdString(server->Url("/dsac001/mainK.do")));
        QElapsedTimer limit;
        limit.start();
        while (ended < 2 && limit.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        probe.stop();
        state.counters["lines"] = double(y.NewLines().size() + k.NewLines().size());
        Wait(10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["pages_left"] = BrowserWindow::OpenWindows().size();
        sampling = false;
        sampler.join();
        peak = sampledPeak;
        state.counters["ui_lateness_ms"] = double(lateness);
        state.counters["rss_added_mb"] = double(peak - before) / 1024.0;
        state.counters["rss_after_mb"] = double(test::ProcessTreePssKb(getpid()) - before) / 1024.0;
    }
}
BENCHMARK(BM_PollBothLists)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
    QApplication app(argc, argv);
    server = std::make_unique<test::SandboxServer>();
    // A first page loads the engine, so the poll measures the pages, not the start-up.
    {
        auto* warm = new BrowserWindow(true);
        warm->SetHiddenPage();
        warm->Navigate(QString::fromStdString(server->Url("/dsac001/mainY.do")));
        QElapsedTimer t;
        t.start();
        while (!warm->LoadFinished() && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        warm->Quit();
        Wait(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    std::_Exit(0);
}
