#include "platform/variables/MqttKanal.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LaufzeitFehler.h"
#include "tests/fixtures/Broker.h"
#include "tests/fixtures/Skriptmaschine.h"

namespace zyklora::plattform {
namespace {

using test::Broker;
using test::Skriptmaschine;
using Linie = MqttKanal::Linienstatus;
namespace lp = Linienprotokoll;

const std::string Zaehler = "Ch1.X7_T_zeiten<.mX7_zaehler>";
const std::string Dd1 = "Ch1.X7_T_zeiten<.mX7_ddzaehler_1>";
const std::string Aender = "Ch1.X7_T_zeiten<.mX7_zeiten_aender>";

const char* const MaschinenAcl =
    "user machine\ntopic readwrite zyklora/X7/#\ntopic write zyklora/panels/+/reply\n";

Wert zaehlerWert(int16_t erster) {
    Wert w = Wert::feld(WertTyp::Integer, 8);
    w.setzeElement(0, Wert(erster));
    return w;
}

struct Fehler {
    int nummer = 0;
    std::string text;
};
template <class F>
Fehler fehlerVon(F&& f) {
    try {
        f();
    } catch (const LaufzeitFehler& e) {
        return {e.nummer(), e.beschreibung()};
    }
    return {};
}

/// A broker, machine X7 made by the test, and the panel's channel on it.
struct Linientest : ::testing::Test {
    std::string acl = std::string(MaschinenAcl) +
                      "user panel\ntopic read zyklora/X7/#\ntopic write zyklora/X7/set\n"
                      "topic read zyklora/panels/+/reply\n";
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Skriptmaschine> maschine;
    std::unique_ptr<MqttKanal> kanal;
    std::vector<std::string> hinweise;
    std::vector<std::pair<std::string, Wert>> gemeldet;

    void aufbauen(const std::string& passwort = "pw-panel", int veraltetMs = 600) {
        broker = std::make_unique<Broker>(
            std::vector<Broker::Benutzer>{{"panel", "pw-panel"}, {"machine", "pw-machine"},
                                          {"zeuge", "pw-zeuge"}},
            acl + "user zeuge\ntopic read #\n");
        maschine = std::make_unique<Skriptmaschine>(
            Skriptmaschine::Einstellungen{broker->adresse(), "machine", "pw-machine"});
        ASSERT_TRUE(maschine->verbinden()) << broker->protokoll();
        MqttKanal::Einstellungen e;
        std::string fehler;
        ASSERT_TRUE(brokerAdresseLesen(broker->adresse(), e.verbindung, fehler));
        e.verbindung.benutzer = "panel";
        e.verbindung.passwort = passwort;
        e.verbindung.clientId = "panel-1";
        e.verbindung.ersteWartezeitMs = 50;
        e.verbindung.hoechsteWartezeitMs = 200;
        e.maschinen = {"X7"};
        e.schreibFristMs = 500;
        e.veraltetMs = veraltetMs;
        kanal = std::make_unique<MqttKanal>(e);
        kanal->beiHinweis([this](const std::string& h) { hinweise.push_back(h); });
        kanal->beiAenderung(
            [this](const std::string& n, const Wert& w) { gemeldet.emplace_back(n, w); });
    }
    bool bereit(int ms = 5000) {
        return QTest::qWaitFor(
            [&] {
                if (kanal->status().art != Linie::Verbunden) return false;
                for (const lp::Variable& v : lp::variablen())
                    if (!lesbar(lp::name("X7", v))) return false;
                return true;
            },
            ms);
    }
    bool lesbar(const std::string& name) { return fehlerVon([&] { (void)kanal->lesen(name); }).nummer == 0; }
    int hinweiseMit(const std::string& teil) const {
        int n = 0;
        for (const std::string& h : hinweise) n += h.find(teil) != std::string::npos;
        return n;
    }
};

TEST_F(Linientest, ZeigtDieWerteDerMaschineUndMeldetJedeAenderung) {
    aufbauen();
    EXPECT_EQ(fehlerVon([&] { (void)kanal->lesen(Zaehler); }).nummer, fehler::NichtErreichbar)
        << "nothing is shown before the machine was heard";
    ASSERT_TRUE(bereit()) << kanal->status().text;
    EXPECT_EQ(kanal->status().text, "line connected");
    EXPECT_EQ(kanal->lesen(Zaehler), zaehlerWert(0));
    maschine->aendern("zaehler", zaehlerWert(17));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kanal->lesen(Zaehler) == zaehlerWert(17); }, 5000));
    ASSERT_FALSE(gemeldet.empty());
    EXPECT_EQ(gemeldet.back().first, Zaehler);
    EXPECT_EQ(gemeldet.back().second, zaehlerWert(17));
    EXPECT_EQ(kanal->lesen(Dd1), Wert(int32_t{0}));
    EXPECT_EQ(fehlerVon([&] { (void)kanal->lesen("Ch1.AB_T_zeiten<.mAB_zaehler>"); }).nummer,
              fehler::UngueltigerAufruf)
        << "not a machine of this panel";
}

TEST_F(Linientest, EinSchreibenZaehltErstMitDerBestaetigungDerMaschine) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    gemeldet.clear();
    kanal->schreiben(Dd1, Wert(int32_t{90000}));
    EXPECT_EQ(maschine->zustand("ddzaehler_1").wert, Wert(int32_t{90000}));
    EXPECT_EQ(maschine->zustand("ddzaehler_1").seq, 2u);
    EXPECT_EQ(kanal->lesen(Dd1), Wert(int32_t{90000})) << "the read-back sees it at once";
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_EQ(gemeldet[0].first, Dd1);

    // A group is one request with all of its writes.
    const std::size_t vorher = maschine->anfragen().size();
    kanal->gruppeBeginnen();
    kanal->schreiben(Zaehler, zaehlerWert(5));
    kanal->schreiben(Aender, Wert(int16_t{1}));
    EXPECT_EQ(maschine->anfragen().size(), vorher) << "nothing sent before the group ends";
    kanal->gruppeBeenden(true);
    auto anfragen = maschine->anfragen();
    ASSERT_EQ(anfragen.size(), vorher + 1);
    std::string fehler;
    auto a = lp::anfrageLesen(anfragen.back(), fehler);
    ASSERT_TRUE(a) << fehler;
    EXPECT_EQ(a->schreiben.size(), 2u);
    EXPECT_GT(a->frist, lp::jetztMs()) << "a deadline in the future";
    EXPECT_LE(a->frist, lp::jetztMs() + 500);
    EXPECT_EQ(maschine->zustand("zaehler").wert, zaehlerWert(5));
    EXPECT_EQ(maschine->zustand("zeiten_aender").wert, Wert(int16_t{1}));

    kanal->gruppeBeginnen();
    kanal->schreiben(Zaehler, zaehlerWert(9));
    kanal->gruppeBeenden(false);
    EXPECT_EQ(maschine->anfragen().size(), vorher + 1) << "a dropped group sends nothing";
    EXPECT_EQ(maschine->zustand("zaehler").wert, zaehlerWert(5));
}

TEST_F(Linientest, WasDieMaschineVerweigertIstEinLaufzeitfehler) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    // Changed on the machine after the page read it: a conflict, and the cache takes the
    // machine's value from the answer.
    maschine->aendern("zaehler", zaehlerWert(3));
    Fehler f = fehlerVon([&] { kanal->schreiben(Zaehler, zaehlerWert(4)); });
    EXPECT_EQ(f.nummer, fehler::Konflikt) << f.text;
    EXPECT_NE(f.text.find("zaehler"), std::string::npos) << f.text;
    EXPECT_NE(f.text.find("changed since"), std::string::npos) << f.text;
    EXPECT_EQ(kanal->lesen(Zaehler), zaehlerWert(3));
    EXPECT_EQ(maschine->zustand("zaehler").wert, zaehlerWert(3)) << "nothing overwritten";

    maschine->verweigern("range", "above the machine's limit");
    f = fehlerVon([&] { kanal->schreiben(Zaehler, zaehlerWert(4)); });
    EXPECT_EQ(f.nummer, fehler::Abgewiesen) << f.text;
    EXPECT_NE(f.text.find("above the machine's limit"), std::string::npos) << f.text;
    EXPECT_EQ(kanal->lesen(Zaehler), zaehlerWert(3));

    // What the variable cannot hold never leaves the panel.
    const std::size_t vorher = maschine->anfragen().size();
    Wert zuGross = Wert::feld(WertTyp::Long, 8);
    zuGross.setzeElement(2, Wert(int32_t{40000}));
    EXPECT_EQ(fehlerVon([&] { kanal->schreiben(Zaehler, zuGross); }).nummer, fehler::Ueberlauf);
    EXPECT_EQ(fehlerVon([&] { kanal->schreiben(Zaehler, Wert(int16_t{1})); }).nummer,
              fehler::TypenUnvertraeglich);
    EXPECT_EQ(maschine->anfragen().size(), vorher);
}

TEST_F(Linientest, OhneAntwortEndetDasSchreibenNachDerFrist) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    maschine->verhalten(Skriptmaschine::Verhalten::Schweigen);
    auto start = std::chrono::steady_clock::now();
    Fehler f = fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{5})); });
    auto dauer = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.nummer, fehler::Abgewiesen) << f.text;
    EXPECT_NE(f.text.find("did not answer within 500 ms"), std::string::npos) << f.text;
    EXPECT_GE(dauer, std::chrono::milliseconds(500));
    EXPECT_LT(dauer, std::chrono::milliseconds(1500));
    EXPECT_EQ(maschine->anfragen().size(), 1u);
    EXPECT_EQ(kanal->lesen(Dd1), Wert(int32_t{0}));
}

TEST_F(Linientest, OhneBrokerWirdSofortAbgelehntUndNachherKommtNichtsVerspaetet) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    // A witness of every request on the machine's set topic, across the restart.
    std::vector<std::string> gesehen;
    MqttVerbindung::Einstellungen ze;
    std::string fehler;
    ASSERT_TRUE(brokerAdresseLesen(broker->adresse(), ze, fehler));
    ze.benutzer = "zeuge";
    ze.passwort = "pw-zeuge";
    ze.clientId = "zeuge";
    ze.ersteWartezeitMs = 50;
    ze.hoechsteWartezeitMs = 200;
    MqttVerbindung zeuge(ze);
    zeuge.abonnieren("zyklora/X7/set");
    zeuge.beiNachricht([&](const MqttVerbindung::Nachricht& n) { gesehen.push_back(n.nutzlast); });
    zeuge.verbinden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeuge.zustand() == MqttVerbindung::Zustand::Verbunden; }, 5000));

    // The broker goes away while a write waits for its answer.
    maschine->verhalten(Skriptmaschine::Verhalten::Schweigen);
    std::thread stopp([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        broker->stoppen(true);
    });
    auto start = std::chrono::steady_clock::now();
    Fehler f = fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{7})); });
    stopp.join();
    EXPECT_EQ(f.nummer, fehler::NichtErreichbar) << f.text;
    EXPECT_NE(f.text.find("lost"), std::string::npos) << f.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450))
        << "the loss ends the wait, not the deadline";

    ASSERT_TRUE(QTest::qWaitFor([&] { return kanal->status().art == Linie::BrokerNichtErreichbar; }, 5000));
    EXPECT_NE(kanal->status().text.find("retrying"), std::string::npos) << kanal->status().text;
    start = std::chrono::steady_clock::now();
    f = fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{8})); });
    EXPECT_EQ(f.nummer, fehler::NichtErreichbar) << f.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50))
        << "refused at once";
    EXPECT_EQ(fehlerVon([&] { (void)kanal->lesen(Dd1); }).nummer, fehler::NichtErreichbar);

    maschine->verhalten(Skriptmaschine::Verhalten::Anwenden);
    broker->starten();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeuge.zustand() == MqttVerbindung::Zustand::Verbunden; }, 5000));
    QTest::qWait(700);
    EXPECT_TRUE(gesehen.empty()) << "arrived late: " << gesehen.front();
    EXPECT_EQ(maschine->zustand("ddzaehler_1").wert, Wert(int32_t{0}));
    EXPECT_EQ(maschine->zustand("ddzaehler_1").seq, 1u);
    EXPECT_EQ(maschine->anfragen().size(), 1u) << "only the write the machine never answered";
    EXPECT_GE(hinweiseMit("retrying"), 1);
}

TEST_F(Linientest, EineStummeOderOfflineMaschineIstNichtErreichbar) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    maschine->herzschlag(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lesbar(Zaehler); }, 3000));
    EXPECT_EQ(kanal->status().art, Linie::MaschineOffline);
    EXPECT_NE(kanal->status().text.find("stale"), std::string::npos) << kanal->status().text;
    EXPECT_FALSE(kanal->erreichbar("X7"));
    EXPECT_EQ(fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{1})); }).nummer,
              fehler::NichtErreichbar);
    maschine->herzschlag(true);
    ASSERT_TRUE(bereit()) << kanal->status().text;

    maschine->offline();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lesbar(Zaehler); }, 3000));
    EXPECT_EQ(kanal->status().text, "line: machine X7 offline");
    EXPECT_EQ(fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{1})); }).nummer,
              fehler::NichtErreichbar);
    EXPECT_EQ(maschine->anfragen().size(), 0u) << "nothing published while not reachable";
}

TEST_F(Linientest, EinFehlerhafterWertWirdEinmalJeTopicGemeldetUndNieGezeigt) {
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    const std::string topic = "zyklora/X7/state/zaehler";
    maschine->senden(topic, R"({"value":[1,2,3],"seq":9,"time":1})", true);
    maschine->senden(topic, "not json", true);
    maschine->senden("zyklora/X7/state/ddzaehler_1", R"({"value":3000000000,"seq":9,"time":1})", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hinweiseMit("malformed") == 2; }, 3000));
    QTest::qWait(100);
    EXPECT_EQ(hinweiseMit("malformed payload on " + topic), 1) << "once per topic";
    EXPECT_EQ(hinweiseMit("ddzaehler_1"), 1);
    EXPECT_EQ(fehlerVon([&] { (void)kanal->lesen(Zaehler); }).nummer, fehler::NichtErreichbar);
    EXPECT_EQ(fehlerVon([&] { (void)kanal->lesen(Dd1); }).nummer, fehler::NichtErreichbar);
    EXPECT_TRUE(lesbar(Aender)) << "the page goes on with the rest";

    maschine->aendern("zaehler", zaehlerWert(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lesbar(Zaehler); }, 3000));
    EXPECT_EQ(kanal->lesen(Zaehler), zaehlerWert(2));
    maschine->senden(topic, "{}", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hinweiseMit("malformed payload on " + topic) == 2; }, 3000))
        << "bad again after a good one: said again";
}

TEST_F(Linientest, EinFalschesPasswortSagtDerStatusMitDemGrundDesBrokers) {
    aufbauen("falsch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kanal->status().art == Linie::Abgewiesen; }, 5000))
        << kanal->status().text;
    EXPECT_NE(kanal->status().text.find("refused the log-in"), std::string::npos)
        << kanal->status().text;
    Fehler f = fehlerVon([&] { (void)kanal->lesen(Zaehler); });
    EXPECT_EQ(f.nummer, fehler::NichtErreichbar);
    EXPECT_EQ(f.text, kanal->status().text);
}

TEST_F(Linientest, WasDieAclVerbietetWirdGemeldet) {
    acl = std::string(MaschinenAcl) + "user panel\ntopic read zyklora/X7/#\n"
                                      "topic read zyklora/panels/+/reply\n";
    aufbauen();
    ASSERT_TRUE(bereit()) << kanal->status().text;
    Fehler f = fehlerVon([&] { kanal->schreiben(Dd1, Wert(int32_t{5})); });
    EXPECT_EQ(f.nummer, fehler::Abgewiesen) << f.text;
    EXPECT_NE(f.text.find("not authorised"), std::string::npos) << f.text;
    EXPECT_EQ(hinweiseMit("refused zyklora/X7/set"), 1);
    EXPECT_TRUE(maschine->anfragen().empty());
}

TEST_F(Linientest, EineMaschineDieDerPanelNichtLesenDarfHeisstUngehoert) {
    acl = std::string(MaschinenAcl) + "user panel\ntopic read zyklora/panels/+/reply\n";
    aufbauen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kanal->status().art == Linie::MaschineOffline; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(kanal->status().art, Linie::MaschineOffline);
    EXPECT_NE(kanal->status().text.find("ACL"), std::string::npos) << kanal->status().text;
}

TEST(MqttKanal, UnbrauchbareEinstellungenVerbindenNichtUndSagenWarum) {
    MqttKanal::Einstellungen e;
    e.maschinen = {"X7"};
    e.unbrauchbar = "password file is readable by others";
    MqttKanal k(e);
    EXPECT_EQ(k.status().art, MqttKanal::Linienstatus::BrokerNichtErreichbar);
    EXPECT_NE(k.status().text.find("password file is readable by others"), std::string::npos);
    Fehler f = fehlerVon([&] { k.schreiben(Dd1, Wert(int32_t{1})); });
    EXPECT_EQ(f.nummer, fehler::NichtErreichbar);
    EXPECT_NE(f.text.find("readable by others"), std::string::npos);
}

}  // namespace
}  // namespace zyklora::plattform
