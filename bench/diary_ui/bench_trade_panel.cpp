// The trade book panel's FillGrid over 500 rows of 100 stocks (the texts of every row,
// the totals, the buttons), then once with the visible lines painted, as a poll pass
// ends. Runs on the offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "base/datetime.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "diary/ui/trade_panel.h"
#include "gui/resources.h"

using namespace tolvan;

namespace {

TradeStore Book(int rows, int stocks) {
    TradeStore store;
    for (int i = 0; i < rows; ++i) {
        const int s = i % stocks;
        TradeRow* r =
            AddTradeRow(store, Printf("%06d", 100 + s), K(u8"삼성전자우") + std::to_string(s));
        r->stock->price = 50000 + s * 10;
        r->stock->prevClose = 50500;
        r->stock->changeRate = 0.99;
        r->stock->volume = 1234567 + s;
        r->stock->upperLimit = 65650;
        r->stock->lowerLimit = 35350;
        r->hopePrice1 = 60000 + i;
        r->hopePrice2 = 40000 + i;
        r->buyPrice = 48000 + i;
        r->quantity = 10 + i;
        r->tradeDate = EncodeDate(2024, 1 + i % 12, 1 + i % 28);
        r->newsSite = i % 3;
    }
    return store;
}

void BM_FillGrid500(benchmark::State& state) {
    TradeStore store = Book(500, 100);
    TradeBankPanel panel(nullptr, store);
    panel.resize(729, 600);
    panel.show();
    QApplication::processEvents();
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        panel.FillGrid();
        if (paint) panel.Grid()->repaint();
    }
}
BENCHMARK(BM_FillGrid500)->Arg(0)->Arg(1)->ArgName("painted")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path().toStdString() + "/", home.path().toStdString() + "/");
    OpenResourceLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
