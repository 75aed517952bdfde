// The demo line's ACL (demo/broker/acl) on a real Mosquitto: each panel and machine user may
// reach exactly the topics the README says, and nothing else.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/variables/MqttVerbindung.h"
#include "tests/fixtures/Broker.h"

namespace zyklora::test {
namespace {

using plattform::MqttVerbindung;

std::string demoAcl() {
    std::ifstream ein(ZYKLORA_DEMO_BROKER_ACL);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

/// The demo's users with the client ids they connect with: a panel's as `./build.sh line` gives it
/// (its reply topic is granted by client id), a machine's as zyklora-machine gives it.
const std::map<std::string, std::string> ClientIds{{"panel1", "zyklora-panel1"},
                                                   {"panel2", "zyklora-panel2"},
                                                   {"maschine-X7", "zyklora-machine-X7"},
                                                   {"maschine-AB", "zyklora-machine-AB"}};

/// One logged-in user of the line, recording what it receives and what the broker refused.
struct Nutzer {
    std::unique_ptr<MqttVerbindung> v;
    std::vector<std::string> empfangen;  // "topic payload"
    std::vector<std::string> verweigert;

    Nutzer(const Broker& b, const std::string& name) {
        MqttVerbindung::Einstellungen e;
        std::string fehler;
        EXPECT_TRUE(plattform::brokerAdresseLesen(b.adresse(), e, fehler)) << fehler;
        e.benutzer = name;
        e.passwort = "pw-" + name;
        e.clientId = ClientIds.at(name);
        v = std::make_unique<MqttVerbindung>(e);
        v->beiNachricht([this](const MqttVerbindung::Nachricht& n) {
            empfangen.push_back(n.topic + " " + n.nutzlast);
        });
        v->beiVerweigert([this](const std::string& t) { verweigert.push_back(t); });
    }
    bool hat(const std::string& nachricht) const {
        return std::find(empfangen.begin(), empfangen.end(), nachricht) != empfangen.end();
    }
};

class DemoAcl : public ::testing::Test {
  protected:
    DemoAcl() : broker(benutzer(), demoAcl()) {
        for (const auto& [name, id] : ClientIds) nutzer.emplace(name, std::make_unique<Nutzer>(broker, name));
    }
    static std::vector<Broker::Benutzer> benutzer() {
        std::vector<Broker::Benutzer> b;
        for (const auto& [name, id] : ClientIds) b.push_back({name, "pw-" + name});
        return b;
    }
    /// Subscribes `filter` for `name`, connects everyone and waits until all are connected.
    void verbinden(const std::vector<std::pair<std::string, std::string>>& abos) {
        for (const auto& [name, filter] : abos) nutzer.at(name)->v->abonnieren(filter);
        for (auto& [name, n] : nutzer) n->v->verbinden();
        for (auto& [name, n] : nutzer)
            ASSERT_TRUE(QTest::qWaitFor([&] { return n->v->zustand() == MqttVerbindung::Zustand::Verbunden; }, 5000))
                << name << ": " << n->v->meldung() << "\n" << broker.protokoll();
        // The broker takes a client's packets in order: once a message on the reply topic,
        // subscribed last, reaches a user, its subscriptions above are in place.
        for (auto& [name, n] : nutzer) n->v->abonnieren(antwort(name));
        for (auto& [name, n] : nutzer) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    (*this)["maschine-X7"].v->senden(antwort(name), "bereit", false);
                    return QTest::qWaitFor([&] { return n->hat(antwort(name) + " bereit"); }, 100);
                },
                5000))
                << name;
        }
    }
    static std::string antwort(const std::string& name) {
        return "zyklora/panels/" + ClientIds.at(name) + "/reply";
    }
    Nutzer& operator[](const std::string& name) { return *nutzer.at(name); }

    Broker broker;
    std::map<std::string, std::unique_ptr<Nutzer>> nutzer;
};

struct Schreibfall {
    const char* benutzer;
    const char* topic;
    bool erlaubt;
};

// Who may publish where. A witness that may read every topic of the case is maschine-X7 for
// the set topics and panel1 for the rest; an allowed publish reaches it, a refused one is
// reported to the publisher and reaches nobody.
TEST_F(DemoAcl, JederSchreibtNurWasIhmGehoert) {
    const std::vector<Schreibfall> faelle{
        {"maschine-X7", "zyklora/X7/status", true},
        {"maschine-X7", "zyklora/X7/state/zeiten", true},
        {"maschine-X7", "zyklora/panels/zyklora-panel1/reply", true},
        {"maschine-X7", "zyklora/AB/state/zeiten", false},
        {"maschine-X7", "zyklora/AB/status", false},
        {"maschine-X7", "zyklora/X7/set", false},
        {"maschine-AB", "zyklora/AB/state/zaehler", true},
        {"maschine-AB", "zyklora/X7/state/zaehler", false},
        {"panel1", "zyklora/X7/set", true},
        {"panel2", "zyklora/AB/set", true},
        {"panel1", "zyklora/X7/state/zeiten", false},
        {"panel1", "zyklora/X7/status", false},
        {"panel2", "zyklora/panels/zyklora-panel1/reply", false},
    };
    verbinden({{"panel1", "zyklora/+/status"},
               {"panel1", "zyklora/+/state/+"},
               {"panel1", "zyklora/panels/zyklora-panel1/reply"},
               {"maschine-X7", "zyklora/X7/set"},
               {"maschine-AB", "zyklora/AB/set"}});
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.benutzer) + " -> " + f.topic);
        const std::string t = f.topic;
        const bool set = t.size() > 4 && t.substr(t.size() - 4) == "/set";
        Nutzer& zeuge = (*this)[set ? (t.find("/AB/") != std::string::npos ? "maschine-AB" : "maschine-X7") : "panel1"];
        Nutzer& sender = (*this)[f.benutzer];
        const std::string nutzlast = std::string("von ") + f.benutzer;
        sender.verweigert.clear();
        ASSERT_TRUE(sender.v->senden(t, nutzlast, false));
        if (f.erlaubt) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return zeuge.hat(t + " " + nutzlast); }, 5000));
            EXPECT_TRUE(sender.verweigert.empty());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sender.verweigert.empty(); }, 5000));
            EXPECT_EQ(sender.verweigert, std::vector<std::string>{t});
            QTest::qWait(50);
            EXPECT_FALSE(zeuge.hat(t + " " + nutzlast));
        }
    }
}

struct Lesefall {
    const char* leser;
    const char* filter;
    const char* sender;
    const char* topic;
    bool erlaubt;
};

// Who may read what: the reader subscribes, a user that may write the topic publishes, and a
// second subscriber with the right shows that the message went out.
TEST_F(DemoAcl, JederLiestNurSeineMaschinenUndSeineAntworten) {
    const std::vector<Lesefall> faelle{
        {"panel2", "zyklora/X7/state/+", "maschine-X7", "zyklora/X7/state/zeiten", true},
        {"panel2", "zyklora/AB/status", "maschine-AB", "zyklora/AB/status", true},
        {"panel2", "zyklora/panels/zyklora-panel2/reply", "maschine-X7", "zyklora/panels/zyklora-panel2/reply", true},
        {"panel2", "zyklora/panels/+/reply", "maschine-AB", "zyklora/panels/zyklora-panel1/reply", false},
        {"panel2", "zyklora/X7/set", "panel1", "zyklora/X7/set", false},
        {"maschine-AB", "zyklora/X7/set", "panel1", "zyklora/X7/set", false},
        {"maschine-AB", "zyklora/X7/state/+", "maschine-X7", "zyklora/X7/state/zaehler", false},
    };
    std::vector<std::pair<std::string, std::string>> abos{{"panel1", "zyklora/+/state/+"},
                                                          {"panel1", "zyklora/+/status"},
                                                          {"panel1", "zyklora/panels/zyklora-panel1/reply"},
                                                          {"maschine-X7", "zyklora/X7/set"}};
    for (const auto& f : faelle) abos.emplace_back(f.leser, f.filter);
    verbinden(abos);
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.leser) + " <- " + f.topic);
        const std::string t = f.topic;
        const std::string nutzlast = std::string("an ") + f.leser + " von " + f.sender;
        // The witness: the machine for a set topic, else panel1, which reads all state and the
        // replies to panel1; panel2's reply has no witness but its own reader.
        Nutzer* zeuge = t.find("/set") != std::string::npos ? &(*this)["maschine-X7"] : &(*this)["panel1"];
        if (t == "zyklora/panels/zyklora-panel2/reply") zeuge = &(*this)["panel2"];
        ASSERT_TRUE((*this)[f.sender].v->senden(t, nutzlast, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return zeuge->hat(t + " " + nutzlast); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ((*this)[f.leser].hat(t + " " + nutzlast), f.erlaubt);
        EXPECT_TRUE((*this)[f.sender].verweigert.empty());
    }
}

}  // namespace
}  // namespace zyklora::test
