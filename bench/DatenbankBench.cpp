// The preset database: reading a full machine of 350 records, and writing them all back.
#include <benchmark/benchmark.h>

#include <memory>

#include "config/PresetDatenbank.h"
#include "core/Fehlerbericht.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

const char* const Datenbank = "Zyklora\\Zyklora.mdb";

struct Umgebung {
    test::Testpanel panel;
    std::unique_ptr<test::TestPlattform> plattform;
    Umgebung() {
        panel.panelIni();
        std::vector<test::Presetzeile> zeilen;
        // 350 records of the machine and as many of another one, which the read passes over.
        for (const char* bez : {"X7", "AB"})
            for (int i = 0; i < MService::PresetDefsMax; ++i)
                zeilen.push_back({std::string("Ch1.") + bez + "_T_zeiten<.m" + bez + "_zeiten>",
                                  bez, i, 0, 600, 1, 100.0 + i, i % 6});
        test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(zeilen);
        // A fresh module state: the environment service of an earlier folder must not stay.
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel);
    }
};

void BM_Einlesen350(benchmark::State& state) {
    Umgebung u;
    for (auto _ : state) benchmark::DoNotOptimize(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"));
    if (MService::PresetDefAnzahl != MService::PresetDefsMax || MGlobal::FehlerAnzahl != 0)
        state.SkipWithError("the read did not give 350 records");
}
BENCHMARK(BM_Einlesen350)->Unit(benchmark::kMillisecond);

void BM_Schreiben350(benchmark::State& state) {
    Umgebung u;
    INI_Datenbank_Einlesen(Datenbank, "X7", "alle");
    // Every write changes one record, to a value its row takes (between its bounds and below
    // its Max of 100): a value the write-back refuses would measure the refusal.
    bool gerade = false;
    for (auto _ : state) {
        gerade = !gerade;
        MService::PresetDefs[1].Min = gerade ? 1.5 : 2.5;
        INI_Datenbank_Schreiben(Datenbank, "alle");
    }
    if (MGlobal::FehlerAnzahl != 0) state.SkipWithError("the write-back reported errors");
}
BENCHMARK(BM_Schreiben350)->Unit(benchmark::kMillisecond);

}  // namespace
