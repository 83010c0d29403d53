// What loading Qt's Korean texts adds to the start: the qtbase file loaded into a
// translator, as the program does once, and one standard button's text looked up.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTranslator>

#include "gui/translations.h"

using namespace tolvan;

static void BM_LoadQtbaseKorean(benchmark::State& state) {
    const QString folder = QtTranslationsFolder();
    for (auto _ : state) {
        QTranslator translator;
        if (!translator.load(QStringLiteral("qtbase_ko"), folder)) {
            state.SkipWithError("qtbase_ko.qm is not installed");
            break;
        }
        benchmark::DoNotOptimize(translator.isEmpty());
    }
}
BENCHMARK(BM_LoadQtbaseKorean)->Unit(benchmark::kMicrosecond);

static void BM_TranslateOk(benchmark::State& state) {
    QTranslator translator;
    if (!translator.load(QStringLiteral("qtbase_ko"), QtTranslationsFolder())) {
        state.SkipWithError("qtbase_ko.qm is not installed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(translator.translate("QPlatformTheme", "OK"));
}
BENCHMARK(BM_TranslateOk)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
