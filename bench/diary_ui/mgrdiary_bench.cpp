// Key presses are posted to the manager's search field from another thread every 10 ms
// while a real paced rebuild of 3,650 days runs (the listing, every step, the index
// write and the refresh of every row); the figure is how late the window handles them.
// The argument is the pause between steps: 100 is the program's own, a short one runs
// the same work in less time.
#include <stdlib.h>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/cipher.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "diary/diary_store.h"
#include "diary/ui/mgrdiary.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "quotes/ui/countthread.h"

using namespace tolvan;

namespace {

constexpr int kDays = 3650;

struct NoBusy : BusyState {
    void SetBusy(bool, const QString&, bool) override {}
};

// Ten lines of 30 Korean characters a day, each protected; no index.
class DiaryHome {
public:
    DiaryHome() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
        SetProgramFolder(path_, path_);
        EnsureDirectory(DiaryFolderPath());
        std::string chars;
        for (int i = 0; i < 30; ++i) chars += K(u8"매");
        const double first = EncodeDate(2015, 1, 1);
        for (int d = 0; d < kDays; ++d) {
            std::vector<std::string> lines;
            for (int l = 0; l < 10; ++l) lines.push_back(Protect(Printf("%d ", l) + chars));
            WriteLines(DiaryDayPath(first + d), lines);
        }
    }
    ~DiaryHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

class LateKeys : public QObject {
public:
    QElapsedTimer clock;
    std::mutex mutex;
    std::deque<qint64> posted;
    qint64 worst = 0;
    qint64 worstAt = 0;
    long handled = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        std::lock_guard lock(mutex);
        if (posted.empty()) return true;
        const qint64 now = clock.elapsed();
        if (now - posted.front() > worst) {
            worst = now - posted.front();
            worstAt = now;
        }
        posted.pop_front();
        ++handled;
        return true;
    }
};

void ManagerRebuild(benchmark::State& state) {
    static DiaryHome home;
    TCountThread::SetStepPauseMs(int(state.range(0)));
    for (auto _ : state) {
        RemoveFile(DiaryIndexPath());
        NoBusy busy;
        LateKeys keys;
        keys.clock.start();
        TFrmMgrDiary window(nullptr, QString(), busy);
        window.show();
        auto* field = window.findChild<QLineEdit*>("EdText");
        field->installEventFilter(&keys);
        // Made here once: a key event made first on another thread would make it there.
        QInputDevice::primaryKeyboard();
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop) {
                {
                    std::lock_guard lock(keys.mutex);
                    keys.posted.push_back(keys.clock.elapsed());
                }
                QCoreApplication::postEvent(
                    field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // The window's own loop (as its modal run has), until the scan and the refresh
        // after it are done and a little more input has come.
        QEventLoop loop;
        QTimer check;
        qint64 doneAt = -1;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (doneAt < 0 && !window.Working()) doneAt = keys.clock.elapsed();
            if (doneAt >= 0 && keys.clock.elapsed() > doneAt + 200) loop.quit();
        });
        check.start(10);
        loop.exec();
        stop = true;
        poster.join();
        QApplication::processEvents();
        state.counters["worst_input_delay_ms"] = double(keys.worst);
        state.counters["inputs"] = double(keys.handled);
        state.counters["worst_at_s"] = keys.worstAt / 1000.0;
        state.counters["scan_s"] = doneAt / 1000.0;
        if (window.Days().size() != kDays) state.SkipWithError("days not read");
    }
}
BENCHMARK(ManagerRebuild)->Arg(2)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    OpenResourceLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
