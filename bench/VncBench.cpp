// The panel process served over VNC to a real viewer (libvncclient over TLS): what a watching
// viewer costs the panel beside the same panel with none, how soon a change on the page is on
// the viewer's picture, and that a viewer who never reads neither swells the panel nor keeps
// the next viewer out.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRegion>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Perzentil.h"
#include "bench/Vncpanel.h"
#include "tests/fixtures/VncBetrachter.h"

namespace {

using zyklora::bench::perzentil;
using zyklora::bench::Vncpanel;
using zyklora::test::VncBetrachter;
using Uhr = std::chrono::steady_clock;

constexpr auto Fenster = std::chrono::seconds(20);  // the steady window of the load figures
constexpr uint32_t TasteEscape = 0xFF1B;
// The demo's row 1 setpoint: a tap on it opens the on-screen keypad.
constexpr int SollX = 520, SollY = 186;
// Inside the keypad (it lies over about x 640 … 920, y 150 … 760), clear of its edge: the
// update of a change has arrived when this whole area has come anew.
const QRect Tastenfeld(660, 170, 240, 570);

double sekunden(Uhr::duration d) {
    return std::chrono::duration<double>(d).count();
}

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

double ms(Uhr::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int restMs(Uhr::time_point ende) {
    return static_cast<int>(
               std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count()) +
           1;
}

// One viewer (Tight or ZRLE, libvncclient's own list) watching the demo page while the line
// counts once a second, over 20 s from its first picture: the panel's CPU time over wall time,
// its memory, and the updates the viewer received. The floor is the same panel with no viewer
// over a window that starts at the same age of its process.
void BM_VncEinBetrachter(benchmark::State& state) {
    for (auto _ : state) {
        std::string fehler;
        Vncpanel mit;
        if (!mit.starten(fehler)) return state.SkipWithError(fehler.c_str());
        const auto dient = Uhr::now();
        VncBetrachter b;
        if (!b.verbinden(mit.anmeldung("udo", "seher"), fehler))
            return state.SkipWithError(fehler.c_str());
        if (!b.aufUpdateWarten(5000)) return state.SkipWithError("no first picture arrived");
        const auto bisBild = Uhr::now() - dient;

        const Vncpanel::Verbrauch anfang = mit.verbrauch();
        const int updatesVorher = b.updates();
        const auto beginn = Uhr::now();
        const auto ende = beginn + Fenster;
        double pixel = 0;
        while (Uhr::now() < ende) {
            if (b.aufUpdateWarten(restMs(ende))) {
                for (const QRect& r : b.letzteRechtecke()) pixel += double(r.width()) * r.height();
            } else if (Uhr::now() < ende) {
                return state.SkipWithError("the viewer's connection ended");
            }
        }
        const Vncpanel::Verbrauch schluss = mit.verbrauch();
        const double wand = sekunden(Uhr::now() - beginn);
        if (!mit.laeuft() || schluss.cpuSekunden < 0) return state.SkipWithError("the panel died");
        const int updates = b.updates() - updatesVorher;
        // The line counts once a second: fewer updates than counts means changes were lost.
        if (updates < 0.8 * sekunden(Fenster))
            return state.SkipWithError(("only " + std::to_string(updates) + " updates in " +
                                        std::to_string(wand) + " s")
                                           .c_str());

        Vncpanel ohne;
        if (!ohne.starten(fehler)) return state.SkipWithError(fehler.c_str());
        std::this_thread::sleep_for(bisBild);
        const Vncpanel::Verbrauch bodenAnfang = ohne.verbrauch();
        const auto bodenBeginn = Uhr::now();
        std::this_thread::sleep_for(Fenster);
        const Vncpanel::Verbrauch bodenSchluss = ohne.verbrauch();
        const double bodenWand = sekunden(Uhr::now() - bodenBeginn);
        if (!ohne.laeuft() || bodenSchluss.cpuSekunden < 0)
            return state.SkipWithError("the panel without a viewer died");

        state.counters["cpu_pct"] = 100 * (schluss.cpuSekunden - anfang.cpuSekunden) / wand;
        state.counters["RSS_MiB"] = mib(schluss.rssKiB);
        state.counters["peak_RSS_MiB"] = mib(schluss.spitzeKiB);
        state.counters["updates_per_s"] = updates / wand;
        state.counters["pixels_per_update"] = updates > 0 ? pixel / updates : 0;
        state.counters["floor_cpu_pct"] =
            100 * (bodenSchluss.cpuSekunden - bodenAnfang.cpuSekunden) / bodenWand;
        state.counters["floor_RSS_MiB"] = mib(bodenSchluss.rssKiB);
        state.counters["floor_peak_RSS_MiB"] = mib(bodenSchluss.spitzeKiB);
    }
}
BENCHMARK(BM_VncEinBetrachter)->Iterations(1)->Unit(benchmark::kSecond);

// Reads until every pixel of `flaeche` has come in updates since the call; `zeit` is when the
// update that completed it was fully received. False after `ms` or when the connection ended.
bool bisGekommen(VncBetrachter& b, const QRect& flaeche, int ms, Uhr::time_point& zeit) {
    QRegion gekommen;
    const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
    while (!(QRegion(flaeche) - gekommen).isEmpty()) {
        if (Uhr::now() >= ende || !b.aufUpdateWarten(restMs(ende))) return false;
        for (const QRect& r : b.letzteRechtecke()) gekommen += r;
    }
    zeit = b.letzteUpdateZeit();
    return true;
}

// Sends a change of the keypad (`senden`, named `was`) and times it into `dauer`; the reason
// when no update brought the keypad's area or its picture stayed as it was, else empty.
std::string aendern(VncBetrachter& b, const std::function<bool()>& senden, const std::string& was,
                    double& dauer) {
    const QImage vorher = b.bild().copy(Tastenfeld);
    Uhr::time_point da;
    const auto start = Uhr::now();
    if (!senden()) return "could not send " + was;
    if (!bisGekommen(b, Tastenfeld, 5000, da))
        return "no update brought the keypad's area after " + was;
    if (b.bild().copy(Tastenfeld) == vorher) return "the keypad's area did not change after " + was;
    dauer = ms(da - start);
    return {};
}

// A change on the page until the viewer has it: a tap on row 1's setpoint opens the keypad,
// timed from sending the tap until the update that brings the keypad's area has been received
// whole; Escape closes it again, timed the same way. Each time holds the input's way in (the
// viewer's message, TLS, the panel's relay, the server, the event to the page) as well as the
// picture's way out, so it bounds the way out from above. The first opening, which builds the
// keypad, is reported by itself and not among the samples.
void BM_VncAenderungBisBetrachter(benchmark::State& state) {
    constexpr int Paare = 100;
    for (auto _ : state) {
        std::string fehler;
        Vncpanel p;
        if (!p.starten(fehler)) return state.SkipWithError(fehler.c_str());
        VncBetrachter b;
        if (!b.verbinden(p.anmeldung("anna", "geheim"), fehler))
            return state.SkipWithError(fehler.c_str());
        if (!b.aufUpdateWarten(5000)) return state.SkipWithError("no first picture arrived");
        b.lesen(500);

        const std::function<bool()> tippen = [&] { return b.tippen(SollX, SollY); };
        const std::function<bool()> schliessen = [&] { return b.taste(TasteEscape); };
        double erstes = 0, zu = 0;
        fehler = aendern(b, tippen, "the tap", erstes);
        if (fehler.empty()) fehler = aendern(b, schliessen, "Escape", zu);
        if (!fehler.empty()) return state.SkipWithError(fehler.c_str());
        std::vector<double> oeffnen, schliessenMs;
        for (int i = 0; i < Paare; ++i) {
            double auf = 0;
            b.lesen(30);  // the counts' updates in between, and no change right on the last one
            fehler = aendern(b, tippen, "the tap", auf);
            if (fehler.empty()) b.lesen(30), fehler = aendern(b, schliessen, "Escape", zu);
            if (!fehler.empty()) return state.SkipWithError(fehler.c_str());
            oeffnen.push_back(auf);
            schliessenMs.push_back(zu);
        }
        if (!p.laeuft()) return state.SkipWithError("the panel died");
        std::vector<double> alle = oeffnen;
        alle.insert(alle.end(), schliessenMs.begin(), schliessenMs.end());
        state.counters["samples"] = static_cast<double>(alle.size());
        state.counters["p50_ms"] = perzentil(alle, 0.50);
        state.counters["p99_ms"] = perzentil(alle, 0.99);
        state.counters["max_ms"] = perzentil(alle, 1.0);
        state.counters["open_p50_ms"] = perzentil(oeffnen, 0.50);
        state.counters["close_p50_ms"] = perzentil(schliessenMs, 0.50);
        state.counters["first_open_ms"] = erstes;
    }
}
BENCHMARK(BM_VncAenderungBisBetrachter)->Iterations(1)->Unit(benchmark::kSecond);

// A viewer that logs in asking for raw pictures (5 MiB each), asks for 100 whole pictures and
// never reads: the panel's memory after 5 s and once it dropped that viewer, and a second
// viewer still gets its picture.
void BM_VncNichtLeser(benchmark::State& state) {
    constexpr const char* Getrennt = "reads too slowly";
    for (auto _ : state) {
        std::string fehler;
        Vncpanel p;
        if (!p.starten(fehler)) return state.SkipWithError(fehler.c_str());
        VncBetrachter faul;
        VncBetrachter::Anmeldung a = p.anmeldung("anna", "geheim");
        a.kodierungen = "raw";
        if (!faul.verbinden(a, fehler)) return state.SkipWithError(fehler.c_str());
        const auto start = Uhr::now();
        for (int i = 0; i < 100; ++i)
            if (!faul.anfordern(false)) return state.SkipWithError("could not ask for a picture");

        double getrenntNach = -1;
        while (Uhr::now() < start + std::chrono::seconds(5)) {
            if (getrenntNach < 0 && p.notiz(Getrennt, 0)) getrenntNach = sekunden(Uhr::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const Vncpanel::Verbrauch nachFuenf = p.verbrauch();
        if (!p.notiz(Getrennt, 20000)) return state.SkipWithError("the viewer was never dropped");
        if (getrenntNach < 0) getrenntNach = sekunden(Uhr::now() - start);
        // What the panel held for the viewer goes with its sockets, deleted from the event loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Vncpanel::Verbrauch getrennt = p.verbrauch();
        if (!p.laeuft() || nachFuenf.rssKiB < 0 || getrennt.rssKiB < 0)
            return state.SkipWithError("the panel died");

        VncBetrachter danach;
        if (!danach.verbinden(p.anmeldung("udo", "seher"), fehler))
            return state.SkipWithError(("the next viewer was refused: " + fehler).c_str());
        if (!danach.aufUpdateWarten(5000))
            return state.SkipWithError("the next viewer got no picture");

        // Which of the panel's bounds dropped it, and what it held then, as the panel says.
        const std::string protokoll = p.protokoll();
        const std::size_t stelle = protokoll.rfind('\n', protokoll.find(Getrennt)) + 1;
        state.SetLabel(protokoll.substr(stelle, protokoll.find('\n', stelle) - stelle));
        state.counters["RSS_5s_MiB"] = mib(nachFuenf.rssKiB);
        state.counters["peak_RSS_5s_MiB"] = mib(nachFuenf.spitzeKiB);
        state.counters["RSS_dropped_MiB"] = mib(getrennt.rssKiB);
        state.counters["peak_RSS_dropped_MiB"] = mib(getrennt.spitzeKiB);
        state.counters["dropped_after_s"] = getrenntNach;
    }
}
BENCHMARK(BM_VncNichtLeser)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
