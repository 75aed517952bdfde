// The page on a real machine line: a Mosquitto broker on loopback, the panel's MQTT channel,
// and a machine that is either this program (to know when it published) or zyklora-machine
// (which persists every write before it answers).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/Perzentil.h"
#include "core/Fehlerbericht.h"
#include "module/Zyklora.h"
#include "platform/LaufzeitFehler.h"
#include "platform/qt/QtSeitenContainer.h"
#include "platform/variables/Linienprotokoll.h"
#include "platform/variables/MqttKanal.h"
#include "platform/variables/MqttVerbindung.h"
#include "tests/fixtures/Broker.h"
#include "tests/fixtures/Malzaehler.h"
#include "tests/fixtures/Panellinie.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;
using namespace zyklora::plattform;
namespace lp = Linienprotokoll;
using Uhr = std::chrono::steady_clock;
using zyklora::bench::perzentil;

double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// Runs the network and the page's deliveries once: what the panel's event loop does.
void pumpen(test::TestPlattform* p) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (p) p->laufzeit().zustellen();
    QCoreApplication::sendPostedEvents();
}

/// Runs the loop until `fertig` holds, at most `ms`.
bool bis(test::TestPlattform* p, const std::function<bool()>& fertig, int grenzeMs) {
    const auto ende = Uhr::now() + std::chrono::milliseconds(grenzeMs);
    while (!fertig()) {
        if (Uhr::now() > ende) return false;
        pumpen(p);
    }
    return true;
}

/// The page of machine X7 on a broker, with the panel's MQTT channel as its machine channel.
struct Linienseite {
    test::Broker broker{std::vector<test::Broker::Benutzer>{{"panel", "pw-panel"}, {"machine", "pw-machine"}}};
    test::Testpanel panel;
    std::shared_ptr<MqttKanal> kanal;
    std::unique_ptr<test::TestPlattform> plattform;
    std::unique_ptr<QtSeitenContainer> container;
    std::unique_ptr<Zyklora> seite;

    Linienseite() {
        panel.panelIni(1280, "StartLevel=5");
        test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(test::Presettabelle::maschine("X7"));
    }
    ~Linienseite() { abbauen(); }

    MqttVerbindung::Einstellungen verbindung(const std::string& benutzer, const std::string& id) const {
        MqttVerbindung::Einstellungen e;
        std::string fehler;
        brokerAdresseLesen(broker.adresse(), e, fehler);
        e.benutzer = benutzer;
        e.passwort = "pw-" + benutzer;
        e.clientId = id;
        return e;
    }
    /// Connects the channel, waits until it holds every value of X7, then builds and shows the
    /// page. False when the values did not come.
    bool aufbauen() {
        MqttKanal::Einstellungen e;
        e.verbindung = verbindung("panel", "bench-panel");
        e.maschinen = {"X7"};
        kanal = std::make_shared<MqttKanal>(e);
        const bool da = bis(nullptr, [&] { return allesDa(); }, 10000);
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel, kanal);
        container = std::make_unique<QtSeitenContainer>();
        seite = std::make_unique<Zyklora>(*container);
        seite->UserControl_Initialize();
        container->show();
        seite->UserControl_Show();
        pumpen(plattform.get());
        return da;
    }
    bool allesDa() {
        for (const lp::Variable& v : lp::variablen()) {
            try {
                (void)kanal->lesen(lp::name("X7", v));
            } catch (const LaufzeitFehler&) {
                return false;
            }
        }
        return true;
    }
    void abbauen() {
        seite.reset();
        container.reset();
        plattform.reset();
        kanal.reset();
        test::modulZuruecksetzen();
    }
};

/// Machine X7 played by this program: it publishes its status and every state, and then DD
/// actual value 1 (the page's row 32) whenever asked.
struct Eigenmaschine {
    MqttVerbindung v;
    uint64_t seq = 1;
    explicit Eigenmaschine(MqttVerbindung::Einstellungen e) : v(std::move(e)) {}
    bool starten() {
        v.verbinden();
        if (!bis(nullptr, [&] { return v.zustand() == MqttVerbindung::Zustand::Verbunden; }, 5000)) return false;
        lebt();
        for (const lp::Variable& var : lp::variablen()) {
            Wert w = var.elemente > 0 ? Wert::feld(var.typ, static_cast<std::size_t>(var.elemente))
                                      : (var.typ == WertTyp::Integer ? Wert(int16_t(0)) : Wert(int32_t(0)));
            v.senden(lp::zustandTopic("zyklora", "X7", var.name),
                     lp::zustandKodieren(var, {w, seq, lp::jetztMs()}), true);
        }
        return true;
    }
    void lebt() { v.senden(lp::statusTopic("zyklora", "X7"), lp::statusKodieren({true, lp::jetztMs()}), true); }
    bool zaehlen(int32_t wert) {
        const lp::Variable& dd = *lp::variable("ddzaehler_2");
        return v.senden(lp::zustandTopic("zyklora", "X7", "ddzaehler_2"),
                        lp::zustandKodieren(dd, {Wert(wert), ++seq, lp::jetztMs()}), true);
    }
};

// A DD actual value published by the machine → the page's label repainted showing it, at a
// steady rate of changes a second. Each value counts from its publish until the first paint of
// the label showing it or a later one; the backlog is the values published but not yet painted.
void BM_DDVeroeffentlicht(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Linienseite s;
    Eigenmaschine maschine(s.verbindung("machine", "bench-machine"));
    if (!maschine.starten()) return state.SkipWithError("the machine did not connect");
    if (!s.aufbauen()) return state.SkipWithError("the page's values did not arrive");
    Label* istwert = s.seite->kinder().Istwert[32];
    test::Malzaehler maler(std::vector<QWidget*>{dynamic_cast<QWidget*>(istwert)});
    std::deque<std::pair<int32_t, Uhr::time_point>> offen;
    std::vector<double> latenzen;
    maler.beimMalen = [&](QWidget*) {
        int32_t gezeigt = 0;
        try {
            gezeigt = std::stoi(istwert->caption());
        } catch (...) {
            return;
        }
        const auto jetzt = Uhr::now();
        while (!offen.empty() && offen.front().first <= gezeigt) {
            latenzen.push_back(ms(jetzt - offen.front().second));
            offen.pop_front();
        }
    };
    const auto periode = std::chrono::nanoseconds(1000000000LL / rate);
    auto naechste = Uhr::now();
    auto herzschlag = Uhr::now();
    int32_t wert = 0;
    std::vector<std::size_t> rueckstand;
    for (auto _ : state) {
        naechste += periode;
        offen.emplace_back(++wert, Uhr::now());
        if (!maschine.zaehlen(wert)) return state.SkipWithError("the machine could not publish");
        while (Uhr::now() < naechste) pumpen(s.plattform.get());
        rueckstand.push_back(offen.size());
        if (Uhr::now() - herzschlag > std::chrono::milliseconds(500)) {
            maschine.lebt();
            herzschlag = Uhr::now();
        }
    }
    bis(s.plattform.get(), [&] { return offen.empty(); }, 2000);
    if (maler.anzahl() == 0) return state.SkipWithError("the label was never repainted");
    if (!offen.empty()) return state.SkipWithError("a published value was never painted");
    const std::size_t viertel = std::max<std::size_t>(1, rueckstand.size() / 4);
    double anfang = 0, ende = 0;
    for (std::size_t i = 0; i < viertel; ++i) {
        anfang += static_cast<double>(rueckstand[i]);
        ende += static_cast<double>(rueckstand[rueckstand.size() - 1 - i]);
    }
    state.counters["p50_ms"] = perzentil(latenzen, 0.50);
    state.counters["p99_ms"] = perzentil(latenzen, 0.99);
    state.counters["paints"] = maler.anzahl();
    state.counters["values"] = static_cast<double>(latenzen.size());
    // Values waiting for their paint, on average, in the first and in the last quarter of the
    // run: a backlog that grows shows as a last quarter above the first.
    state.counters["backlog_first"] = anfang / static_cast<double>(viertel);
    state.counters["backlog_last"] = ende / static_cast<double>(viertel);
}
BENCHMARK(BM_DDVeroeffentlicht)->ArgName("per_s")->Arg(10)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DDVeroeffentlicht)->ArgName("per_s")->Arg(1000)->Iterations(5000)->Unit(benchmark::kMillisecond);

// The floor under BM_DDVeroeffentlicht: the same publish through the same broker, received by a
// bare connection (no channel, no runtime, no page, no paint). What this takes the page cannot
// take less.
void BM_DDBoden(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Linienseite s;
    Eigenmaschine maschine(s.verbindung("machine", "bench-machine"));
    if (!maschine.starten()) return state.SkipWithError("the machine did not connect");
    MqttVerbindung leser(s.verbindung("panel", "bench-floor"));
    std::deque<Uhr::time_point> offen;
    std::vector<double> latenzen;
    const std::string topic = lp::zustandTopic("zyklora", "X7", "ddzaehler_2");
    bool bereit = false;
    leser.beiNachricht([&](const MqttVerbindung::Nachricht& n) {
        if (n.topic != topic) return;
        if (n.behalten) {  // the retained value of the start
            bereit = true;
            return;
        }
        if (offen.empty()) return;
        latenzen.push_back(ms(Uhr::now() - offen.front()));
        offen.pop_front();
    });
    leser.abonnieren(topic);
    leser.verbinden();
    if (!bis(nullptr, [&] { return bereit; }, 5000))
        return state.SkipWithError("the floor's subscriber did not get the value");
    const auto periode = std::chrono::nanoseconds(1000000000LL / rate);
    auto naechste = Uhr::now();
    int32_t wert = 0;
    for (auto _ : state) {
        naechste += periode;
        offen.push_back(Uhr::now());
        if (!maschine.zaehlen(++wert)) return state.SkipWithError("the machine could not publish");
        while (Uhr::now() < naechste) pumpen(nullptr);
    }
    bis(nullptr, [&] { return offen.empty(); }, 2000);
    if (!offen.empty()) return state.SkipWithError("a published value never arrived");
    state.counters["p50_ms"] = perzentil(latenzen, 0.50);
    state.counters["p99_ms"] = perzentil(latenzen, 0.99);
}
BENCHMARK(BM_DDBoden)->ArgName("per_s")->Arg(10)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DDBoden)->ArgName("per_s")->Arg(1000)->Iterations(5000)->Unit(benchmark::kMillisecond);

/// zyklora-machine serving X7 of a line file in the panel folder; stopped with the object.
struct Maschinenprogramm {
    QProcess p;
    Maschinenprogramm(const test::Testpanel& panel, const test::Broker& broker) {
        panel.schreiben("machine-password", "pw-machine\n");
        ::chmod(panel.pfad("machine-password").c_str(), 0600);
        panel.schreiben("machine/Line.ini",
                        "[X7]\nTimes=1500,2500,90000,4000,5400000,800,12000,3000,45000,600,7500,1000,20000,250,60000,9000\n"
                        "Counters=12,250,40,8,1000,3,75,500\nDD1=1200\nDD3=600\nDD5=300\n");
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(ZYKLORA_MACHINE_BINARY,
                {"--line", QString::fromStdString(panel.pfad("machine/Line.ini")), "--broker",
                 QString::fromStdString(broker.adresse()), "--user", "machine", "--password-file",
                 QString::fromStdString(panel.pfad("machine-password")), "--machines", "X7",
                 "--count-ms", "0"});
        p.waitForStarted(5000);
    }
    ~Maschinenprogramm() {
        p.terminate();
        p.waitForFinished(5000);
    }
};

// OK with every row entered, on the line: the page's reads, one request of all writes that
// zyklora-machine checks, persists (fsync) and confirms, the reads back and the change notice.
void BM_OKBestaetigt(benchmark::State& state) {
    Linienseite s;
    Maschinenprogramm maschine(s.panel, s.broker);
    if (!s.aufbauen()) return state.SkipWithError("the page's values did not arrive");
    double wert = 1000;
    int bestaetigt = 0;
    for (auto _ : state) {
        s.seite->kinder().Sollwert[1]->setValue(Wert(++wert));
        Seitenzugang(*s.seite).eingabe().Eingegeben.fill(true);
        Seitenzugang(*s.seite).eingabe().Geaendert = true;
        Seitenzugang(*s.seite).eingabe().OkEscAktiv = true;
        s.seite->Fußzeile_TasteClick(10);
        if (MGlobal::FehlerAnzahl != 0 || Seitenzugang(*s.seite).eingabe().Geaendert)
            return state.SkipWithError("the machine did not confirm the OK");
        ++bestaetigt;
        state.PauseTiming();
        pumpen(s.plattform.get());  // the machine's published states reach the page between OKs
        state.ResumeTiming();
    }
    state.counters["confirmed"] = bestaetigt;
}
BENCHMARK(BM_OKBestaetigt)->Unit(benchmark::kMillisecond);

// Panel start on the line: the channel connects, receives every retained value of X7 from
// the broker (zyklora-machine has published them), and the page is built and shown with them.
void BM_StartBisAlleWerte(benchmark::State& state) {
    Linienseite s;
    Maschinenprogramm maschine(s.panel, s.broker);
    // Once untimed: the machine connects and publishes its retained values.
    if (!s.aufbauen()) return state.SkipWithError("the page's values did not arrive");
    s.abbauen();
    for (auto _ : state) {
        if (!s.aufbauen()) return state.SkipWithError("the page's values did not arrive");
        if (s.seite->kinder().Sollwert[1]->value().alsDouble() != 1500)
            return state.SkipWithError("the page does not show the machine's value");
        state.PauseTiming();
        s.abbauen();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartBisAlleWerte)->Unit(benchmark::kMillisecond);

// A line at scale: 50 machines on one zyklora-machine counting their DD actual values every
// 200 ms, four panels' MQTT channels on one event loop. Each iteration one panel, in turn,
// writes a machine's counters; it counts from the write until all four panels have the value:
// the machine's check, persist (fsync) and answer (`answer_p99_ms`), then its published state
// reaching the other three.
void BM_LinieFuenfzigMaschinen(benchmark::State& state) {
    constexpr int Panels = 4;
    test::Panellinie linie(ZYKLORA_MACHINE_BINARY, 50, Panels, 200);
    std::string fehler;
    if (!linie.starten(20000, fehler)) return state.SkipWithError(fehler.c_str());
    std::vector<test::Panellinie::Panel>& panels = linie.panels();
    const lp::Variable& zaehler = *lp::variable("zaehler");
    std::vector<double> latenzen, antworten;
    int wert = 1000;
    std::size_t n = 0;
    for (auto _ : state) {
        test::Panellinie::Panel& schreiber = panels[n % Panels];
        const std::string name = lp::name(linie.maschinen()[n % linie.maschinen().size()], zaehler);
        ++n;
        const Wert neu = test::Panellinie::zaehler(++wert);
        const auto anfang = Uhr::now();
        try {
            schreiber.kanal->schreiben(name, neu);
        } catch (const LaufzeitFehler& f) {
            return state.SkipWithError(("the machine refused a write: " + f.beschreibung()).c_str());
        }
        antworten.push_back(ms(Uhr::now() - anfang));
        if (!test::Panellinie::warten([&] { return linie.ueberall(name, neu); }, 5000))
            return state.SkipWithError("a write did not reach every panel");
        latenzen.push_back(ms(Uhr::now() - anfang));
    }
    state.counters["p50_ms"] = perzentil(latenzen, 0.50);
    state.counters["p99_ms"] = perzentil(latenzen, 0.99);
    state.counters["max_ms"] = perzentil(latenzen, 1.0);
    state.counters["answer_p99_ms"] = perzentil(antworten, 0.99);
}
BENCHMARK(BM_LinieFuenfzigMaschinen)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
