// Lock mode with continuous play over the stand-in's default list (three entries of 6 to
// 8 seconds) for 2 minutes, the player in a shown cover panel.
// - rss_added_mb: the most resident memory held above the unlocked program, of this process
//   and the web engine's processes together, each shared page counted once (PSS).
// - rss_after_mb: what is still held 10 s after unlocking.
// - entries_played: how many entries started.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/playlist_controller.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "gui/resources.h"
#include "gui/web.h"
#include "process_memory.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

// Made and released in main, because _Exit runs no static destructors.
std::unique_ptr<test::SandboxServer> server;

// Keeps events running for at least `ms`, so timers and page loads go on; a plain sleep on this
// thread would hold them up.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The counters are the result here, not the time: the fixed waits alone add up to 133 s. The
// baseline is read with the list loaded and the program unlocked, so the added memory is that of
// locked play.
void BM_LockedContinuousPlay(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 600);
        auto* panel = new QWidget(&window);
        panel->setGeometry(0, 40, 800, 560);
        auto* cbSongs = new QComboBox(&window);
        auto* chkNext = new QCheckBox(&window);
        auto* btnSong = new QToolButton(&window);
        bool locked = false;
        // The player asks for the lock state through this callback, which refers to the local
        // flag; the flag is declared first and so outlives the player.
        PlaylistController player(&window, panel, cbSongs, chkNext, btnSong,
                                  [&locked] { return locked; });
        window.show();
        Settings().songIndex = 0;
        Settings().autoPlay = true;
        player.Start();
        QElapsedTimer limit;
        limit.start();
        while (!player.Loaded() && limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        Wait(1000);
        const long before = test::ProcessTreePssKb(getpid());
        int played = 0;
        // Connected after the list has loaded, so filling the box is not counted. The entry
        // already current raises no signal, hence the + 1 below: 16 changes mean 17 entries.
        QObject::connect(cbSongs, &QComboBox::currentIndexChanged, [&] { ++played; });

        // The sampler has its own thread, so reading the memory does not hold up the UI thread. It
        // is the sole writer of `peak` once started, so a separate load and store lose nothing. A
        // rise that falls away between two samples, about half a second apart, can be missed.
        std::atomic<bool> sampling{true};
        std::atomic<long> peak{before};
        std::thread sampler([&] {
            while (sampling) {
                peak = std::max(peak.load(), test::ProcessTreePssKb(getpid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        // The flag changes before LockApplied, here and at the unlock, so a callback made during
        // the call sees the new state.
        locked = true;
        player.LockApplied(true);
        Wait(120000);
        locked = false;
        player.LockApplied(false);
        Wait(10000);
        // Objects given to deleteLater may still be pending, as no exec loop runs here; this
        // deletes them before the last reading, and the next wait lets the engine's processes
        // react.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Wait(2000);
        sampling = false;
        // The join must come before `sampler` goes out of scope: destroying a joinable std::thread
        // ends the program.
        sampler.join();
        state.counters["entries_played"] = played + 1;
        state.counters["rss_added_mb"] = double(peak - before) / 1024.0;
        state.counters["rss_after_mb"] = double(test::ProcessTreePssKb(getpid()) - before) / 1024.0;
    }
}
BENCHMARK(BM_LockedContinuousPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when QApplication is made, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
    QApplication app(argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    SetProgramFolder(tmpl + "/", tmpl + "/");
    OpenResourceLibrary();
    server = std::make_unique<test::SandboxServer>();
    InstallConfig config = DefaultInstallConfig();
    config.serviceHost = server->BaseUrl();
    config.videoHost = server->BaseUrl();
    SetInstall(config);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    std::_Exit(0);
}
