// The page shown warm: the build on show of a full page and its first paint, beside the floor
// of a bare window of 100 labels of the page's size set and painted.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/Benchseite.h"
#include "bench/Fensterboden.h"
#include "bench/Panelordner.h"
#include "core/Fehlerbericht.h"
#include "tests/fixtures/Malzaehler.h"

namespace {

using namespace zyklora;
using namespace zyklora::bench;
using test::Malzaehler;

// A window shown anew is exposed and paints every child on view once. An update() of the
// window would not do: the children that fill their own background keep what the window's
// buffer holds of them and are not painted again.
void verbergen(benchmark::State& state, QWidget& fenster, Malzaehler& maler) {
    state.PauseTiming();
    fenster.hide();
    QCoreApplication::processEvents();
    maler.neueRunde();
    state.ResumeTiming();
}

bool zeigen(QWidget& fenster, Malzaehler& maler) {
    fenster.show();
    return maler.abwarten(2000);
}

void paintsMelden(benchmark::State& state, const Malzaehler& maler, int vorher) {
    state.counters["paints"] =
        benchmark::Counter(maler.anzahl() - vorher, benchmark::Counter::kAvgIterations);
    state.counters["widgets"] = static_cast<double>(maler.erwartet());
}

// arg 0: the build on show alone, the page staying on view (nothing painted); arg 1: the page
// shown: the build on show and the first paint of the page, every child on view painted
// (counted).
void BM_Aufbau(benchmark::State& state) {
    Benchseite s(Panelordner::voll);
    if (!s.bereit()) return state.SkipWithError("the page did not start");
    if (s.container->size() != Seitengroesse1024)
        return state.SkipWithError("the page is not of the floor's size");
    Malzaehler maler(s.container.get());
    maler.erwarten();
    const bool malen = state.range(0) != 0;
    const int vorher = maler.anzahl();
    for (auto _ : state) {
        if (malen) verbergen(state, *s.container, maler);
        s.seite->UserControl_Show();
        if (malen && !zeigen(*s.container, maler))
            return state.SkipWithError("a child on view was not painted");
    }
    if (MGlobal::FehlerAnzahl != 0) return state.SkipWithError("the build reported errors");
    if (s.seite->zeilen().AnzahlRechts != 8)
        return state.SkipWithError("the build did not find the rows");
    if (malen) paintsMelden(state, maler, vorher);
}
BENCHMARK(BM_Aufbau)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: a bare window of the page's size with 100 labels, each given a new text and the
// window shown and painted.
void BM_FensterBoden(benchmark::State& state) {
    Fensterboden fenster(Seitengroesse1024, Fensterboden::raster(Seitengroesse1024, 100));
    Malzaehler maler(&fenster);
    fenster.show();
    if (!maler.abwartenAlleSichtbaren(5000)) return state.SkipWithError("the window was not painted");
    maler.erwarten();
    const int vorher = maler.anzahl();
    int runde = 0;
    for (auto _ : state) {
        verbergen(state, fenster, maler);
        fenster.texteSetzen(++runde);
        if (!zeigen(fenster, maler)) return state.SkipWithError("a label was not painted");
    }
    paintsMelden(state, maler, vorher);
}
BENCHMARK(BM_FensterBoden)->Unit(benchmark::kMillisecond);

}  // namespace
