#include "platform/variables/MqttVerbindung.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/Broker.h"

namespace zyklora::plattform {
namespace {

using test::Broker;
using Zustand = MqttVerbindung::Zustand;
using Nutzer = std::vector<Broker::Benutzer>;

MqttVerbindung::Einstellungen an(const Broker& b, const std::string& benutzer,
                                 const std::string& passwort, const std::string& id) {
    MqttVerbindung::Einstellungen e;
    std::string fehler;
    EXPECT_TRUE(brokerAdresseLesen(b.adresse(), e, fehler)) << fehler;
    e.benutzer = benutzer;
    e.passwort = passwort;
    e.clientId = id;
    e.ersteWartezeitMs = 50;
    e.hoechsteWartezeitMs = 200;
    return e;
}

/// A connection that records what it receives and what the broker refused.
struct Teilnehmer {
    std::unique_ptr<MqttVerbindung> v;
    std::vector<MqttVerbindung::Nachricht> empfangen;
    std::vector<std::string> verweigert;
    std::vector<Zustand> zustaende;

    explicit Teilnehmer(MqttVerbindung::Einstellungen e)
        : v(std::make_unique<MqttVerbindung>(std::move(e))) {
        v->beiNachricht([this](const MqttVerbindung::Nachricht& n) { empfangen.push_back(n); });
        v->beiVerweigert([this](const std::string& t) { verweigert.push_back(t); });
        v->beiZustand([this](Zustand z) { zustaende.push_back(z); });
    }
    bool wird(Zustand z, int ms = 5000) {
        return QTest::qWaitFor([&] { return v->zustand() == z; }, ms);
    }
};

TEST(MqttVerbindung, SendetEmpfaengtUndTraegtDieEigenschaftenEinerAnfrage) {
    Broker broker(Nutzer{{"panel", "pw1"}, {"machine", "pw2"}});
    Teilnehmer panel(an(broker, "panel", "pw1", "p1"));
    Teilnehmer maschine(an(broker, "machine", "pw2", "m1"));
    maschine.v->abonnieren("zyklora/X7/set");
    panel.v->abonnieren("zyklora/panels/p1/reply");
    panel.v->verbinden();
    maschine.v->verbinden();
    ASSERT_TRUE(panel.wird(Zustand::Verbunden)) << panel.v->meldung() << broker.protokoll();
    ASSERT_TRUE(maschine.wird(Zustand::Verbunden)) << maschine.v->meldung();
    EXPECT_EQ(panel.v->meldung(), "");
    // The subscription is in place once the broker has answered it; a retained message shows it.
    ASSERT_TRUE(maschine.v->senden("zyklora/X7/status", "on", true));
    Teilnehmer spaeter(an(broker, "panel", "pw1", "p2"));
    spaeter.v->abonnieren("zyklora/X7/status");
    spaeter.v->verbinden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spaeter.empfangen.empty(); }, 5000));
    EXPECT_EQ(spaeter.empfangen[0].nutzlast, "on");
    EXPECT_TRUE(spaeter.empfangen[0].behalten);

    MqttVerbindung::Eigenschaften eig{"zyklora/panels/p1/reply", std::string("k\0y", 3), 5};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            maschine.empfangen.clear();
            EXPECT_TRUE(panel.v->senden("zyklora/X7/set", "{}", false, eig));
            return QTest::qWaitFor([&] { return !maschine.empfangen.empty(); }, 200);
        },
        5000));
    const auto& n = maschine.empfangen[0];
    EXPECT_EQ(n.topic, "zyklora/X7/set");
    EXPECT_EQ(n.nutzlast, "{}");
    EXPECT_FALSE(n.behalten);
    EXPECT_EQ(n.antwortTopic, "zyklora/panels/p1/reply");
    EXPECT_EQ(n.korrelation, std::string("k\0y", 3)) << "binary correlation data kept whole";

    // The answer, waited for with the network only.
    ASSERT_TRUE(maschine.v->senden(n.antwortTopic, "answer", false));
    EXPECT_TRUE(panel.v->warten([&] { return !panel.empfangen.empty(); }, 2000));
    ASSERT_EQ(panel.empfangen.size(), 1u);
    EXPECT_EQ(panel.empfangen[0].nutzlast, "answer");
    EXPECT_FALSE(panel.v->warten([] { return false; }, 100)) << "the time ran out";
    EXPECT_TRUE(panel.verweigert.empty());
}

TEST(MqttVerbindung, FalschesPasswortUndUnbekannterBenutzerWerdenAbgewiesen) {
    Broker broker(Nutzer{{"panel", "richtig"}});
    for (auto [benutzer, passwort] : std::vector<std::pair<std::string, std::string>>{
             {"panel", "falsch"}, {"fremd", "richtig"}, {"", ""}}) {
        Teilnehmer t(an(broker, benutzer, passwort, "p1"));
        t.v->verbinden();
        ASSERT_TRUE(t.wird(Zustand::Abgewiesen)) << benutzer << ": " << t.v->meldung();
        EXPECT_NE(t.v->meldung().find("refused the log-in"), std::string::npos) << t.v->meldung();
        EXPECT_NE(t.v->meldung().find(broker.adresse().substr(7)), std::string::npos);
        EXPECT_FALSE(t.v->senden("a", "b", false));
        // Retried, and still refused: the state does not flicker to "not reachable".
        QTest::qWait(300);
        EXPECT_EQ(t.v->zustand(), Zustand::Abgewiesen) << t.v->meldung();
    }
}

TEST(MqttVerbindung, EineSendungDieDieAclVerbietetWirdGemeldet) {
    Broker broker(Nutzer{{"panel", "pw"}, {"machine", "pw"}},
                  "user panel\ntopic read zyklora/X7/#\ntopic write zyklora/X7/set\n"
                  "user machine\ntopic readwrite zyklora/#\n");
    Teilnehmer t(an(broker, "panel", "pw", "p1"));
    Teilnehmer m(an(broker, "machine", "pw", "m1"));
    t.v->abonnieren("zyklora/X7/state/+");
    t.v->abonnieren("zyklora/AB/state/+");
    m.v->abonnieren("zyklora/+/set");
    t.v->verbinden();
    m.v->verbinden();
    ASSERT_TRUE(t.wird(Zustand::Verbunden)) << t.v->meldung();
    ASSERT_TRUE(m.wird(Zustand::Verbunden)) << m.v->meldung();
    // The machine's subscription is in place once a request has reached it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            EXPECT_TRUE(t.v->senden("zyklora/X7/set", "{}", false));
            return QTest::qWaitFor([&] { return !m.empfangen.empty(); }, 200);
        },
        5000));
    EXPECT_EQ(m.empfangen[0].topic, "zyklora/X7/set");
    EXPECT_TRUE(t.v->senden("zyklora/AB/set", "{}", false)) << "the broker decides, later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.verweigert.empty(); }, 5000))
        << broker.protokoll();
    EXPECT_EQ(t.verweigert, std::vector<std::string>{"zyklora/AB/set"});
    // Mosquitto's ACL file grants every subscription and withholds what may not be read: the
    // panel hears nothing of AB (its channel says so by the machine's missing status).
    m.v->senden("zyklora/AB/state/zaehler", "x", true);
    m.v->senden("zyklora/X7/state/zaehler", "y", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.empfangen.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(t.empfangen.size(), 1u);
    EXPECT_EQ(t.empfangen[0].topic, "zyklora/X7/state/zaehler");
    for (const auto& n : m.empfangen)
        EXPECT_NE(n.topic, "zyklora/AB/set") << "the refused publish reached nobody";
}

TEST(MqttVerbindung, NachDemVerlustWirdNeuVerbundenAbonniertUndNichtsNachgeholt) {
    Broker broker(Nutzer{{"panel", "pw"}, {"zeuge", "pw"}});
    Teilnehmer panel(an(broker, "panel", "pw", "p1"));
    panel.v->abonnieren("zyklora/X7/state/+");
    panel.v->verbinden();
    ASSERT_TRUE(panel.wird(Zustand::Verbunden)) << panel.v->meldung();

    broker.stoppen(true);
    // Made before the loss is noticed: libmosquitto takes it, but it must die with the client.
    panel.v->senden("zyklora/X7/set", "alt", false);
    ASSERT_TRUE(panel.wird(Zustand::Getrennt)) << panel.v->meldung();
    EXPECT_NE(panel.v->meldung().find("retrying"), std::string::npos) << panel.v->meldung();
    EXPECT_FALSE(panel.v->senden("zyklora/X7/set", "waehrenddessen", false))
        << "nothing is kept while disconnected";
    EXPECT_FALSE(panel.v->warten([] { return false; }, 50));
    QTest::qWait(300);
    EXPECT_EQ(panel.v->zustand(), Zustand::Getrennt);
    EXPECT_NE(panel.v->meldung().find("not reachable"), std::string::npos) << panel.v->meldung();

    broker.starten();
    Teilnehmer zeuge(an(broker, "zeuge", "pw", "z1"));
    zeuge.v->abonnieren("zyklora/#");
    zeuge.v->verbinden();
    ASSERT_TRUE(zeuge.wird(Zustand::Verbunden));
    ASSERT_TRUE(panel.wird(Zustand::Verbunden)) << panel.v->meldung();
    // Subscribed again: a state published now reaches the panel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            zeuge.v->senden("zyklora/X7/state/zaehler", "neu", false);
            return QTest::qWaitFor([&] { return !panel.empfangen.empty(); }, 100);
        },
        5000));
    EXPECT_EQ(panel.empfangen.back().nutzlast, "neu");
    QTest::qWait(500);
    for (const auto& n : zeuge.empfangen)
        EXPECT_NE(n.topic, "zyklora/X7/set") << "arrived late: " << n.nutzlast;
}

TEST(BrokerAdresse, MqttUndMqttsMitHostUndPort) {
    struct Fall {
        std::string adresse;
        bool gut;
        const char* host;
        int port;
        bool tls;
    };
    const std::vector<Fall> faelle = {
        {"mqtt://127.0.0.1:1883", true, "127.0.0.1", 1883, false},
        {"mqtt://broker.line:18830/", true, "broker.line", 18830, false},
        {"mqtts://broker.line:8884", true, "broker.line", 8884, true},
        {"mqtt://broker", true, "broker", 1883, false},
        {"mqtts://broker", true, "broker", 8883, true},
        {"mqtt://[::1]:1884", true, "::1", 1884, false},
        {"mqtt://host:0", false, "", 0, false},
        {"mqtt://host:65536", false, "", 0, false},
        {"mqtt://host:", false, "", 0, false},
        {"mqtt://host:12x", false, "", 0, false},
        {"mqtt://:1883", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://user@host:1883", false, "", 0, false},
        {"tcp://host:1883", false, "", 0, false},
        {"127.0.0.1:1883", false, "", 0, false},
        {"mqtt://[::1", false, "", 0, false},
    };
    for (const Fall& f : faelle) {
        MqttVerbindung::Einstellungen e;
        e.host = "unchanged";
        std::string fehler;
        EXPECT_EQ(brokerAdresseLesen(f.adresse, e, fehler), f.gut) << f.adresse << ": " << fehler;
        if (f.gut) {
            EXPECT_EQ(e.host, f.host) << f.adresse;
            EXPECT_EQ(e.port, f.port) << f.adresse;
            EXPECT_EQ(e.tls, f.tls) << f.adresse;
        } else {
            EXPECT_EQ(e.host, "unchanged") << "a bad address changes nothing";
            EXPECT_NE(fehler.find(f.adresse), std::string::npos) << fehler;
        }
    }
}

}  // namespace
}  // namespace zyklora::plattform
