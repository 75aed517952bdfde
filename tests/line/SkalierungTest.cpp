// A line at scale on a real broker: 50 machines served by one zyklora-machine, and four panels'
// machine channels (four MqttKanal in this process, each its own client on the broker, run on
// one event loop as four panel processes would run on theirs). Every write one panel makes
// reaches all four, and no message of the line is lost: every panel sees every written value
// and every count of every DD actual value, in order, with no gap. How fast a write reaches
// every panel is a figure of BM_LinieFuenfzigMaschinen (bench/), not a check here: a loaded
// machine would make a time limit fail without a fault; the test prints its slowest write.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LaufzeitFehler.h"
#include "platform/variables/Linienprotokoll.h"
#include "tests/fixtures/Panellinie.h"

namespace zyklora::test {
namespace {

using namespace plattform;
namespace lp = Linienprotokoll;

constexpr int Maschinen = 50;
constexpr int Panels = 4;
constexpr int Runden = 4;          // every machine written this often, each time by another panel
constexpr int ZaehlMs = 200;       // the DD actual values of all 50 machines count this often
constexpr int UeberallMs = 5000;  // a write that has not reached every panel by then is lost

TEST(Linie, FuenfzigMaschinenVierPanelsJedesSchreibenUeberallUndNichtsVerloren) {
    Panellinie linie(ZYKLORA_MACHINE_BINARY, Maschinen, Panels, ZaehlMs);
    std::string fehler;
    ASSERT_TRUE(linie.starten(20000, fehler)) << fehler;
    std::vector<Panellinie::Panel>& panels = linie.panels();
    const std::vector<std::string>& bez = linie.maschinen();
    const lp::Variable& zaehler = *lp::variable("zaehler");

    // Each machine is written once a round, by the next panel in turn; the others have only
    // the machine's published state to see it by. A write counts from the machine's answer
    // (it has applied and persisted the value) to the moment the last panel has it.
    std::vector<std::vector<int>> geschrieben(Maschinen);
    qint64 langsamsteAntwortMs = 0, langsamstesSehenMs = 0;
    int wert = 1000;
    for (int r = 0; r < Runden; ++r) {
        for (int m = 0; m < Maschinen; ++m) {
            Panellinie::Panel& schreiber = panels[(r * Maschinen + m) % Panels];
            const std::string name = lp::name(bez[m], zaehler);
            const Wert neu = Panellinie::zaehler(++wert);
            QElapsedTimer uhr;
            uhr.start();
            try {
                schreiber.kanal->schreiben(name, neu);
            } catch (const LaufzeitFehler& f) {
                FAIL() << "write " << name << " refused: " << f.beschreibung();
            }
            langsamsteAntwortMs = std::max(langsamsteAntwortMs, uhr.restart());
            geschrieben[m].push_back(wert);
            const bool ueberall = Panellinie::warten([&] { return linie.ueberall(name, neu); }, UeberallMs);
            langsamstesSehenMs = std::max(langsamstesSehenMs, uhr.elapsed());
            ASSERT_TRUE(ueberall) << name << " = " << wert << " did not reach every panel within "
                                  << UeberallMs << " ms";
        }
    }
    std::printf("%d writes; slowest answer of the machine %lld ms, slowest write seen by all %d panels %lld ms after it\n",
                Runden * Maschinen, static_cast<long long>(langsamsteAntwortMs), Panels,
                static_cast<long long>(langsamstesSehenMs));
    // Let the DD counters run on a while with nothing written.
    QElapsedTimer nachlauf;
    nachlauf.start();
    Panellinie::warten([&] { return nachlauf.elapsed() > 3 * ZaehlMs; }, 10 * ZaehlMs);

    int zaehlungen = 0;
    for (int p = 0; p < Panels; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        for (const std::string& h : panels[p].hinweise) EXPECT_EQ(h.find("malformed"), std::string::npos) << h;
        for (int m = 0; m < Maschinen; ++m) {
            // Every value written, in the order written, after the one the panel started with.
            std::vector<Wert> erwartet{Wert::feld(WertTyp::Integer, 8)};
            for (int i = 0; i < 8; ++i) erwartet.front().setzeElement(i, Wert(int16_t(i + 1)));
            for (int w : geschrieben[m]) erwartet.push_back(Panellinie::zaehler(w));
            const std::vector<Wert> f = Panellinie::folge(panels[p], lp::name(bez[m], zaehler));
            ASSERT_EQ(f.size(), erwartet.size()) << bez[m];
            for (std::size_t i = 0; i < f.size(); ++i) EXPECT_TRUE(f[i] == erwartet[i]) << bez[m] << " value " << i;
            // Every count of every actual value, none skipped.
            for (const char* dd : {"ddzaehler_2", "ddzaehler_4", "ddzaehler_6"}) {
                const std::vector<Wert> z = Panellinie::folge(panels[p], lp::name(bez[m], *lp::variable(dd)));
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
    QElapsedTimer ende;
    ende.start();
    ASSERT_TRUE(linie.beenden(30000));
    std::printf("zyklora-machine ended in %lld ms\n", static_cast<long long>(ende.elapsed()));
    std::ifstream ein(linie.ordner().pfad("Line.ini"));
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
