// The preset database: reading the 350 records of a machine from tables of 350 to 350 000 rows,
// beside the floor of any such read, and writing them all back.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/PresetDatenbank.h"
#include "core/Fehlerbericht.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

const char* const Datenbank = "Zyklora\\Zyklora.mdb";
const char* const Maschine = "X7";

std::string variable(const std::string& bez) {
    return "Ch1." + bez + "_T_zeiten<.m" + bez + "_zeiten>";
}

// A table of `zeilen` rows as imports of one machine after another leave it: blocks of 350
// rows, one machine each, the block of X7 in the middle; indexed as zyklora-presets makes it.
// Made once per size for the whole run, in a folder of its own: 350 000 rows take a while.
const std::string& vorlage(int zeilen) {
    static test::Testpanel ordner;
    static std::map<int, std::string> dateien;
    std::string& datei = dateien[zeilen];
    if (!datei.empty()) return datei;
    const int bloecke = std::max(1, zeilen / MService::PresetDefsMax);
    std::vector<test::Presetzeile> inhalt;
    inhalt.reserve(static_cast<std::size_t>(zeilen));
    for (int b = 0; b < bloecke; ++b) {
        std::string bez = Maschine;
        if (b != bloecke / 2) bez = 'M' + std::to_string(b);
        for (int i = 0; i < MService::PresetDefsMax; ++i)
            inhalt.push_back({variable(bez), bez, i, 0, 600, 1, 100.0 + i, i % 6});
    }
    const std::string pfad = ordner.pfad(std::to_string(zeilen) + ".mdb");
    const test::Presettabelle tabelle(pfad);
    tabelle.anlegen(inhalt);
    tabelle.maschinenIndex();
    datei = pfad;
    return datei;
}

struct Umgebung {
    test::Testpanel panel;
    std::unique_ptr<test::TestPlattform> plattform;
    // The page's panel folder with a copy of `datei` as its preset database; without one, 350
    // records of the machine and as many of another one, which the read passes over.
    explicit Umgebung(const std::string& datei = "") {
        panel.panelIni();
        const std::string ziel = panel.pfad("Zyklora/Zyklora.mdb");
        if (datei.empty()) {
            std::vector<test::Presetzeile> zeilen;
            for (const char* bez : {Maschine, "AB"})
                for (int i = 0; i < MService::PresetDefsMax; ++i)
                    zeilen.push_back({variable(bez), bez, i, 0, 600, 1, 100.0 + i, i % 6});
            test::Presettabelle(ziel).anlegen(zeilen);
        } else {
            std::filesystem::create_directories(std::filesystem::path(ziel).parent_path());
            std::filesystem::copy_file(datei, ziel);
        }
        // A fresh module state: the environment service of an earlier folder must not stay.
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel);
    }
};

// A row as any program that wants the machine's presets takes it.
struct Rohsatz {
    int64_t zeile = 0, offset = 0, pass = 0;
    std::string var_name;
    double abs_min = 0, abs_max = 0, min = 0, max = 0;
};

// The floor of a read: what any program must do to get the machine's rows out of the file.
// It opens the file read-only, prepares the indexed query, steps the rows reading each column
// by its position and closes the file; the number of rows read, -1 when the file did not open.
int bodenLesen(const std::string& datei, std::array<Rohsatz, MService::PresetDefsMax>& ziel) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(datei.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* a = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, var_name, offset_or_bitno, abs_min, abs_max, Min, Max, "
                           "Pass FROM PRESET_DEFS WHERE machine_type = ? ORDER BY rowid",
                           -1, &a, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(a, 1, Maschine, -1, SQLITE_STATIC);
        while (n < MService::PresetDefsMax && sqlite3_step(a) == SQLITE_ROW) {
            Rohsatz& r = ziel[static_cast<std::size_t>(n++)];
            r.zeile = sqlite3_column_int64(a, 0);
            r.var_name.assign(reinterpret_cast<const char*>(sqlite3_column_text(a, 1)),
                              static_cast<std::size_t>(sqlite3_column_bytes(a, 1)));
            r.offset = sqlite3_column_int64(a, 2);
            r.abs_min = sqlite3_column_double(a, 3);
            r.abs_max = sqlite3_column_double(a, 4);
            r.min = sqlite3_column_double(a, 5);
            r.max = sqlite3_column_double(a, 6);
            r.pass = sqlite3_column_int64(a, 7);
        }
    }
    sqlite3_finalize(a);
    sqlite3_close(db);
    return n;
}

bool alleGelesen() {
    return MService::PresetDefAnzahl == MService::PresetDefsMax && MGlobal::FehlerAnzahl == 0 &&
           MService::PresetDefs[1].var_name == variable(Maschine) &&
           MService::PresetDefs[MService::PresetDefsMax].Max == 100.0 + MService::PresetDefsMax - 1;
}

double millisekunden(const std::function<void()>& lauf) {
    const auto beginn = std::chrono::steady_clock::now();
    lauf();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beginn)
        .count();
}

double median(std::vector<double> werte) {
    std::nth_element(werte.begin(), werte.begin() + werte.size() / 2, werte.end());
    return werte[werte.size() / 2];
}

void BM_Einlesen(benchmark::State& state) {
    const std::string& datei = vorlage(static_cast<int>(state.range(0)));
    Umgebung u(datei);
    for (auto _ : state)
        benchmark::DoNotOptimize(INI_Datenbank_Einlesen(Datenbank, Maschine, "alle"));
    if (!alleGelesen())
        return state.SkipWithError("the read did not give the machine's 350 records");
    // The read against its floor on the same rows, taken in turns so that both see the same
    // machine: the medians of both, and how many floors the read takes.
    std::array<Rohsatz, MService::PresetDefsMax> roh;
    std::vector<double> lesen, boden;
    for (int i = 0; i < 51; ++i) {
        lesen.push_back(millisekunden([] { INI_Datenbank_Einlesen(Datenbank, Maschine, "alle"); }));
        boden.push_back(millisekunden([&] { bodenLesen(datei, roh); }));
    }
    state.counters["floor_ms"] = median(boden);
    state.counters["ratio"] = median(lesen) / median(boden);
}
BENCHMARK(BM_Einlesen)->Arg(350)->Arg(35000)->Arg(350000)->Unit(benchmark::kMillisecond);

void BM_EinlesenBoden(benchmark::State& state) {
    const std::string& datei = vorlage(static_cast<int>(state.range(0)));
    std::array<Rohsatz, MService::PresetDefsMax> roh;
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = bodenLesen(datei, roh));
    if (n != MService::PresetDefsMax || roh[0].var_name != variable(Maschine))
        state.SkipWithError("the floor did not read the machine's 350 rows");
}
BENCHMARK(BM_EinlesenBoden)->Arg(350)->Arg(35000)->Arg(350000)->Unit(benchmark::kMillisecond);

void BM_Schreiben350(benchmark::State& state) {
    Umgebung u;
    INI_Datenbank_Einlesen(Datenbank, Maschine, "alle");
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
