// The DD actual values of the page: one change of the simulated line to its three labels
// repainted showing it, and the user-interface thread's load at 10 000 changes a second beside
// a bare window whose three labels get as many texts and paints the same way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/Benchseite.h"
#include "bench/Fensterboden.h"
#include "bench/Panelordner.h"
#include "bench/Takt.h"
#include "core/Fehlerbericht.h"
#include "core/Zeilentabelle.h"
#include "tests/fixtures/Malzaehler.h"

namespace {

using namespace zyklora;
using namespace zyklora::bench;
using test::Malzaehler;
using Uhr = std::chrono::steady_clock;

/// The page's three DD actual-value labels, and whether each has painted the value expected
/// of it.
struct DDLabels {
    std::vector<plattform::Label*> labels;
    std::vector<QWidget*> widgets;
    std::vector<std::string> soll;
    int gezeigt = 0;

    explicit DDLabels(const Zyklora& seite) {
        for (const Zeile* z : Zeilentabelle::zeilen(Zeilenart::DDIstwert)) {
            labels.push_back(seite.kinder().Istwert[static_cast<std::size_t>(z->nummer)]);
            widgets.push_back(Benchseite::widget(labels.back()));
        }
        soll.resize(labels.size());
    }
    /// Expects every label to show its count one up (the line counts each by one).
    void einsWeiter() {
        for (std::size_t i = 0; i < labels.size(); ++i)
            soll[i] = std::to_string((std::stol(labels[i]->caption()) + 1) % 10000000);
        gezeigt = 0;
    }
    void gemalt(QWidget* w) {
        for (std::size_t i = 0; i < widgets.size(); ++i)
            if (widgets[i] == w && !soll[i].empty() && labels[i]->caption() == soll[i]) {
                soll[i].clear();
                ++gezeigt;
            }
    }
    bool alleGezeigt() const { return gezeigt == static_cast<int>(labels.size()); }
};

// One change of the line (as the host's timer makes it) through the runtime's delivery from
// the event loop, until each of the three labels has painted its new count.
void BM_DDAenderung(benchmark::State& state) {
    Benchseite s(Panelordner::eingabe);
    if (!s.bereit()) return state.SkipWithError("the page did not start");
    DDLabels dd(*s.seite);
    Malzaehler maler(dd.widgets);
    maler.erwarten();
    if (maler.erwartet() != 3) return state.SkipWithError("the three DD labels are not on view");
    maler.beimMalen = [&](QWidget* w) { dd.gemalt(w); };
    const int vorher = maler.anzahl();
    for (auto _ : state) {
        state.PauseTiming();
        dd.einsWeiter();
        state.ResumeTiming();
        s.plattform->linie().zaehlen(1);
        const auto ende = Uhr::now() + std::chrono::seconds(1);
        while (!dd.alleGezeigt()) {
            if (Uhr::now() > ende) return state.SkipWithError("a DD label did not paint its new count");
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    state.counters["paints"] =
        benchmark::Counter(maler.anzahl() - vorher, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DDAenderung)->Unit(benchmark::kMicrosecond);

constexpr int Rate = 10000;
constexpr int FensterMs = 250;

/// One window of the load: the thread's load and what it painted.
struct Lastlauf {
    Takt::Lauf lauf;
    int paints = 0;
    bool ok = false;
};

// The page at 10 000 line changes a second: each tick counts the line on, as the host's
// timer does, and the runtime delivers through the event loop what changed since its last
// delivery.
Lastlauf seitenlast(Benchseite& s, DDLabels& dd) {
    Lastlauf l;
    Malzaehler maler(dd.widgets);
    Takt takt(Rate, [&](uint64_t faellig) {
        for (uint64_t i = 0; i < faellig; ++i) s.plattform->linie().zaehlen(1);
    });
    l.lauf = takt.laufen(FensterMs, l.ok);
    l.paints = maler.anzahl();
    return l;
}

// The floor: the same ticks, each a new count; a task queued on the event loop (one at a
// time, the newest count, as the runtime delivers) sets it as the text of three bare labels.
// `anteil` of the ticks queue one, so that the floor's labels get as many texts and paints as
// the page's showed: 1 at the full rate.
Lastlauf bodenlast(Fensterboden& fenster, double anteil) {
    Lastlauf l;
    Malzaehler maler(fenster.widgets());
    int32_t zahl = 0;
    double guthaben = 0;
    bool geplant = false;
    Takt takt(Rate, [&](uint64_t faellig) {
        zahl = static_cast<int32_t>((zahl + faellig) % 10000000);
        // Ticks that came together (the thread was late) keep their share for the next ones.
        guthaben += anteil * static_cast<double>(faellig);
        if (geplant || guthaben < 1) return;
        guthaben -= 1;
        geplant = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
            geplant = false;
            for (QLabel* label : fenster.labels()) label->setText(QString::number(zahl));
        }, Qt::QueuedConnection);
    });
    l.lauf = takt.laufen(FensterMs, l.ok);
    QCoreApplication::processEvents();  // a task still queued must not outlive the counts
    l.paints = maler.anzahl();
    return l;
}

/// A bare window of the page's size with three labels where the page has its DD labels, in
/// their font.
std::unique_ptr<Fensterboden> ddBoden(const Benchseite& s, const DDLabels& dd) {
    std::vector<QRect> orte;
    for (QWidget* w : dd.widgets) orte.push_back(w->geometry());
    auto fenster = std::make_unique<Fensterboden>(s.container->size(), orte, dd.widgets[0]->font());
    return fenster;
}

struct Summe {
    double cpu = 0, wand = 0, takte = 0, paints = 0;
    void add(const Lastlauf& l) {
        cpu += l.lauf.cpuSekunden;
        wand += l.lauf.wandSekunden;
        takte += static_cast<double>(l.lauf.takte);
        paints += l.paints;
    }
    double auslastung() const { return wand > 0 ? cpu / wand : 0; }
};

void lastMelden(benchmark::State& state, const std::string& vorsilbe, const Summe& s) {
    state.counters[vorsilbe + "ui_busy"] = s.auslastung();
    state.counters[vorsilbe + "changes_per_s"] = s.wand > 0 ? s.takte / s.wand : 0;
    // Paints of each of the three labels a second: at most the changes, fewer where deliveries
    // took several changes together.
    state.counters[vorsilbe + "label_paints_per_s"] = s.wand > 0 ? s.paints / 3 / s.wand : 0;
    // The thread's CPU time for each count shown: comparable also where the thread was
    // saturated and showed fewer counts than came.
    state.counters[vorsilbe + "cpu_us_per_shown"] = s.paints > 0 ? s.cpu * 1e6 / (s.paints / 3) : 0;
}

// Shows `fenster` anew (hiding `anderes`) and waits until it has painted.
bool allein(QWidget& fenster, QWidget& anderes) {
    anderes.hide();
    fenster.hide();
    QCoreApplication::processEvents();
    Malzaehler maler(&fenster);
    fenster.show();
    return maler.abwartenAlleSichtbaren(2000);
}

// Windows of 250 ms, the page's and the floor's in turn in each iteration, or the floor's
// alone at the full rate (BM_DDLastBoden). The thread's CPU time over wall time is
// `ui_busy`. Where the page showed fewer counts than came (a delivery took several changes
// together), the floor shows as many as the page did in its window before, with the same
// ticks: `ratio` compares the thread's load for the same work.
void ddLast(benchmark::State& state, bool seiteAuch) {
    Benchseite s(Panelordner::eingabe);
    if (!s.bereit()) return state.SkipWithError("the page did not start");
    DDLabels dd(*s.seite);
    std::unique_ptr<Fensterboden> boden = ddBoden(s, dd);
    Summe seite, unten;
    double anteil = 1;
    for (auto _ : state) {
        if (seiteAuch) {
            if (!allein(*s.container, *boden)) return state.SkipWithError("the page was not painted");
            const std::string vorher = dd.labels[0]->caption();
            Lastlauf l = seitenlast(s, dd);
            if (!l.ok) return state.SkipWithError("the timer could not be set");
            if (l.paints == 0 || l.lauf.takte == 0 || dd.labels[0]->caption() == vorher)
                return state.SkipWithError("the DD labels were not repainted");
            seite.add(l);
            anteil = std::min(1.0, static_cast<double>(l.paints) / 3 / static_cast<double>(l.lauf.takte));
        }
        if (!allein(*boden, *s.container)) return state.SkipWithError("the floor's window was not painted");
        Lastlauf l = bodenlast(*boden, anteil);
        if (!l.ok) return state.SkipWithError("the timer could not be set");
        if (l.paints == 0) return state.SkipWithError("the floor's labels were not repainted");
        unten.add(l);
    }
    if (MGlobal::FehlerAnzahl != 0) return state.SkipWithError("the page reported errors");
    if (seiteAuch) {
        lastMelden(state, "", seite);
        lastMelden(state, "floor_", unten);
        state.counters["ratio"] = unten.auslastung() > 0 ? seite.auslastung() / unten.auslastung() : 0;
    } else {
        lastMelden(state, "", unten);
    }
}

void BM_DDLast(benchmark::State& state) { ddLast(state, true); }
BENCHMARK(BM_DDLast)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_DDLastBoden(benchmark::State& state) { ddLast(state, false); }
BENCHMARK(BM_DDLastBoden)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
