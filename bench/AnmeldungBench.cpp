// The log-in checks of the panel's users and of its remote viewers: an unknown name, a user
// whose stored hash is malformed, a wrong and a right password must each take as long as the
// others, so that the answer's time tells nobody which names exist. Each check runs on a new
// reading of the file (its dummy hash made while the timing is paused), as the first check of a
// process once started, where the dummy used to be made.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/host/Benutzerdatei.h"
#include "app/host/VncZugang.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using zyklora::host::Benutzerdatei;
using zyklora::host::VncRolle;
using zyklora::host::VncZugang;

enum class Fall { UnbekannterName, KaputterHash, FalschesPasswort, RichtigesPasswort };

const char* const Passwort = "Schicht-7 Geheim";
// Parameters, salt and hash as the panel writes them, but the hash cut short and the salt not
// Base64: no Argon2id hash libsodium can check.
const char* const KaputterHash = "$argon2id$v=19$m=65536,t=2,p=1$nicht*base64$kurz";

const char* name(Fall fall) {
    switch (fall) {
        case Fall::UnbekannterName: return "niemand";
        case Fall::KaputterHash: return "kaputt";
        default: return "meister";
    }
}

const char* passwort(Fall fall) {
    return fall == Fall::FalschesPasswort ? "Schicht-7 Geheimx" : Passwort;
}

// A users file and a viewers file with "meister" (the password above) and "kaputt" (a broken
// hash), made once for the whole run.
struct Dateien {
    zyklora::test::Testpanel panel;
    std::string benutzer = panel.pfad("Parameter/Users.ini");
    std::string betrachter = panel.pfad("Parameter/Viewers.ini");
    Dateien() {
        std::string fehler;
        panel.schreiben("Parameter/Users.ini", "");  // and its folder
        Benutzerdatei b(benutzer);
        b.setzen("meister", Passwort, 5, fehler);
        panel.schreiben("Parameter/Users.ini",
                        panel.lesen("Parameter/Users.ini") + "kaputt=5:" + KaputterHash + "\n");
        VncZugang z(betrachter);
        z.setzen("meister", Passwort, VncRolle::Bedienen, fehler);
        panel.schreiben("Parameter/Viewers.ini", panel.lesen("Parameter/Viewers.ini") +
                                                     "kaputt=operate:" + KaputterHash + "\n");
        ::chmod(betrachter.c_str(), 0600);
    }
};

const Dateien& dateien() {
    static const Dateien d;
    return d;
}

// One check on a new reading of `datei` a time: reading it and making the dummy are not timed.
template <typename Speicher, typename Pruefen>
void messen(benchmark::State& state, const std::string& datei, Fall fall, Pruefen pruefen) {
    for (auto _ : state) {
        state.PauseTiming();
        auto speicher = std::make_unique<Speicher>(datei);
        speicher->pruefung().attrappe();  // made on its thread meanwhile, as in a running panel
        state.ResumeTiming();
        const bool ok = pruefen(*speicher, name(fall), passwort(fall));
        if (ok != (fall == Fall::RichtigesPasswort))
            return state.SkipWithError("the check answered wrongly");
        state.PauseTiming();
        speicher.reset();
        state.ResumeTiming();
    }
}

void BM_Anmeldung(benchmark::State& state, Fall fall) {
    messen<Benutzerdatei>(state, dateien().benutzer, fall,
                          [](Benutzerdatei& b, const char* n, const char* p) {
                              return b.anmelden(n, p).ok;
                          });
}

void BM_BetrachterAnmeldung(benchmark::State& state, Fall fall) {
    messen<VncZugang>(state, dateien().betrachter, fall,
                      [](VncZugang& z, const char* n, const char* p) {
                          return z.pruefen(n, p) == VncRolle::Bedienen;
                      });
}

#define ANMELDUNG(bench)                                                                      \
    BENCHMARK_CAPTURE(bench, unbekannter_Name, Fall::UnbekannterName)                        \
        ->Unit(benchmark::kMillisecond)->Iterations(20);                                     \
    BENCHMARK_CAPTURE(bench, kaputter_Hash, Fall::KaputterHash)                              \
        ->Unit(benchmark::kMillisecond)->Iterations(20);                                     \
    BENCHMARK_CAPTURE(bench, falsches_Passwort, Fall::FalschesPasswort)                      \
        ->Unit(benchmark::kMillisecond)->Iterations(20);                                     \
    BENCHMARK_CAPTURE(bench, richtiges_Passwort, Fall::RichtigesPasswort)                    \
        ->Unit(benchmark::kMillisecond)->Iterations(20)

ANMELDUNG(BM_Anmeldung);
ANMELDUNG(BM_BetrachterAnmeldung);

}  // namespace
