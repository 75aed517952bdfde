// Start-up of the page: the 102 designed children created and Initialize scaling them.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Fehlerbericht.h"
#include "module/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

struct Umgebung {
    test::Testpanel panel;
    std::unique_ptr<test::TestPlattform> plattform;
    explicit Umgebung(int aufloesung) {
        panel.panelIni(aufloesung);
        panel.schreiben("Parameter/Program.ini",
                        "[Machine1]\nZykloraWith3DD=True\nZykloraFormat3=2\nZykloraFormat5=3\n");
        // A fresh module state: the environment service of an earlier folder must not stay.
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel);
    }
};

// Start-up as the host sees it: the page created and Initialize run, at each resolution.
void BM_Start(benchmark::State& state) {
    Umgebung u(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plattform::QtSeitenContainer container;
        Zyklora seite(container);
        seite.UserControl_Initialize();
        benchmark::DoNotOptimize(container.Width());
    }
    if (MGlobal::FehlerAnzahl != 0) state.SkipWithError("start-up reported errors");
}
BENCHMARK(BM_Start)->Arg(1280)->Arg(1024)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
