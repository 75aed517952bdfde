// OK with every row entered, pressed on the footer as an operator does, with the simulated
// line in memory or on its presets file; and the floor under the file: one durable replace.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/Benchseite.h"
#include "bench/Panelordner.h"
#include "core/Fehlerbericht.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/variables/SimulierteLinie.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;
using namespace zyklora::bench;
using Uhr = std::chrono::steady_clock;

/// Counts the replaces of one file: renames onto its name in its folder.
class Ersetzungen {
  public:
    Ersetzungen(const std::string& ordner, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        if (fd_ >= 0) inotify_add_watch(fd_, ordner.c_str(), IN_MOVED_TO);
    }
    ~Ersetzungen() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    /// The replaces since the last call.
    int neue() {
        int anzahl = 0;
        alignas(inotify_event) char puffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, puffer, sizeof puffer)) > 0) {
            for (char* p = puffer; p < puffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len > 0 && name_ == e->name) ++anzahl;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return anzahl;
    }

  private:
    int fd_;
    std::string name_;
};

// OK with every row entered: five reads, five writes, five reads back and the change notice.
// arg 0: the line keeps its presets in memory (the page's part alone); arg 1: the panel's
// simulated line, which puts the OK into its presets file in one replace. The time is the
// press on key 10 of the footer to its handler's end; what the event loop then does with the
// changes it queued (the page's labels updated and painted) is `loop_after_ms`, untimed.
void BM_OK(benchmark::State& state) {
    const bool datei = state.range(0) != 0;
    Benchseite s(Panelordner::eingabe, datei);
    if (!s.bereit()) return state.SkipWithError("the page did not start");
    auto* fuss = dynamic_cast<plattform::QtFusszeile*>(s.seite->kinder().Fußzeile);
    if (!fuss) return state.SkipWithError("the page has no footer");
    Ersetzungen ersetzungen(s.panel.pfad("Parameter"), "Line.ini");
    if (!ersetzungen.ok()) return state.SkipWithError("the line file can not be watched");
    Seitenzugang zugang(*s.seite);
    double wert = 1000, schleife = 0;
    int ersetzt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = Uhr::now();
        QCoreApplication::processEvents();
        schleife += std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
        ersetzt += ersetzungen.neue();
        s.seite->kinder().Sollwert[1]->setValue(plattform::Wert(++wert));
        zugang.eingabe().Eingegeben.fill(true);
        zugang.eingabe().Geaendert = true;
        zugang.eingabe().OkEscAktiv = true;
        state.ResumeTiming();
        fuss->druecken(10);
        if (zugang.eingabe().Geaendert) return state.SkipWithError("OK did not write");
    }
    const auto start = Uhr::now();
    QCoreApplication::processEvents();
    schleife += std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
    ersetzt += ersetzungen.neue();
    if (MGlobal::FehlerAnzahl != 0) return state.SkipWithError("OK reported errors");
    const double proOK = static_cast<double>(ersetzt) / static_cast<double>(state.iterations());
    if (datei && proOK != 1)
        return state.SkipWithError(("the line file was replaced " + std::to_string(proOK) +
                                    " times an OK, not once").c_str());
    state.counters["replaces_per_OK"] = proOK;
    state.counters["loop_after_ms"] = schleife / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OK)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

bool allesSchreiben(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t rest = text.size();
    while (rest > 0) {
        ssize_t n = ::write(fd, p, rest);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        rest -= static_cast<std::size_t>(n);
    }
    return true;
}

// One durable atomic replace: a temporary file beside it written and synced, renamed over it,
// the folder synced so the rename itself is on disk.
bool ersetzen(const std::string& ordner, const std::string& datei, const std::string& text) {
    const std::string temp = datei + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool gut = allesSchreiben(fd, text) && ::fsync(fd) == 0;
    gut = ::close(fd) == 0 && gut;
    if (!gut || ::rename(temp.c_str(), datei.c_str()) != 0) return false;
    int verzeichnis = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (verzeichnis < 0) return false;
    gut = ::fsync(verzeichnis) == 0;
    return ::close(verzeichnis) == 0 && gut;
}

// The floor under BM_OK/file:1: a durable replace of a file of the size of the line file, as
// the panel's simulated line writes it for the same machines, in the same kind of folder.
void BM_DateiErsetzenBoden(benchmark::State& state) {
    test::Testpanel panel;
    Panelordner::eingabe(panel);
    const std::string ordner = panel.pfad("Parameter");
    const std::string datei = panel.pfad("Parameter/Line.ini");
    {
        plattform::SimulierteLinie linie(
            plattform::PanelEinstellungen::ausOrdner(panel.ordner()).bezeichnungen, datei);
        linie.schreiben("Ch1.X7_T_zeiten<.mX7_ddzaehler_1>", plattform::Wert(int32_t(1001)));
    }
    const std::string text = panel.lesen("Parameter/Line.ini");
    if (text.empty()) return state.SkipWithError("the line wrote no file");
    for (auto _ : state)
        if (!ersetzen(ordner, datei, text))
            return state.SkipWithError(("the replace failed: " + std::string(std::strerror(errno))).c_str());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DateiErsetzenBoden)->Unit(benchmark::kMillisecond);

}  // namespace
