// A line at scale on a real broker: 50 machines served by one zyklora-machine, and four panels'
// machine channels (four MqttKanal in this process, each its own client on the broker, run on
// one event loop as four panel processes would run on theirs). Every write one panel makes is
// seen by all four within 50 ms (optimised build), and no message of the line is lost: every panel sees every
// written value and every count of every DD actual value, in order, with no gap.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/LaufzeitFehler.h"
#include "platform/variables/Linienprotokoll.h"
#include "platform/variables/MqttKanal.h"
#include "tests/fixtures/Broker.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using namespace plattform;
namespace lp = Linienprotokoll;

constexpr int Maschinen = 50;
constexpr int Panels = 4;
constexpr int Runden = 4;          // every machine written this often, each time by another panel
constexpr int SichtbarMs = ZYKLORA_SICHTBAR_MS;  // a write is seen by every panel within this time
constexpr int ZaehlMs = 200;       // the DD actual values of all 50 machines count this often

std::string bezeichnung(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "M%02d", i + 1);
    return b;
}

/// What one panel's channel reported: per variable the values in the order they came.
struct Panel {
    std::unique_ptr<MqttKanal> kanal;
    std::map<std::string, std::vector<Wert>> gemeldet;
    std::vector<std::string> hinweise;
};

/// The values one panel saw of `name`, a value repeated in a row taken once (the writing panel
/// hears its own write from the answer and again from the machine's state).
std::vector<Wert> folge(const Panel& p, const std::string& name) {
    std::vector<Wert> f;
    auto it = p.gemeldet.find(name);
    if (it == p.gemeldet.end()) return f;
    for (const Wert& w : it->second)
        if (f.empty() || !(f.back() == w)) f.push_back(w);
    return f;
}

/// Runs the event loop, as a panel's does, until `fertig` holds; false after `ms`.
template <class F>
bool warten(F&& fertig, int ms) {
    QElapsedTimer uhr;
    uhr.start();
    while (!fertig()) {
        if (uhr.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

Wert zaehlerWert(int erster) {
    Wert w = Wert::feld(WertTyp::Integer, 8);
    w.setzeElement(0, Wert(static_cast<int16_t>(erster)));
    return w;
}

TEST(Linie, FuenfzigMaschinenVierPanelsJedesSchreibenUeberallUndNichtsVerloren) {
    Broker broker(std::vector<Broker::Benutzer>{{"panel", "pw-panel"}, {"machine", "pw-machine"}});
    Testpanel ordner;
    std::vector<std::string> bez;
    std::string linie;
    for (int i = 0; i < Maschinen; ++i) {
        bez.push_back(bezeichnung(i));
        linie += "[" + bez.back() + "]\nCounters=1,2,3,4,5,6,7,8\nDD1=100\n";
    }
    ordner.schreiben("Line.ini", linie);
    ordner.schreiben("machine-password", "pw-machine\n");
    ASSERT_EQ(::chmod(ordner.pfad("machine-password").c_str(), 0600), 0);

    QProcess maschine;
    maschine.setProcessChannelMode(QProcess::ForwardedChannels);
    maschine.start(ZYKLORA_MACHINE_BINARY,
                   {"--line", QString::fromStdString(ordner.pfad("Line.ini")), "--broker",
                    QString::fromStdString(broker.adresse()), "--user", "machine",
                    "--password-file", QString::fromStdString(ordner.pfad("machine-password")),
                    "--count-ms", QString::number(ZaehlMs)});
    ASSERT_TRUE(maschine.waitForStarted(5000));

    std::vector<Panel> panels(Panels);
    for (int p = 0; p < Panels; ++p) {
        MqttKanal::Einstellungen e;
        std::string fehler;
        ASSERT_TRUE(brokerAdresseLesen(broker.adresse(), e.verbindung, fehler)) << fehler;
        e.verbindung.benutzer = "panel";
        e.verbindung.passwort = "pw-panel";
        e.verbindung.clientId = "panel-" + std::to_string(p + 1);
        e.maschinen = bez;
        panels[p].kanal = std::make_unique<MqttKanal>(e);
        Panel* panel = &panels[p];
        panel->kanal->beiAenderung(
            [panel](const std::string& n, const Wert& w) { panel->gemeldet[n].push_back(w); });
        panel->kanal->beiHinweis([panel](const std::string& h) { panel->hinweise.push_back(h); });
    }
    const lp::Variable& zaehler = *lp::variable("zaehler");
    auto lesbar = [&](Panel& p, const std::string& name) {
        try {
            (void)p.kanal->lesen(name);
            return true;
        } catch (const LaufzeitFehler&) {
            return false;
        }
    };
    ASSERT_TRUE(warten(
        [&] {
            for (Panel& p : panels)
                for (const std::string& m : bez)
                    for (const lp::Variable& v : lp::variablen())
                        if (!lesbar(p, lp::name(m, v))) return false;
            return true;
        },
        20000))
        << "not every panel shows all 50 machines\n" << broker.protokoll();

    // Each machine is written once a round, by the next panel in turn; the others have only
    // the machine's published state to see it by. A write counts from the machine's answer
    // (it has applied and persisted the value) to the moment the last panel has it.
    std::vector<std::vector<int>> geschrieben(Maschinen);
    qint64 langsamsteAntwortMs = 0, langsamstesSehenMs = 0;
    int wert = 1000;
    for (int r = 0; r < Runden; ++r) {
        for (int m = 0; m < Maschinen; ++m) {
            Panel& schreiber = panels[(r * Maschinen + m) % Panels];
            const std::string name = lp::name(bez[m], zaehler);
            const Wert neu = zaehlerWert(++wert);
            QElapsedTimer uhr;
            uhr.start();
            try {
                schreiber.kanal->schreiben(name, neu);
            } catch (const LaufzeitFehler& f) {
                FAIL() << "write " << name << " refused: " << f.beschreibung();
            }
            langsamsteAntwortMs = std::max(langsamsteAntwortMs, uhr.restart());
            geschrieben[m].push_back(wert);
            const bool ueberall = warten(
                [&] {
                    for (const Panel& p : panels) {
                        const std::vector<Wert> f = folge(p, name);
                        if (f.empty() || !(f.back() == neu)) return false;
                    }
                    return true;
                },
                5000);
            const qint64 ms = uhr.elapsed();
            langsamstesSehenMs = std::max(langsamstesSehenMs, ms);
            ASSERT_TRUE(ueberall) << name << " = " << wert << " did not reach every panel";
            EXPECT_LE(ms, SichtbarMs) << name << " = " << wert << " took " << ms << " ms to reach every panel";
        }
    }
    std::printf("%d writes; slowest answer of the machine %lld ms, slowest write seen by all %d panels %lld ms after it\n",
                Runden * Maschinen, static_cast<long long>(langsamsteAntwortMs), Panels,
                static_cast<long long>(langsamstesSehenMs));
    // Let the DD counters run on a while with nothing written.
    QElapsedTimer nachlauf;
    nachlauf.start();
    warten([&] { return nachlauf.elapsed() > 3 * ZaehlMs; }, 10 * ZaehlMs);

    int zaehlungen = 0;
    for (int p = 0; p < Panels; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        for (const std::string& h : panels[p].hinweise) EXPECT_EQ(h.find("malformed"), std::string::npos) << h;
        for (int m = 0; m < Maschinen; ++m) {
            // Every value written, in the order written, after the one the panel started with.
            std::vector<Wert> erwartet{Wert::feld(WertTyp::Integer, 8)};
            for (int i = 0; i < 8; ++i) erwartet.front().setzeElement(i, Wert(int16_t(i + 1)));
            for (int w : geschrieben[m]) erwartet.push_back(zaehlerWert(w));
            const std::vector<Wert> f = folge(panels[p], lp::name(bez[m], zaehler));
            ASSERT_EQ(f.size(), erwartet.size()) << bez[m];
            for (std::size_t i = 0; i < f.size(); ++i) EXPECT_TRUE(f[i] == erwartet[i]) << bez[m] << " value " << i;
            // Every count of every actual value, none skipped.
            for (const char* dd : {"ddzaehler_2", "ddzaehler_4", "ddzaehler_6"}) {
                const std::vector<Wert> z = folge(panels[p], lp::name(bez[m], *lp::variable(dd)));
                ASSERT_GE(z.size(), 3u) << bez[m] << " " << dd << " hardly counted";
                for (std::size_t i = 1; i < z.size(); ++i)
                    ASSERT_EQ(z[i].alsLong(), z[i - 1].alsLong() + 1)
                        << bez[m] << " " << dd << ": a count was lost";
                zaehlungen += static_cast<int>(z.size());
            }
        }
    }
    std::printf("%d DD counts seen by %d panels, none lost\n", zaehlungen, Panels);

    // What every panel shows is what the machine holds on disk.
    panels.clear();
    QElapsedTimer ende;
    ende.start();
    maschine.terminate();
    ASSERT_TRUE(maschine.waitForFinished(30000));
    std::printf("zyklora-machine ended in %lld ms\n", static_cast<long long>(ende.elapsed()));
    std::ifstream ein(ordner.pfad("Line.ini"));
    std::string zeile, abschnitt;
    int geprueft = 0;
    while (std::getline(ein, zeile)) {
        if (zeile.size() > 2 && zeile.front() == '[') abschnitt = zeile.substr(1, zeile.size() - 2);
        if (zeile.rfind("Counters=", 0) != 0) continue;
        const int m = std::stoi(abschnitt.substr(1)) - 1;
        EXPECT_EQ(zeile, "Counters=" + std::to_string(geschrieben[m].back()) + ",0,0,0,0,0,0,0") << abschnitt;
        ++geprueft;
    }
    EXPECT_EQ(geprueft, Maschinen);
}

}  // namespace
}  // namespace zyklora::test
