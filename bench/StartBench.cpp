// Start-up of the page, warm (a process that has built pages before): the 102 designed
// children created and Initialize scaling them.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Hostplattform.h"
#include "bench/Panelordner.h"
#include "core/Fehlerbericht.h"
#include "module/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

struct Umgebung {
    test::Testpanel panel;
    std::unique_ptr<bench::Hostplattform> plattform;
    explicit Umgebung(int aufloesung) {
        bench::Panelordner::start(panel, aufloesung);
        // A fresh module state: the environment service of an earlier folder must not stay.
        test::modulZuruecksetzen();
        plattform = std::make_unique<bench::Hostplattform>(panel.ordner(), true);
    }
    ~Umgebung() {
        plattform.reset();
        test::modulZuruecksetzen();
    }
};

// Start-up as the host sees it, warm: the page created and Initialize run, at each
// resolution. The page and its children are destroyed outside the time. The first page of a
// process takes longer: BM_ErsteSeite.
void BM_Start(benchmark::State& state) {
    Umgebung u(static_cast<int>(state.range(0)));
    std::size_t kinder = 0;
    for (auto _ : state) {
        auto container = std::make_unique<plattform::QtSeitenContainer>();
        auto seite = std::make_unique<Zyklora>(*container);
        seite->UserControl_Initialize();
        benchmark::DoNotOptimize(container->Width());
        state.PauseTiming();
        kinder = container->anzahlKinder();
        seite.reset();
        container.reset();
        state.ResumeTiming();
    }
    if (MGlobal::FehlerAnzahl != 0) return state.SkipWithError("start-up reported errors");
    if (kinder == 0) return state.SkipWithError("the page created no children");
    state.counters["children"] = static_cast<double>(kinder);
}
BENCHMARK(BM_Start)->Arg(1280)->Arg(1024)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
