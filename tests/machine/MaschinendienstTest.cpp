/*
 * Runs the machine side of the line against a real broker and checks what a panel sees over MQTT,
 * what lands in the line file and what the service holds in memory. A fixture writes a fresh line
 * file, starts a broker and a panel client, and then starts the service with the options of the
 * test. Requests go out on a machine's set topic with a correlation; answers and retained states
 * come back through the client's message handler while QTest's waits run the event loop. Sequence
 * numbers tie it together: a state starts at 1, an applied write raises it, and a write has to
 * name the number it is based on.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/machine/Maschinendienst.h"
#include "tests/fixtures/Neudateien.h"
#include "tests/fixtures/Schreibgrenze.h"
#include "tests/fixtures/Testpanel.h"
#include "tests/fixtures/Broker.h"

namespace zyklora::test {
namespace {

namespace lp = plattform::Linienprotokoll;
using maschine::Maschinendienst;
using maschine::Maschinenoptionen;
using plattform::MqttVerbindung;
using plattform::SimulierteLinie;
using plattform::Wert;
using plattform::WertTyp;

// The starting values of both machines. Several tests compare against these numbers directly, such
// as the counters of X7 and the 250 of DD3 in AB, so a change here has to be carried over to them.
const char* const Linie =
    "[X7]\n"
    "Times=1500,2500,90000,4000,5400000,800,12000,3000,45000,600,7500,1000,20000,250,60000,9000\n"
    "Counters=12,250,40,8,1000,3,75,500\nDD1=1200\nDD3=600\nDD5=300\n"
    "[AB]\n"
    "Times=1000,2000,3000,120000,5000,6000,7000,8000,9000,10000,11000,12000,13000,14000,15000,"
    "16000\nCounters=10,20,30,40,50,60,70,80\nDD1=500\nDD3=250\nDD5=100\n";

// The values come in as double, which holds each 16-bit and 32-bit integer exactly, so one helper
// serves both field types without rounding.
Wert feld(WertTyp typ, std::initializer_list<double> werte) {
    Wert f = Wert::feld(typ, werte.size());
    std::size_t i = 0;
    for (double w : werte) f.setzeElement(i++, Wert(w));
    return f;
}

// Sixteen rising times, so that a swapped or shifted element shows in a comparison:
// zeitenFeld(70000) is 70000 to 70015, which is also beyond 16 bits.
Wert zeitenFeld(int32_t basis) {
    Wert f = Wert::feld(WertTyp::Long, 16);
    for (std::size_t i = 0; i < 16; ++i) f.setzeElement(i, Wert(basis + static_cast<int32_t>(i)));
    return f;
}

// A panel's side of the line, made of the same connection the panel uses: it keeps the last
// retained message of every topic and the machine's answers by correlation.
class Panelclient {
  public:
    // The handler is set and the subscription asked for before the connection is opened, so that
    // retained messages arriving right after login are not missed. The handler captures this, so a
    // client must stay where it was built. A failed connection is an EXPECT because gtest's ASSERT
    // macros return from the function and can not be used in a constructor.
    explicit Panelclient(const Broker& broker, std::string id = "testpanel") : id_(std::move(id)) {
        MqttVerbindung::Einstellungen e;
        e.port = broker.port();
        e.benutzer = "panel";
        e.passwort = "p-geheim";
        e.clientId = id_;
        verbindung_ = std::make_unique<MqttVerbindung>(e);
        verbindung_->beiNachricht([this](const MqttVerbindung::Nachricht& n) {
            // Answers are kept apart from states because two answers share one topic and would
            // overwrite each other if stored by topic.
            if (n.topic == antwortTopic())
                antworten_[n.korrelation] = n.nutzlast;
            else
                letzte_[n.topic] = n.nutzlast;
        });
        // The one wildcard covers states, status and the client's own reply topic, so no separate
        // subscription for answers is needed.
        verbindung_->abonnieren("zyklora/#");
        verbindung_->verbinden();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return verbindung_->zustand() == MqttVerbindung::Zustand::Verbunden; }, 5000));
    }
    std::string antwortTopic() const { return lp::antwortTopic("zyklora", id_); }

    // Empty when nothing has arrived on the topic yet. The reader's error text is dropped here, so
    // a test that needs a state has to check the result before using it. The variable's name must
    // be a known one, since the lookup is dereferenced unchecked.
    std::optional<lp::Zustand> zustand(const std::string& m, const char* variable) {
        auto it = letzte_.find(lp::zustandTopic("zyklora", m, variable));
        if (it == letzte_.end()) return std::nullopt;
        std::string fehler;
        return lp::zustandLesen(*lp::variable(variable), it->second, fehler);
    }
    // Waits for at least `seq`, not for exactly that number: only the last message of a topic is
    // kept, and a counting value may have moved on between two looks.
    bool wartenAufSeq(const std::string& m, const char* variable, uint64_t seq, int ms = 3000) {
        return QTest::qWaitFor(
            [&] {
                auto z = zustand(m, variable);
                return z && z->seq >= seq;
            },
            ms);
    }
    // Three outcomes: true, false, or empty when no readable status was heard. EXPECT_FALSE on
    // this result checks for empty, not for offline, because an optional holding false still
    // converts to true.
    std::optional<bool> online(const std::string& m) {
        auto it = letzte_.find(lp::statusTopic("zyklora", m));
        if (it == letzte_.end()) return std::nullopt;
        std::string fehler;
        auto s = lp::statusLesen(it->second, fehler);
        if (!s) return std::nullopt;
        return s->online;
    }
    bool wartenAufStatus(const std::string& m, bool online, int ms = 5000) {
        // An empty optional equals neither true nor false, so waiting for offline needs a real
        // offline status and is not met by silence. The this-> is needed because the parameter
        // hides the method of the same name.
        return QTest::qWaitFor([&] { return this->online(m) == online; }, ms);
    }

    /// Sends `nutzlast` as a request to machine `m`; the answer's correlation.
    std::string senden(const std::string& m, const std::string& nutzlast) {
        // Numbered per client as k1, k2 and so on, so an answer that comes late can not be taken
        // for the answer to a later request.
        const std::string korrelation = "k" + std::to_string(++zaehler_);
        MqttVerbindung::Eigenschaften e;
        e.antwortTopic = antwortTopic();
        e.korrelation = korrelation;
        e.ablaufS = 10;
        EXPECT_TRUE(verbindung_->senden(lp::setTopic("zyklora", m), nutzlast, false, e));
        return korrelation;
    }
    // Empty means that no answer came within `ms`; an answer that can not be read fails the test
    // as well. Answers stay stored, so several requests may be sent first and their answers
    // fetched afterwards in any order.
    std::optional<lp::Antwort> antwort(const std::string& korrelation, int ms = 3000) {
        if (!QTest::qWaitFor([&] { return antworten_.count(korrelation) > 0; }, ms))
            return std::nullopt;
        std::string fehler;
        auto a = lp::antwortLesen(antworten_.at(korrelation), fehler);
        EXPECT_TRUE(a) << fehler << ": " << antworten_.at(korrelation);
        return a;
    }
    std::optional<lp::Antwort> schreiben(const std::string& m, const lp::Anfrage& a, int ms = 3000) {
        return antwort(senden(m, lp::anfrageKodieren(a)), ms);
    }

  private:
    std::string id_;
    std::unique_ptr<MqttVerbindung> verbindung_;
    std::map<std::string, std::string> letzte_, antworten_;
    int zaehler_ = 0;
};

// `seq` is the number the writer last saw for the variable. After a start it is 1, and a write
// based on 1 is answered with 2; a number that does not match is refused as a conflict.
lp::Schreiben schreibenVon(const char* variable, Wert wert, uint64_t seq) {
    return {lp::variable(variable), std::move(wert), seq};
}

// The deadline goes out as an absolute time, taken when this is called. Build the request right
// before sending it, or part of its time is already used up.
lp::Anfrage anfrageVon(std::vector<lp::Schreiben> schreiben, int64_t fristAbJetzt = 5000) {
    return {std::move(schreiben), lp::jetztMs() + fristAbJetzt};
}

class Maschinenfixture : public ::testing::Test {
  protected:
    // Runs after the broker and the client are built but before a service exists, so each test
    // starts its machines on the same untouched file.
    void SetUp() override { panel_.schreiben("Parameter/Line.ini", Linie); }

    std::string linienDatei() const { return panel_.pfad("Parameter/Line.ini"); }

    // Counting is switched off with 0 so that the actual values keep sequence number 1. Tests that
    // check the numbers of all variables depend on this; the counting test sets its own interval.
    Maschinenoptionen optionen() const {
        Maschinenoptionen o;
        o.linie = linienDatei();
        o.broker.port = broker_.port();
        o.broker.benutzer = "maschine";
        o.broker.passwort = "m-geheim";
        o.zaehlMs = 0;
        return o;
    }
    /// Starts the machines and waits until the panel has heard all of them.
    Maschinendienst& starten(Maschinenoptionen o) {
        // The service is kept in the fixture, so the returned reference holds until the test ends
        // or starten is called again.
        dienst_ = std::make_unique<Maschinendienst>(std::move(o));
        std::string fehler;
        EXPECT_TRUE(dienst_->starten(fehler)) << fehler;
        for (const std::string& m : dienst_->maschinen()) {
            EXPECT_TRUE(client_.wartenAufStatus(m, true)) << m;
            // Tests read other variables straight after this without waiting again, so the arrival
            // of zeiten_aender has to stand for the arrival of the machine's whole first state.
            EXPECT_TRUE(client_.wartenAufSeq(m, "zeiten_aender", 1)) << m;
        }
        return *dienst_;
    }
    /// The presets as a fresh line reads them back from the file.
    Wert ausDatei(const std::string& m, const char* variable) const {
        // Built anew on each call, so the value comes from the file and not from the running
        // service's memory. Both machines are named even when the service runs just one, which
        // lets a test check the other's entries.
        SimulierteLinie gelesen({"X7", "AB"}, linienDatei());
        return gelesen.lesen(lp::name(m, *lp::variable(variable)));
    }

    // The order matters: the client needs the running broker when it is constructed, and
    // destruction goes backwards, so the service ends first, then the client, then the broker, and
    // last the directory with the line file.
    Testpanel panel_;
    Broker broker_{{Broker::Benutzer{"maschine", "m-geheim"}, Broker::Benutzer{"panel", "p-geheim"}}};
    Panelclient client_{broker_};
    std::unique_ptr<Maschinendienst> dienst_;
};

TEST_F(Maschinenfixture, ZustandUndStatusErscheinenBehalten) {
    starten(optionen());
    for (const char* m : {"X7", "AB"}) {
        EXPECT_EQ(client_.online(m), true) << m;
        for (const lp::Variable& v : lp::variablen()) {
            auto z = client_.zustand(m, v.name);
            ASSERT_TRUE(z) << m << " " << v.name;
            EXPECT_EQ(z->seq, 1u) << v.name;
            // The time stamp must be from the last ten seconds, which ties the state to this run.
            EXPECT_GT(z->zeit, lp::jetztMs() - 10000);
        }
    }
    EXPECT_EQ(client_.zustand("X7", "zaehler")->wert,
              feld(WertTyp::Integer, {12, 250, 40, 8, 1000, 3, 75, 500}));
    EXPECT_EQ(client_.zustand("AB", "ddzaehler_3")->wert.alsLong(), 250);

    // Retained: a panel that comes later hears everything at once.
    Panelclient spaeter(broker_, "spaeter");
    // This client connects after the states were published and nothing changes in between, so what
    // it hears can come only from the broker's retained messages.
    EXPECT_TRUE(spaeter.wartenAufSeq("AB", "zeiten", 1));
    EXPECT_EQ(spaeter.zustand("AB", "zeiten")->wert, ausDatei("AB", "zeiten"));
    EXPECT_TRUE(spaeter.wartenAufStatus("X7", true));
}

TEST_F(Maschinenfixture, GuterSchreibauftragWirdGespeichertBeantwortetUndVeroeffentlicht) {
    Maschinendienst& dienst = starten(optionen());
    const Wert abVorher = ausDatei("AB", "zeiten");
    // The edges of the ranges are written on purpose: -32768 is the lowest 16-bit value, and the
    // 2147483647 below is the highest 32-bit one. Their neighbours just outside are among the
    // refused cases further down.
    const Wert zaehler = feld(WertTyp::Integer, {1, 2, 3, 4, 5, 6, 7, -32768});
    auto a = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(70000), 1),
                                                schreibenVon("zaehler", zaehler, 1),
                                                schreibenVon("ddzaehler_5", Wert(2147483647.0), 1)}));
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->ok) << a->code << ": " << a->grund;
    ASSERT_EQ(a->werte.size(), 3u);
    EXPECT_EQ(a->werte[0].wert, zeitenFeld(70000));
    EXPECT_EQ(a->werte[1].wert, zaehler);
    for (const lp::Schreiben& s : a->werte) EXPECT_EQ(s.seq, 2u) << s.variable->name;

    // On disk before the answer: a fresh read of the file has the values.
    EXPECT_EQ(ausDatei("X7", "zeiten"), zeitenFeld(70000));
    EXPECT_EQ(ausDatei("X7", "zaehler"), zaehler);
    EXPECT_EQ(ausDatei("X7", "ddzaehler_5").alsLong(), 2147483647);
    // Both machines share one file, so a write to X7 must carry the section of AB over unchanged.
    EXPECT_EQ(ausDatei("AB", "zeiten"), abVorher);

    ASSERT_TRUE(client_.wartenAufSeq("X7", "zaehler", 2));
    EXPECT_EQ(client_.zustand("X7", "zaehler")->wert, zaehler);
    EXPECT_EQ(client_.zustand("X7", "zeiten")->seq, 2u);
    // A variable outside the request keeps its number: numbers are counted per variable and
    // machine, not per request.
    EXPECT_EQ(client_.zustand("X7", "ddzaehler_1")->seq, 1u);
    EXPECT_EQ(dienst.seq("X7", "zeiten"), 2u);
    EXPECT_EQ(dienst.seq("AB", "zeiten"), 1u);

    // The next write bases on the new numbers.
    auto b = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(5), 2)}));
    ASSERT_TRUE(b && b->ok);
    EXPECT_EQ(b->werte[0].seq, 3u);
}

TEST_F(Maschinenfixture, DieAenderungsnotizUebernimmtDieVorgaben) {
    Maschinendienst& dienst = starten(optionen());
    auto a = client_.schreiben(
        "X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(10), 1),
                          schreibenVon("zeiten_aender", Wert(1.0), 1)}));
    ASSERT_TRUE(a && a->ok);
    // Applied as written, then taken over: the notice is back to 0 with a number of its own.
    EXPECT_EQ(a->werte[1].wert.alsLong(), 1);
    EXPECT_EQ(a->werte[1].seq, 2u);
    // Waits for 3 and not for 2, because 2 is the state in between in which the notice is still 1.
    // The numbers run 1 at the start, 2 for the write, 3 for the reset to 0.
    ASSERT_TRUE(client_.wartenAufSeq("X7", "zeiten_aender", 3));
    EXPECT_EQ(client_.zustand("X7", "zeiten_aender")->wert.alsLong(), 0);
    EXPECT_EQ(dienst.linie().lesen(lp::name("X7", *lp::variable("zeiten_aender"))).alsLong(), 0);
    EXPECT_EQ(dienst.seq("X7", "zeiten_aender"), 3u);
    EXPECT_EQ(client_.zustand("X7", "zeiten")->wert, zeitenFeld(10));
}

TEST_F(Maschinenfixture, DieIstwerteZaehlenUndWerdenVeroeffentlicht) {
    Maschinenoptionen o = optionen();
    o.zaehlMs = 50;
    starten(o);
    ASSERT_TRUE(client_.wartenAufSeq("AB", "ddzaehler_4", 4));
    auto erst = client_.zustand("AB", "ddzaehler_4");
    ASSERT_TRUE(client_.wartenAufSeq("AB", "ddzaehler_4", erst->seq + 3));
    auto dann = client_.zustand("AB", "ddzaehler_4");
    EXPECT_GE(dann->wert.alsLong() - erst->wert.alsLong(), 3);
    // Value and number must advance in step. If the first look has number 4 and the second 7, the
    // value must have grown by exactly 3; a count without a new number, or a number without a
    // count, breaks the equality even though the client keeps just the latest state.
    EXPECT_EQ(dann->wert.alsLong() - erst->wert.alsLong(),
              static_cast<int32_t>(dann->seq - erst->seq));
    // The presets stand still.
    EXPECT_EQ(client_.zustand("AB", "ddzaehler_3")->seq, 1u);
    EXPECT_EQ(client_.zustand("AB", "ddzaehler_3")->wert.alsLong(), 250);
}

TEST_F(Maschinenfixture, OhneAntwortWirdNichtsAngewendet) {
    Maschinenoptionen o = optionen();
    o.nieAntworten = true;
    Maschinendienst& dienst = starten(o);
    const std::string vorher = panel_.lesen("Parameter/Line.ini");
    // Without an answer this runs the full 1500 ms, which also gives the machine time in which a
    // wrongly applied write would show in the file.
    auto a = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(3), 1)}), 1500);
    EXPECT_FALSE(a);
    EXPECT_EQ(panel_.lesen("Parameter/Line.ini"), vorher);
    EXPECT_EQ(dienst.seq("X7", "zeiten"), 1u);
}

TEST_F(Maschinenfixture, SpaetAufgenommenGiltDieFrist) {
    Maschinenoptionen o = optionen();
    // Each request is taken up 700 ms late. The first allows 300 ms and has expired by then; the
    // second allows 5000 ms and is still good. Both are sent before either answer is awaited.
    o.spaetMs = 700;
    Maschinendienst& dienst = starten(o);
    QElapsedTimer uhr;
    uhr.start();
    const std::string knapp = client_.senden(
        "X7", lp::anfrageKodieren(anfrageVon({schreibenVon("zeiten", zeitenFeld(3), 1)}, 300)));
    const std::string reichlich = client_.senden(
        "X7", lp::anfrageKodieren(anfrageVon({schreibenVon("zaehler", Wert::feld(WertTyp::Integer, 8), 1)}, 5000)));
    auto a = client_.antwort(knapp);
    ASSERT_TRUE(a);
    // The refusal also comes after the delay, so the deadline is judged when the request is taken
    // up and not when it arrives.
    EXPECT_GE(uhr.elapsed(), 700);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->code, "deadline");
    auto b = client_.antwort(reichlich);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->ok) << b->grund;
    EXPECT_EQ(dienst.seq("X7", "zeiten"), 1u);
    EXPECT_EQ(ausDatei("X7", "zaehler"), Wert::feld(WertTyp::Integer, 8));
}

TEST_F(Maschinenfixture, NachAnfragenFaelltDieVerbindungUndKommtWieder) {
    Maschinenoptionen o = optionen();
    // The connection falls after one request: the first is answered, the second gets no answer and
    // is not applied.
    o.trennenNach = 1;
    Maschinendienst& dienst = starten(o);
    auto a = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(1), 1)}));
    ASSERT_TRUE(a && a->ok);
    auto b = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(2), 2)}), 800);
    EXPECT_FALSE(b);
    // The offline status must be seen before the wait for online below, since that wait would
    // otherwise be met by the status from before the break.
    EXPECT_TRUE(client_.wartenAufStatus("X7", false));
    EXPECT_EQ(client_.online("AB"), true);  // a machine of its own connection
    EXPECT_TRUE(client_.wartenAufStatus("X7", true));
    // Nothing of the dropped request arrives later; the machine serves again.
    EXPECT_EQ(dienst.seq("X7", "zeiten"), 2u);
    EXPECT_EQ(ausDatei("X7", "zeiten"), zeitenFeld(1));
    // Based on 2 again, the same number the lost request used. Had the lost write been applied
    // after all, the number would be 3 and this one a conflict.
    auto c = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(3), 2)}));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->ok) << c->grund;
}

TEST_F(Maschinenfixture, NurDieGenanntenMaschinenUndDieAnderenBleibenInDerDatei) {
    Maschinenoptionen o = optionen();
    o.maschinen = {"AB"};
    Maschinendienst& dienst = starten(o);
    EXPECT_EQ(dienst.maschinen(), std::vector<std::string>{"AB"});
    const Wert x7 = ausDatei("X7", "zeiten");
    auto a = client_.schreiben("AB", anfrageVon({schreibenVon("zeiten", zeitenFeld(40), 1)}));
    ASSERT_TRUE(a && a->ok);
    EXPECT_EQ(ausDatei("AB", "zeiten"), zeitenFeld(40));
    EXPECT_EQ(ausDatei("X7", "zeiten"), x7);
    // Empty, not false: a machine that was not named publishes no status whatsoever.
    EXPECT_FALSE(client_.online("X7"));
}

TEST_F(Maschinenfixture, EineLinienDateiDientNurEinemProzess) {
    starten(optionen());
    // The first service is still running in the fixture and holds the file. The second lives in
    // the same process, so the lock has to work between two services there too.
    Maschinendienst zweiter(optionen());
    std::string fehler;
    EXPECT_FALSE(zweiter.starten(fehler));
    EXPECT_NE(fehler.find("another zyklora-machine"), std::string::npos) << fehler;
}

// A link in place of the lock file (to a file outside, or to nothing) is not opened: the machine
// does not start, says why, and neither makes nor locks what the link points to.
TEST_F(Maschinenfixture, EinLinkStattDerSperrdateiWirdNichtGeoeffnet) {
    Testpanel draussen;
    draussen.schreiben("fremd.txt", "fremd\n");
    // The first target exists and must keep its content; the second does not exist and must not be
    // created by opening the link.
    for (const std::string& ziel : {draussen.pfad("fremd.txt"), draussen.pfad("neu.txt")}) {
        SCOPED_TRACE(ziel);
        // Removes the link of the previous round, not its target. In the first round there may be
        // nothing to remove, which is no error; a leftover entry would make create_symlink throw.
        std::filesystem::remove(linienDatei() + ".lock");
        std::filesystem::create_symlink(ziel, linienDatei() + ".lock");
        std::string fehler;
        EXPECT_FALSE(Maschinendienst(optionen()).starten(fehler));
        EXPECT_EQ(fehler.rfind(linienDatei() + ".lock: ", 0), 0u) << fehler;
        EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
        EXPECT_FALSE(std::filesystem::exists(draussen.pfad("neu.txt")));
        EXPECT_TRUE(std::filesystem::is_symlink(linienDatei() + ".lock"));
    }
}

TEST_F(Maschinenfixture, OhneLinienDateiNurMitGenanntenMaschinen) {
    Maschinenoptionen o = optionen();
    o.linie = panel_.pfad("Parameter/Neu.ini");
    std::string fehler;
    // With neither a file nor names, the service can not know which machines to serve; the message
    // has to point to the option that names them.
    EXPECT_FALSE(Maschinendienst(o).starten(fehler));
    EXPECT_NE(fehler.find("--machines"), std::string::npos) << fehler;
    o.maschinen = {"Q1"};
    Maschinendienst& dienst = starten(o);
    EXPECT_EQ(dienst.linie().lesen(lp::name("Q1", *lp::variable("zeiten"))),
              Wert::feld(WertTyp::Long, 16));
}

TEST_F(Maschinenfixture, EinAbgewiesenesAnmeldenWirdGemeldet) {
    Maschinenoptionen o = optionen();
    o.broker.passwort = "falsch";
    o.maschinen = {"X7"};
    // Built here and not through the fixture's starten, which would wait for an online status that
    // can not come with a wrong password.
    Maschinendienst dienst(o);
    std::string fehler;
    // Starting succeeds all the same: login happens afterwards in the event loop, and its refusal
    // shows up later as a notice that begins with the machine's name.
    ASSERT_TRUE(dienst.starten(fehler)) << fehler;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(dienst.hinweise().begin(), dienst.hinweise().end(),
                               [](const std::string& h) { return h.rfind("X7: ", 0) == 0; });
        },
        5000));
    EXPECT_FALSE(client_.online("X7"));
}

// The file can not be replaced (the disk takes no more, which stops root too): nothing of the
// request stays, not even the change notice, which is no preset.
TEST_F(Maschinenfixture, WasNichtGespeichertWerdenKannWirdNichtAngewendet) {
    Maschinendienst& dienst = starten(optionen());
    const std::string vorher = panel_.lesen("Parameter/Line.ini");
    // Held in an optional so that the limit can be lifted as soon as the answer is in, before the
    // checks go on to work with files.
    std::optional<Schreibgrenze> voll(16);
    auto a = client_.schreiben("X7", anfrageVon({schreibenVon("zeiten", zeitenFeld(9), 1),
                                                schreibenVon("zeiten_aender", Wert(1.0), 1)}));
    voll.reset();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->code, "refused");
    EXPECT_NE(a->grund.find("Line.ini"), std::string::npos) << a->grund;
    EXPECT_EQ(panel_.lesen("Parameter/Line.ini"), vorher);
    // A failed save must not leave a half-written new file beside the line file.
    EXPECT_EQ(neueDateienVon(linienDatei()), std::vector<std::string>{});
    EXPECT_EQ(dienst.linie().lesen(lp::name("X7", *lp::variable("zeiten_aender"))).alsLong(), 0);
    EXPECT_NE(dienst.linie().lesen(lp::name("X7", *lp::variable("zeiten"))), zeitenFeld(9));
    EXPECT_EQ(dienst.seq("X7", "zeiten"), 1u);
    EXPECT_EQ(dienst.seq("X7", "zeiten_aender"), 1u);
    // Gives a wrongly published state time to arrive; without the wait the check below would pass
    // simply because it looked too early.
    QTest::qWait(200);
    EXPECT_EQ(client_.zustand("X7", "zeiten_aender")->seq, 1u);
}

// The payload is a function and not a finished string because the cases are built when the tests
// are registered. A deadline computed then could have passed by the time the case runs.
struct Abweisung {
    const char* fall;
    const char* code;
    const char* variable;  // the refused variable named in the answer
    std::function<std::string()> nutzlast;
};

// gtest finds this by argument lookup, so it must stay in the namespace of the type. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const Abweisung& a, std::ostream* aus) { *aus << a.fall; }

// Every request carries a good write of the times first: a refusal leaves nothing of it. The
// faulty write is raw JSON, as a panel of another make could send it.
std::string mitGutenZeiten(const std::string& schlecht, int64_t frist = 5000) {
    // The good write is based on 1, the number after a fresh start, so it would be accepted on its
    // own and the refusal must come from `schlecht` or from the deadline. A `frist` of -1 puts the
    // deadline one millisecond in the past.
    return R"({"writes":[{"variable":"zeiten","value":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],"seq":1},)" +
           schlecht + R"(],"deadline":)" + std::to_string(lp::jetztMs() + frist) + "}";
}

// The parameter comes through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class Abweisungen : public Maschinenfixture, public ::testing::WithParamInterface<Abweisung> {};

TEST_P(Abweisungen, AntwortetNichtOkUndAendertNichts) {
    Maschinenoptionen o = optionen();
    // Set for each case, but just the last one writes this variable; the others must be refused
    // for their own reason, which the code in the answer shows.
    o.verweigert = {"ddzaehler_3"};
    Maschinendienst& dienst = starten(o);
    const std::string vorher = panel_.lesen("Parameter/Line.ini");
    // Taken from the service's memory, as the file alone would not show a write that was applied
    // there but not saved.
    const Wert zeitenVorher = dienst.linie().lesen(lp::name("X7", *lp::variable("zeiten")));

    auto a = client_.antwort(client_.senden("X7", GetParam().nutzlast()));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->code, GetParam().code);
    EXPECT_EQ(a->variable, GetParam().variable);
    EXPECT_FALSE(a->grund.empty());

    EXPECT_EQ(panel_.lesen("Parameter/Line.ini"), vorher);
    EXPECT_EQ(dienst.linie().lesen(lp::name("X7", *lp::variable("zeiten"))), zeitenVorher);
    for (const lp::Variable& v : lp::variablen()) EXPECT_EQ(dienst.seq("X7", v.name), 1u) << v.name;
    // One value comes back, that of the variable in conflict. The good times in the same request
    // are not listed, since their number matched.
    if (a->code == "conflict") {
        // The machine's values now, so the panel can show what changed.
        ASSERT_EQ(a->werte.size(), 1u);
        EXPECT_EQ(a->werte[0].seq, 1u);
        EXPECT_EQ(a->werte[0].wert, feld(WertTyp::Integer, {12, 250, 40, 8, 1000, 3, 75, 500}));
    }
    // Nothing new was published.
    QTest::qWait(200);
    EXPECT_EQ(client_.zustand("X7", "zeiten")->seq, 1u);
    EXPECT_EQ(client_.zustand("X7", "zeiten")->wert, zeitenVorher);
}

// Each case has one fault and expects its own code. The range cases sit just past the edge: 32768
// and -32769 for 16 bits, 2147483648 for 32 bits; the count case sends seven values where eight
// are due. The variable is empty where the answer names none, for a passed deadline and an unknown
// name. The first text of a case becomes part of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Maschinendienst, Abweisungen,
    ::testing::Values(
        Abweisung{"konflikt", "conflict", "zaehler",
                  [] { return mitGutenZeiten(R"({"variable":"zaehler","value":[0,0,0,0,0,0,0,0],"seq":4})"); }},
        Abweisung{"typ", "type", "zaehler",
                  [] { return mitGutenZeiten(R"({"variable":"zaehler","value":[1,2,3,4,5,6,7,8.5],"seq":1})"); }},
        Abweisung{"typText", "type", "ddzaehler_1",
                  [] { return mitGutenZeiten(R"({"variable":"ddzaehler_1","value":"5","seq":1})"); }},
        Abweisung{"typFeldStattEinzelwert", "type", "zeiten_aender",
                  [] { return mitGutenZeiten(R"({"variable":"zeiten_aender","value":[1],"seq":1})"); }},
        Abweisung{"anzahl", "count", "zaehler",
                  [] { return mitGutenZeiten(R"({"variable":"zaehler","value":[1,2,3,4,5,6,7],"seq":1})"); }},
        Abweisung{"bereich16Bit", "range", "zaehler",
                  [] { return mitGutenZeiten(R"({"variable":"zaehler","value":[1,2,3,4,5,6,7,32768],"seq":1})"); }},
        Abweisung{"bereichNotiz", "range", "zeiten_aender",
                  [] { return mitGutenZeiten(R"({"variable":"zeiten_aender","value":-32769,"seq":1})"); }},
        Abweisung{"bereich32Bit", "range", "ddzaehler_1",
                  [] { return mitGutenZeiten(R"({"variable":"ddzaehler_1","value":2147483648,"seq":1})"); }},
        Abweisung{"frist", "deadline", "",
                  [] { return mitGutenZeiten(R"({"variable":"ddzaehler_1","value":5,"seq":1})", -1); }},
        Abweisung{"unbekannt", "unknown", "",
                  [] { return mitGutenZeiten(R"({"variable":"druck","value":5,"seq":1})"); }},
        Abweisung{"verweigert", "refused", "ddzaehler_3",
                  [] { return mitGutenZeiten(R"({"variable":"ddzaehler_3","value":5,"seq":1})"); }}),
    [](const auto& info) { return std::string(info.param.fall); });

}  // namespace
}  // namespace zyklora::test
