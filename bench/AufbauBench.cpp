// The page build on show: a 350-record database, a full page INI, the first paint included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "core/Fehlerbericht.h"
#include "module/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

struct Umgebung {
    test::Testpanel panel;
    std::unique_ptr<test::TestPlattform> plattform;
    Umgebung() {
        panel.panelIni(1024);
        panel.schreiben("Parameter/Program.ini",
                        "[Machine1]\nZykloraWith3DD=True\nZykloraFormat3=2\nZykloraFormat5=3\n");
        // The machine's 27 rows among 350 records of it.
        std::vector<test::Presetzeile> zeilen = test::Presettabelle::maschine("X7");
        for (int i = static_cast<int>(zeilen.size()); i < 350; ++i)
            zeilen.push_back({"Ch1.X7_T_zeiten<.mX7_weitere>", "X7", i, 0, 100, 1, 50, 0});
        test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(zeilen);
        std::string ini;
        for (int m = 1; m <= 20; ++m) {
            ini += "[Machine" + std::to_string(m) + "]\n";
            for (int k = 1; k <= 10; ++k) ini += "F" + std::to_string(k) + "=TRUE\n";
        }
        ini += "[Footer]\n";
        for (int k = 1; k <= 10; ++k)
            ini += "F" + std::to_string(k) + "=Standard\\key" + std::to_string(k) + ".gif\n";
        std::string texte;
        for (int n = 0; n <= 49; ++n)
            texte += "@Zyklora.X7." + std::to_string(n) + "=Text " + std::to_string(n) + "\n";
        panel.schreiben("Zyklora/Zyklora.ini", ini);
        panel.schreiben("Texte/de.txt", texte);
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel);
    }
};

void BM_Aufbau(benchmark::State& state) {
    Umgebung u;
    plattform::QtSeitenContainer container;
    Zyklora seite(container);
    seite.UserControl_Initialize();
    container.show();
    const bool malen = state.range(0) != 0;
    for (auto _ : state) {
        seite.UserControl_Show();
        if (malen) container.repaint();  // the first paint of the built page
    }
    if (MGlobal::FehlerAnzahl != 0) state.SkipWithError("the build reported errors");
    if (seite.zeilen().AnzahlRechts != 8) state.SkipWithError("the build did not find the rows");
}
BENCHMARK(BM_Aufbau)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
