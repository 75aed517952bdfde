// OK with every row entered, pressed on the footer as an operator does, with the simulated
// line in memory or on its presets file; the same OK without a change log, with the panel's
// log and with the log and the review before the write; and the floor under the file: one
// durable replace.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/Benchseite.h"
#include "bench/Panelordner.h"
#include "bench/Perzentil.h"
#include "core/Fehlerbericht.h"
#include "platform/Plattform.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/services/Aenderungslog.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/Schluesseldatei.h"
#include "platform/services/UmgebungsDienst.h"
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

// The footer of the page an OK is pressed on, once the page started and its line file is
// watched; null, and the benchmark failed with the reason, when not.
plattform::QtFusszeile* okBereit(benchmark::State& state, Benchseite& s, const Ersetzungen& e) {
    const char* grund = nullptr;
    plattform::QtFusszeile* fuss = nullptr;
    if (!s.bereit())
        grund = "the page did not start";
    else if (!(fuss = dynamic_cast<plattform::QtFusszeile*>(s.seite->kinder().Fußzeile)))
        grund = "the page has no footer";
    else if (!e.ok())
        grund = "the line file can not be watched";
    if (!grund) return fuss;
    state.SkipWithError(grund);
    return nullptr;
}

// OK with every row entered: five reads, five writes, five reads back and the change notice.
// arg 0: the line keeps its presets in memory (the page's part alone); arg 1: the panel's
// simulated line, which puts the OK into its presets file in one replace. The time is the
// press on key 10 of the footer to its handler's end; what the event loop then does with the
// changes it queued (the page's labels updated and painted) is `loop_after_ms`, untimed.
void BM_OK(benchmark::State& state) {
    const bool datei = state.range(0) != 0;
    Benchseite s(Panelordner::eingabe, datei);
    Ersetzungen ersetzungen(s.panel.pfad("Parameter"), "Line.ini");
    plattform::QtFusszeile* fuss = okBereit(state, s, ersetzungen);
    if (!fuss) return;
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

/// A change log that takes every change and keeps nothing: the OK as it was before the panel
/// logged. It counts what it was given, so that the benchmark sees the OK did begin a change.
class Ohnelog : public plattform::Aenderungen {
  public:
    class Stumm : public Vorgang {
      public:
        bool abschliessen(const std::vector<plattform::Aenderung>&, std::string&) override {
            return true;
        }
    };
    std::unique_ptr<Vorgang> beginnen(const std::vector<plattform::Aenderung>& aenderungen,
                                      std::string&) override {
        eintraege_ += aenderungen.size();
        return std::make_unique<Stumm>();
    }
    std::vector<plattform::Aenderung> eintraege(const std::string&, std::size_t,
                                                std::string&) const override {
        return {};
    }
    std::vector<plattform::Aenderung> letzterSchreibvorgang(const std::string&) const override {
        return {};
    }
    void setzeBenutzer(const std::string&, int) override {}
    /// The entries begun so far.
    std::size_t eintraege() const { return eintraege_; }

  private:
    std::size_t eintraege_ = 0;
};

/// The panel's environment service with the review before the write switched by the benchmark
/// (the setting `ReviewBeforeWrite`, which the panel reads once at its start).
class Pruefschalter : public plattform::UmgebungsDienst {
  public:
    Pruefschalter(std::string ordner, bool bedienungErlaubt, const bool& an)
        : UmgebungsDienst(std::move(ordner), bedienungErlaubt), an_(an) {}
    bool VorSchreibenPruefen() override { return an_; }

  private:
    const bool& an_;
};

/// The panel's message boxes without an operator, a review answered "Write" at once (as the
/// panel's boxes do when that answer is set): it counts the lines of the lists it was given.
class Zaehlmeldungen : public plattform::Meldungen {
  public:
    explicit Zaehlmeldungen(std::shared_ptr<plattform::QtMeldungen> boxen)
        : boxen_(std::move(boxen)) {
        boxen_->setAntwortOhneBediener(true);
    }
    void zeige(const std::string& text) override {
        ++meldungen_;
        boxen_->zeige(text);
    }
    bool frage(const std::string& text) override { return boxen_->frage(text); }
    bool pruefen(const std::string& text, const std::vector<Pruefzeile>& zeilen) override {
        zeilen_ += zeilen.size();
        return boxen_->pruefen(text, zeilen);
    }
    std::size_t zeilen() const { return zeilen_; }
    std::size_t meldungen() const { return meldungen_; }

  private:
    std::shared_ptr<plattform::QtMeldungen> boxen_;
    std::size_t zeilen_ = 0, meldungen_ = 0;
};

// The same OK as BM_OK (row 1 changed, every row entered, so one element changes) in three
// ways, taken in turn on one page so that the machine's load falls on all of them alike:
// "without" on a change log that keeps nothing and no review (the OK before the panel logged),
// "log" on the panel's change log `Changes.db` as the panel runs it, and "review" on that log
// with ReviewBeforeWrite on, the list built and answered "Write" without an operator. Each OK
// is timed from the press on key 10 to its handler's end; the benchmark's time is the review's,
// `without_ms`, `log_ms` and `review_ms` the medians of each, `ratio_log` and `ratio_review`
// their ratios to "without". Every OK is checked: it wrote (nothing pending), the line file was
// replaced once (file:1), the log grew by the one entry confirmed (or the stub was given it),
// the review got one line an element changed; the log's chain is verified whole at the end.
void BM_OKProtokoll(benchmark::State& state) {
    const bool datei = state.range(0) != 0;
    bool pruefen = false;
    auto ohne = std::make_shared<Ohnelog>();
    std::shared_ptr<Zaehlmeldungen> boxen;
    std::shared_ptr<plattform::Aenderungen> log;
    Benchseite s(Panelordner::eingabe, datei, [&](Hostplattform& h) {
        host::PanelDienste& d = h.dienste();
        plattform::Plattform& p = plattform::Plattform::instanz();
        const std::string ordner = d.panelOrdner().toStdString();
        const bool bedienung = d.einstellungen().bedienungErlaubt;
        p.setzeUmgebungsFabrik([ordner, bedienung, &pruefen] {
            return std::make_unique<Pruefschalter>(ordner, bedienung, pruefen);
        });
        // Not owned: the services outlive the page and the benchmark.
        std::shared_ptr<plattform::Protokoll> protokoll(std::shared_ptr<void>{}, &d.protokoll());
        boxen = std::make_shared<Zaehlmeldungen>(
            std::make_shared<plattform::QtMeldungen>(protokoll, false));
        p.setzeMeldungen(boxen);
        log = std::shared_ptr<plattform::Aenderungen>(std::shared_ptr<void>{}, &d.aenderungen());
    });
    Ersetzungen ersetzungen(s.panel.pfad("Parameter"), "Line.ini");
    plattform::QtFusszeile* fuss = okBereit(state, s, ersetzungen);
    if (!fuss) return;
    Seitenzugang zugang(*s.seite);
    // The newest entry of the machine in the panel's log: its number, 0 for none.
    const auto neuester = [&](plattform::Aenderung& e) {
        std::string fehler;
        const std::vector<plattform::Aenderung> l = log->eintraege("X7", 1, fehler);
        if (!fehler.empty()) return int64_t(-1);
        if (l.empty()) return int64_t(0);
        e = l.front();
        return e.nr;
    };
    plattform::Aenderung letzter;
    int64_t nr = neuester(letzter);
    enum Weise { Ohne, Log, Pruefung };
    std::array<std::vector<double>, 3> zeiten;
    double wert = 1000;
    int runde = 0;
    for (auto _ : state) {
        double pruefzeit = 0;
        for (int n = 0; n < 3; ++n) {
            const Weise weise = static_cast<Weise>((runde + n) % 3);
            QCoreApplication::processEvents();
            ersetzungen.neue();
            plattform::Plattform::instanz().setzeAenderungen(
                weise == Ohne ? std::shared_ptr<plattform::Aenderungen>(ohne) : log);
            pruefen = weise == Pruefung;
            const std::size_t ohneVorher = ohne->eintraege(), zeilenVorher = boxen->zeilen();
            s.seite->kinder().Sollwert[1]->setValue(plattform::Wert(++wert));
            zugang.eingabe().Eingegeben.fill(true);
            zugang.eingabe().Geaendert = true;
            zugang.eingabe().OkEscAktiv = true;
            const auto start = Uhr::now();
            fuss->druecken(10);
            const double ms = std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
            if (zugang.eingabe().Geaendert) return state.SkipWithError("OK did not write");
            QCoreApplication::processEvents();
            if (datei && ersetzungen.neue() != 1)
                return state.SkipWithError("an OK did not replace the line file once");
            if (boxen->meldungen() != 0) return state.SkipWithError("an OK showed a message");
            const std::size_t zeilen = boxen->zeilen() - zeilenVorher;
            if (zeilen != (weise == Pruefung ? 1u : 0u))
                return state.SkipWithError(("the review got " + std::to_string(zeilen) +
                                            " lines for the one element changed")
                                               .c_str());
            const int64_t jetzt = neuester(letzter);
            if (weise == Ohne) {
                if (jetzt != nr || ohne->eintraege() != ohneVorher + 1)
                    return state.SkipWithError(
                        "the OK without the log did not give it its entry alone");
            } else {
                if (jetzt != nr + 1 || letzter.bestaetigt != letzter.neu ||
                    !letzter.grund.empty() || letzter.neu.empty())
                    return state.SkipWithError("the log did not get the OK's one confirmed entry");
                nr = jetzt;
            }
            zeiten[weise].push_back(ms);
            if (weise == Pruefung) pruefzeit = ms;
        }
        ++runde;
        state.SetIterationTime(pruefzeit / 1000);
    }
    if (MGlobal::FehlerAnzahl != 0) return state.SkipWithError("OK reported errors");
    std::string fehler;
    const std::optional<plattform::Aenderungslog::Schluessel> schluessel =
        plattform::Schluesseldatei::laden(
            s.panel.pfad(plattform::Aenderungsdienst::SchluesselDatei), fehler);
    if (!schluessel) return state.SkipWithError(("the log's key: " + fehler).c_str());
    const plattform::Aenderungslog pruefer(s.panel.pfad(plattform::Aenderungsdienst::LogDatei),
                                           *schluessel);
    if (const auto bruch = pruefer.pruefen())
        return state.SkipWithError(("the log's chain: " + bruch->grund).c_str());
    const double ohneMs = perzentil(zeiten[Ohne], 0.5), logMs = perzentil(zeiten[Log], 0.5),
                 pruefMs = perzentil(zeiten[Pruefung], 0.5);
    state.counters["without_ms"] = ohneMs;
    state.counters["log_ms"] = logMs;
    state.counters["review_ms"] = pruefMs;
    state.counters["ratio_log"] = logMs / ohneMs;
    state.counters["ratio_review"] = pruefMs / ohneMs;
    state.counters["entries"] = static_cast<double>(nr);
}
BENCHMARK(BM_OKProtokoll)
    ->ArgName("file")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
