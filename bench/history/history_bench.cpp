// Opening the history window over a mervok.dat of 10,000 lines, until it is shown
// (painted once). Runs on the offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <QTemporaryDir>
#include <cstdio>

#include "base/clock.h"
#include "base/paths.h"
#include "base/text.h"
#include "calc/history_export.h"
#include "calc/history_store.h"
#include "calc/ui/history.h"

using namespace tolvan;

namespace {

constexpr int kLines = 10000;

void WriteHistoryFile() {
    CalcHistory rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        TCalcRecord r;
        r.Name = K(u8"삼성전자") + std::to_string(i % 97);
        r.Code = std::to_string(100000 + i % 900);
        r.BuyPrice = 10000 + (i * 37) % 90000;
        r.Quantity = 1 + i % 300;
        r.HopePrice = r.BuyPrice + (i % 2 ? 1 : -1) * (i % 50) * 100;
        r.BuyFeePct = 0.015;
        r.SellFeePct = 0.015;
        r.TaxPct = 0.3;
        r.CalcTime = 45000 + i * 0.01;
        ComputeYield(r);
        rows.push_back(r);
    }
    CalcHistory history;
    SaveCalcHistory(history, rows);
}

void Open(const CalcHistory& history) {
    CalcHistory copy = history;
    TFrmHistory window(nullptr, copy, nullptr);
    window.show();
    QApplication::processEvents();
    window.repaint();
    benchmark::DoNotOptimize(window.HistoryRows().size());
}

// As the program does it: the history is in memory since the start.
void BM_OpenHistoryWindow(benchmark::State& state) {
    CalcHistory history = LoadCalcHistory();
    if (history.size() != kLines) state.SkipWithError("mervok.dat not written");
    for (auto _ : state) Open(history);
}
BENCHMARK(BM_OpenHistoryWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

// Reading the file as well, for a start with the window opened at once.
void BM_LoadAndOpenHistoryWindow(benchmark::State& state) {
    for (auto _ : state) Open(LoadCalcHistory());
}
BENCHMARK(BM_LoadAndOpenHistoryWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

// The workbook of the same history ("엑셀저장").
void BM_WriteHistoryWorkbook(benchmark::State& state) {
    CalcHistory history = LoadCalcHistory();
    QTemporaryDir docs;
    double now = AppClock().Now();
    std::string path = HistoryWorkbookPath(docs.path().toStdString(), now);
    for (auto _ : state)
        if (WriteHistoryWorkbook(path, history, now) != WorkbookResult::Written)
            state.SkipWithError("not written");
}
BENCHMARK(BM_WriteHistoryWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path().toStdString() + "/");
    WriteHistoryFile();
    {
        // The first opening of the run pays for fonts and styles as well.
        QElapsedTimer clock;
        clock.start();
        Open(LoadCalcHistory());
        std::printf("first opening with reading the file: %lld ms\n",
                    static_cast<long long>(clock.elapsed()));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
