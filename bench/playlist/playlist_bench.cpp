// - BM_LoadPlaylist: LoadPlaylist of a list file of 5,000 entries (Korean texts).
// - BM_OpenWindow: the playlist window made on those entries, shown, up to its first
//   paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "gui/resources.h"
#include "playlist/playlist_store.h"
#include "playlist/ui/mgrsongs.h"

using namespace tolvan;

namespace {

constexpr int kEntries = 5000;

// The library may call a benchmark function several times while it looks for an iteration count,
// and both benchmarks need the list, so the flag keeps it to one file per process. A failure
// aborts, since there would be nothing to measure.
void MakeList() {
    static bool made = false;
    if (made) return;
    made = true;
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    SetProgramFolder(tmpl + "/", tmpl + "/");
    std::vector<std::string> lines;
    // For i = 61 the key is mv00062, both texts end in 61, the id is abcDEF_12-1 and the length is
    // 7:01.
    for (int i = 0; i < kEntries; ++i)
        lines.push_back(Printf("mv%.5d=", i + 1) + K(u8"가수 이름 ") + std::to_string(i) + "|" +
                        K(u8"아주 긴 노래 제목이 여기에 ") + std::to_string(i) + "|abcDEF_12-" +
                        std::to_string(i % 10) + "|" + Printf("%d:%.2d", i % 9, i % 60));
    if (!WriteLines(ProgramFolder() + "big.lst", lines)) std::abort();
}

void BM_LoadPlaylist(benchmark::State& state) {
    MakeList();
    for (auto _ : state) {
        auto songs = LoadPlaylist("big.lst");
        if (songs.size() != kEntries) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(songs);
    }
}
BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond);

// Notes the first paint event of the object it is installed on; paints of child widgets do not
// reach it. Returning false lets the window handle the event as usual.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The entries are loaded before the loop, so reading the file is not part of the time.
void BM_OpenWindow(benchmark::State& state) {
    MakeList();
    const auto songs = LoadPlaylist("big.lst");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FirstPaint paint;
        auto* w = new TFrmSongs(nullptr, songs, "big.lst");
        // Installed before show, so the first paint cannot be missed.
        w->installEventFilter(&paint);
        w->show();
        while (!paint.painted && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Taken before the window is torn down; with UseManualTime this value is what counts.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        w->removeEventFilter(&paint);
        delete w;
        // Clears deletions the window left pending, so the next pass does not pay for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OpenResourceLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Leaves without running static destructors or that of `app`.
    std::_Exit(0);
}
