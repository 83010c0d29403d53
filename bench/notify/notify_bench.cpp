// UI-thread time per balloon: the call itself and the handling of the service's answer
// (or of its silence), counted as CPU time of the UI thread, so the wait for the answer
// is not counted while the work around it is. The stand-in service runs on a thread of
// its own, as another program would.
#include <ctime>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "gui/desktop_notify.h"
#include "notify_bus.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits on the UI thread's event loop until `done`, at most `ms`.
// Sleeps between events (a 50 ms tick wakes it for the time limit), so the wait costs
// no CPU time of its own.
template <class F>
bool Pump(F done, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Server {
    QThread thread;
    NotifyStandIn standIn;
    explicit Server(bool answer) {
        standIn.moveToThread(&thread);
        thread.start();
        standIn.Start(answer);
        // Until the notifier has heard of the new owner.
        Pump([] { return false; }, 200);
    }
    ~Server() {
        standIn.Stop();
        thread.quit();
        thread.wait();
    }
};

void Balloons(benchmark::State& state, bool answer) {
    Server server(answer);
    DesktopNotifier& n = DesktopNotifier::Instance();
    int delivered = 0, onTray = 0;
    auto c1 = QObject::connect(&n, &DesktopNotifier::delivered, [&](uint) { ++delivered; });
    auto c2 = QObject::connect(&n, &DesktopNotifier::shownOnTray,
                               [&](const QString&, const QString&, int) { ++onTray; });
    double callSeconds = 0;
    int64_t count = 0;
    for (auto _ : state) {
        const int before = delivered + onTray;
        const double cpu0 = ThreadCpuSeconds();
        QElapsedTimer call;
        call.start();
        n.Balloon(nullptr, QStringLiteral("Tolvan"),
                  QString::fromUtf8(u8"'삼성전자(005930)' 종목정보를 요청합니다..."),
                  QSystemTrayIcon::Information, 10000);
        callSeconds += double(call.nsecsElapsed()) / 1e9;
        if (!Pump([&] { return delivered + onTray > before; }, 5000)) {
            state.SkipWithError("no answer and no fallback");
            break;
        }
        state.SetIterationTime(ThreadCpuSeconds() - cpu0);
        ++count;
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    state.counters["call_us"] = count ? callSeconds / double(count) * 1e6 : 0;
    state.counters["on_tray"] = onTray;
}

void BM_BalloonAnswered(benchmark::State& state) {
    Balloons(state, true);
}
BENCHMARK(BM_BalloonAnswered)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each balloon waits out the 1 s timeout, then goes to the tray.
void BM_BalloonStalled(benchmark::State& state) {
    Balloons(state, false);
}
BENCHMARK(BM_BalloonStalled)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    PrivateBus bus;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    if (!bus.Started()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
