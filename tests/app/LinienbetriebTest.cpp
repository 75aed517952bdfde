#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QtTest/QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/Plattform.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/variables/Linienprotokoll.h"
#include "platform/variables/MqttKanal.h"
#include "platform/variables/MqttVerbindung.h"
#include "tests/fixtures/Broker.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

namespace lp = plattform::Linienprotokoll;
using plattform::Wert;

const std::string Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";

// As the demo broker would grant it: a panel reads its machines' state and status and its
// answers and writes only their set topics; the machine writes its own topics and the answers.
const char* const Zugriffe =
    "user panel\n"
    "topic read zyklora/X7/status\n"
    "topic read zyklora/X7/state/#\n"
    "topic write zyklora/X7/set\n"
    "topic read zyklora/panels/+/reply\n"
    "user machine\n"
    "topic readwrite zyklora/X7/#\n"
    "topic write zyklora/panels/+/reply\n"
    "user pruefer\n"
    "topic readwrite zyklora/#\n";

const std::string Zeitwerte =
    "1500,2500,90000,4000,5400000,800,12000,3000,45000,600,7500,1000,20000,250,60000,9000";
const std::string Zaehlerwerte = "12,250,40,8,1000,3,75,500";

// What is on the broker for machine X7, seen by a client of its own: the last state of each
// variable and the machine's status, as the wire says them.
class Beobachter {
  public:
    explicit Beobachter(const std::string& adresse) {
        plattform::MqttVerbindung::Einstellungen e;
        std::string fehler;
        EXPECT_TRUE(plattform::brokerAdresseLesen(adresse, e, fehler)) << fehler;
        e.benutzer = "pruefer";
        e.passwort = "pw-pruefer";
        e.clientId = "zyklora-pruefer";
        e.ersteWartezeitMs = 100;
        e.hoechsteWartezeitMs = 200;
        v_ = std::make_unique<plattform::MqttVerbindung>(e);
        v_->beiNachricht([this](const plattform::MqttVerbindung::Nachricht& n) {
            zuletzt_[n.topic] = n.nutzlast;
        });
        v_->abonnieren(lp::statusTopic("zyklora", "X7"));
        v_->abonnieren(lp::zustandFilter("zyklora", "X7"));
        v_->verbinden();
    }
    std::optional<lp::Zustand> zustand(const std::string& variable) const {
        auto i = zuletzt_.find(lp::zustandTopic("zyklora", "X7", variable));
        if (i == zuletzt_.end()) return std::nullopt;
        std::string fehler;
        return lp::zustandLesen(*lp::variable(variable), i->second, fehler);
    }
    uint64_t seq(const std::string& variable) const {
        auto z = zustand(variable);
        return z ? z->seq : 0;
    }
    bool online() const {
        auto i = zuletzt_.find(lp::statusTopic("zyklora", "X7"));
        return i != zuletzt_.end() && i->second.find("\"online\"") != std::string::npos;
    }
    /// Forgets what it heard, so that only what comes from now on counts.
    void vergessen() { zuletzt_.clear(); }
    bool senden(const std::string& topic, const std::string& nutzlast) {
        return v_->senden(topic, nutzlast, false);
    }

  private:
    std::unique_ptr<plattform::MqttVerbindung> v_;
    std::map<std::string, std::string> zuletzt_;
};

// The panel window on a copy of the demo folder whose [Line] names a real broker, and machine
// X7 served by the real zyklora-machine on a line file of its own.
class Linienbetrieb : public ::testing::Test {
  protected:
    Linienbetrieb()
        : broker({{"panel", "pw-panel"}, {"machine", "pw-machine"}, {"pruefer", "pw-pruefer"}},
                 Zugriffe) {
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        panel.schreiben("machine/Line.ini", "[X7]\nTimes=" + Zeitwerte +
                                                "\nCounters=" + Zaehlerwerte +
                                                "\nDD1=1200\nDD3=600\nDD5=300\n");
        panel.schreiben("machine/password", "pw-machine\n");
        ::chmod(panel.pfad("machine/password").c_str(), 0600);
        beobachter = std::make_unique<Beobachter>(broker.adresse());
    }
    ~Linienbetrieb() override {
        steuerung.reset();
        fenster.reset();
        dienste.reset();
        if (maschine && maschine->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(maschine->processId()), SIGCONT);
            maschine->kill();
            maschine->waitForFinished(5000);
        }
    }
    // zyklora-machine for X7, with `weitere` options; returns once its state is on the broker.
    void maschineStarten(const QStringList& weitere = {}) {
        maschine = std::make_unique<QProcess>();
        maschine->setProcessChannelMode(QProcess::MergedChannels);
        maschine->start(ZYKLORA_MACHINE_BINARY,
                        QStringList{"--line", QString::fromStdString(panel.pfad("machine/Line.ini")),
                                    "--broker", QString::fromStdString(broker.adresse()), "--user",
                                    "machine", "--password-file",
                                    QString::fromStdString(panel.pfad("machine/password")),
                                    "--machines", "X7", "--count-ms", "0", "--heartbeat-ms",
                                    "200"} +
                            weitere);
        ASSERT_TRUE(maschine->waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return beobachter->online() && beobachter->seq("zeiten") > 0 &&
                       beobachter->seq("zaehler") > 0 && beobachter->seq("zeiten_aender") > 0;
            },
            5000))
            << maschine->readAll().toStdString() << broker.protokoll();
    }
    void panelStarten() {
        panel.schreiben("Parameter/line-password", "pw-panel\n");
        ::chmod(panel.pfad("Parameter/line-password").c_str(), 0600);
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nMachines=1\nCurrentMachine=1\nResolution=1280\nLanguage=en\n"
                        "InputPermitted=true\nStartLevel=5\n"
                        "[Machines]\nDesignation1=X7\n[Line]\nBroker=" +
                            broker.adresse() +
                            "\nUser=panel\nPasswordFile=Parameter/line-password\n"
                            "ClientId=zyklora-panel-eins\nStaleMs=1500\nWriteTimeoutMs=2000\n");
        dienste =
            std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
        modul = std::make_unique<host::SeitenModul>(host::SeitenModul::vorgabeDatei());
        fenster = std::make_unique<host::PanelFenster>(*modul);
        ASSERT_TRUE(fenster->seiteStarten()) << modul->fehler().toStdString();
        steuerung = std::make_unique<host::Panelsteuerung>(*dienste, *fenster, false);
        steuerung->verbinden();
        // The hardware keys are shortcuts of the active window.
        fenster->show();
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(1) == "1.5"; }, 3000))
            << "the page shows the machine's values: " << sollwert(1);
    }
    // A second panel on the same line: a channel of its own with its own client id.
    std::unique_ptr<plattform::MqttKanal> zweitesPanel() {
        plattform::MqttKanal::Einstellungen e;
        std::string fehler;
        EXPECT_TRUE(plattform::brokerAdresseLesen(broker.adresse(), e.verbindung, fehler));
        e.verbindung.benutzer = "panel";
        e.verbindung.passwort = "pw-panel";
        e.verbindung.clientId = "zyklora-panel-zwei";
        e.maschinen = {"X7"};
        auto k = std::make_unique<plattform::MqttKanal>(e);
        EXPECT_TRUE(k->bereitWarten(3000)) << k->status().text;
        return k;
    }

    QJsonObject kind(const QString& name, int index) {
        for (const QJsonValue& k : fenster->container()->zustand()) {
            QJsonObject o = k.toObject();
            if (o["name"].toString() == name && o["index"].toInt() == index) return o;
        }
        return {};
    }
    std::string sollwert(int zeile) {
        return kind("Sollwert", zeile)["text"].toString().toStdString();
    }
    bool offen() {
        for (const auto& [n, w] : fenster->seite()->zustand())
            if (n == "Geaendert") return w.alsString() == "True";
        return false;
    }
    // An operator's entry: taps row `zeile`, types `text` on the keypad, confirms it.
    void eingeben(int zeile, const QString& text) {
        auto* feld = fenster->container()->findChild<QWidget*>(QString("Sollwert_%1").arg(zeile));
        ASSERT_NE(feld, nullptr);
        QTest::mouseClick(feld, Qt::LeftButton);
        auto* maske = fenster->container()->findChild<QWidget*>("Eingabemaske");
        ASSERT_NE(maske, nullptr);
        ASSERT_TRUE(maske->isVisible()) << "row " << zeile << " takes no entry";
        for (QChar c : text) {
            QString name = c == '.' ? "Punkt" : QString("Ziffer") + c;
            QTest::mouseClick(maske->findChild<QWidget*>(name), Qt::LeftButton);
        }
        QTest::keyClick(maske, Qt::Key_Return);
        ASSERT_TRUE(offen()) << "the entry on row " << zeile << " is pending";
    }
    // A hardware key; the panel's key handler runs queued, a write inside it.
    void taste(Qt::Key k) {
        QTest::keyClick(fenster.get(), k);
        QTest::qWait(50);
    }
    std::string letzteMeldung() {
        auto m = dienste->protokoll().meldungen();
        return m.empty() ? std::string() : m.back();
    }
    std::vector<std::string> meldungen() { return dienste->protokoll().meldungen(); }
    bool notiert(const std::string& teil) {
        for (const std::string& n : dienste->protokoll().hinweise())
            if (n.find(teil) != std::string::npos) return true;
        return false;
    }
    void antwort(bool ja) {
        auto* m =
            dynamic_cast<plattform::QtMeldungen*>(&plattform::Plattform::instanz().meldungen());
        ASSERT_NE(m, nullptr);
        m->setAntwortOhneBediener(ja);
    }
    // `schluessel` of section [X7] as the machine's line file holds it.
    std::string aufPlatte(const std::string& schluessel) {
        std::istringstream datei(panel.lesen("machine/Line.ini"));
        std::string zeile;
        bool inX7 = false;
        while (std::getline(datei, zeile)) {
            if (!zeile.empty() && zeile[0] == '[') {
                inX7 = zeile == "[X7]";
            } else if (inX7 && zeile.rfind(schluessel + "=", 0) == 0) {
                return zeile.substr(schluessel.size() + 1);
            }
        }
        return "";
    }
    static std::string mitElement(const std::string& liste, std::size_t index,
                                  const std::string& wert) {
        std::vector<std::string> teile;
        std::istringstream s(liste);
        for (std::string t; std::getline(s, t, ',');) teile.push_back(t);
        teile.at(index) = wert;
        std::string aus;
        for (const std::string& t : teile) aus += (aus.empty() ? "" : ",") + t;
        return aus;
    }
    static bool enthaelt(const std::string& text, const std::string& teil) {
        return text.find(teil) != std::string::npos;
    }

    Testpanel panel;
    Broker broker;
    std::unique_ptr<Beobachter> beobachter;
    std::unique_ptr<QProcess> maschine;
    std::unique_ptr<host::PanelDienste> dienste;
    std::unique_ptr<host::SeitenModul> modul;
    std::unique_ptr<host::PanelFenster> fenster;
    std::unique_ptr<host::Panelsteuerung> steuerung;
};

// Row 1 is the first time (seconds), row 21 the first counter.
constexpr int Zeitzeile = 1, Zaehlerzeile = 21;

TEST_F(Linienbetrieb, OkSchreibtAufDieMaschineDieEsSpeichertUndUebernimmt) {
    maschineStarten();
    panelStarten();
    EXPECT_EQ(sollwert(3), "1.5") << "90 000 ms on a minutes row";
    EXPECT_EQ(sollwert(Zaehlerzeile), "12");
    const uint64_t seqZeiten = beobachter->seq("zeiten"), seqNotiz = beobachter->seq("zeiten_aender");

    eingeben(Zeitzeile, "7");
    eingeben(Zaehlerzeile, "33");
    taste(Qt::Key_F10);
    EXPECT_FALSE(offen()) << letzteMeldung();
    EXPECT_EQ(aufPlatte("Times"), mitElement(Zeitwerte, 0, "7000")) << "persisted by the machine";
    EXPECT_EQ(aufPlatte("Counters"), mitElement(Zaehlerwerte, 0, "33"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto n = beobachter->zustand("zeiten_aender");
            return n && n->seq > seqNotiz && n->wert == Wert(int16_t{0});
        },
        3000))
        << "the change notice was set, and the machine took the presets over and cleared it";
    EXPECT_GT(beobachter->seq("zeiten_aender"), seqNotiz + 1) << "set to 1, then back to 0";
    ASSERT_TRUE(beobachter->zustand("zeiten"));
    EXPECT_EQ(beobachter->zustand("zeiten")->wert.element(0), Wert(int32_t{7000}));
    EXPECT_EQ(beobachter->seq("zeiten"), seqZeiten + 1);
    EXPECT_EQ(sollwert(Zeitzeile), "7");
    EXPECT_EQ(sollwert(Zaehlerzeile), "33");
}

// The broker goes away after the entries and before OK: at once (the panel has not noticed
// yet) or once the header says so. Nothing of that OK may reach the machine later.
TEST_F(Linienbetrieb, BrokerWegBeimOkSchreibtNichtsSpaeter) {
    for (const bool bemerkt : {false, true}) {
        SCOPED_TRACE(bemerkt ? "after the panel noticed" : "before the panel noticed");
        if (!maschine) {
            maschineStarten();
            panelStarten();
        }
        const std::string zeitenVorher = aufPlatte("Times");
        const uint64_t seqVorher = beobachter->seq("zeiten");
        const std::size_t meldungenVorher = meldungen().size();
        eingeben(Zeitzeile, bemerkt ? "9" : "8");
        broker.stoppen();
        if (bemerkt) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dienste->linienAnzeige().ok; }, 5000));
        }
        taste(Qt::Key_F10);
        EXPECT_TRUE(offen()) << "the entries stay pending";
        ASSERT_GT(meldungen().size(), meldungenVorher) << "a message says so";
        EXPECT_TRUE(enthaelt(letzteMeldung(), "still pending")) << letzteMeldung();

        broker.starten();
        beobachter->vergessen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return beobachter->seq("zeiten") > 0; }, 5000))
            << "the machine publishes again after the broker is back";
        QTest::qWait(2000);
        EXPECT_EQ(aufPlatte("Times"), zeitenVorher) << "nothing written earlier arrived late";
        EXPECT_EQ(beobachter->seq("zeiten"), seqVorher);
        EXPECT_TRUE(offen());
        taste(Qt::Key_F11);
        EXPECT_FALSE(offen());
    }
}

TEST_F(Linienbetrieb, EineVerweigerteVariableLaesstNichtsVomOkAufDerMaschine) {
    maschineStarten({"--refuse", "zaehler"});
    panelStarten();
    const uint64_t seqZeiten = beobachter->seq("zeiten"), seqZaehler = beobachter->seq("zaehler");
    eingeben(Zeitzeile, "7");
    eingeben(Zaehlerzeile, "33");
    taste(Qt::Key_F10);
    EXPECT_TRUE(offen()) << "the page stays pending";
    EXPECT_TRUE(enthaelt(letzteMeldung(), "The machine refused the values; nothing was written"))
        << letzteMeldung();
    QTest::qWait(300);
    EXPECT_EQ(aufPlatte("Times"), Zeitwerte) << "the time of that OK is not on the machine either";
    EXPECT_EQ(aufPlatte("Counters"), Zaehlerwerte);
    EXPECT_EQ(beobachter->seq("zeiten"), seqZeiten);
    EXPECT_EQ(beobachter->seq("zaehler"), seqZaehler);
    EXPECT_EQ(sollwert(Zeitzeile), "7") << "the entry is kept";
}

// The machine killed (the broker publishes its will) or standing still (no heartbeat, its
// connection still up): the rows show "?" within the stale time and OK is refused.
TEST_F(Linienbetrieb, EineNichtErreichbareMaschineIstMarkiertUndOkWirdAbgewiesen) {
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        maschineStarten();
        panelStarten();
        eingeben(Zeitzeile, "7");
        const auto pid = static_cast<pid_t>(maschine->processId());
        ::kill(pid, signal);
        QElapsedTimer uhr;
        uhr.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(2) == "?"; }, 4000)) << sollwert(2);
        EXPECT_LT(uhr.elapsed(), 1500 + 1000) << "within the stale time (and the watch's step)";
        EXPECT_EQ(sollwert(Zaehlerzeile), "?");
        taste(Qt::Key_F10);
        EXPECT_TRUE(offen());
        EXPECT_TRUE(enthaelt(letzteMeldung(), "The machine is not reachable")) << letzteMeldung();
        EXPECT_EQ(aufPlatte("Times"), Zeitwerte);
        steuerung.reset();
        fenster.reset();
        dienste.reset();
        // Only the stopped one: of a killed machine QProcess knows no id any more, and a
        // signal to id 0 would wake every stopped machine of the process group, another
        // test's too.
        if (signal == SIGSTOP) ::kill(pid, SIGCONT);
        maschine->kill();
        maschine->waitForFinished(5000);
        maschine.reset();
    }
}

// A machine standing still overnight: the header asks for the line's state every second and
// the technical text counts the silent time up, yet the log says it once. When the machine
// speaks again and falls silent a second time, that is a new cause and logged again.
TEST_F(Linienbetrieb, EineStilleMaschineStehtEinmalImLogNichtJedeSekunde) {
    maschineStarten();
    panelStarten();
    auto stilleZeilen = [&] {
        int n = 0;
        for (const std::string& h : dienste->protokoll().hinweise())
            if (enthaelt(h, "machine X7 silent")) ++n;
        return n;
    };
    const auto pid = static_cast<pid_t>(maschine->processId());
    for (int mal = 1; mal <= 2; ++mal) {
        SCOPED_TRACE("silent time " + std::to_string(mal));
        ::kill(pid, SIGSTOP);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(2) == "?"; }, 4000)) << sollwert(2);
        // Four header ticks while the machine stays silent.
        QTest::qWait(4200);
        EXPECT_EQ(stilleZeilen(), mal);
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(2) == "2.5"; }, 4000)) << sollwert(2);
        QTest::qWait(1100);  // a header tick on the connected line
    }
    EXPECT_TRUE(notiert("line connected"));
}

TEST_F(Linienbetrieb, DerSchreibwunschEinesAnderenPanelsIstKeinUeberschreiben) {
    maschineStarten();
    panelStarten();
    auto zweites = zweitesPanel();
    Wert zeiten = zweites->lesen(Zeiten);
    zeiten.setzeElement(1, Wert(int32_t{4500}));
    zweites->schreiben(Zeiten, zeiten);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(2) == "4.5"; }, 2000))
        << "the first panel shows the other's write live: " << sollwert(2);

    // An entry on row 1 based on 1.5 s; meanwhile the other panel writes row 1.
    eingeben(Zeitzeile, "7");
    zeiten.setzeElement(0, Wert(int32_t{3300}));
    zweites->schreiben(Zeiten, zeiten);
    const std::string vomAnderen = mitElement(mitElement(Zeitwerte, 1, "4500"), 0, "3300");
    ASSERT_EQ(aufPlatte("Times"), vomAnderen);
    QTest::qWait(300);
    const uint64_t seqAnderer = beobachter->seq("zeiten");

    antwort(false);
    taste(Qt::Key_F10);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "changed on the machine since the page read them"))
        << letzteMeldung();
    EXPECT_TRUE(enthaelt(letzteMeldung(), " - no"));
    EXPECT_TRUE(offen()) << "No keeps the entries pending";
    EXPECT_EQ(aufPlatte("Times"), vomAnderen) << "No writes nothing";
    EXPECT_EQ(beobachter->seq("zeiten"), seqAnderer);

    antwort(true);
    taste(Qt::Key_F10);
    EXPECT_FALSE(offen()) << letzteMeldung();
    EXPECT_EQ(aufPlatte("Times"), mitElement(vomAnderen, 0, "7000"))
        << "Yes writes on the machine's current value: the other panel's row 2 stays";
    ASSERT_TRUE(QTest::qWaitFor([&] { return beobachter->seq("zeiten") == seqAnderer + 1; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return zweites->lesen(Zeiten).element(0) == Wert(int32_t{7000}); }, 2000))
        << "and the other panel sees it";
}

// A payload that is not the machine's state: reported once per topic in the log, never shown
// as a value (the rows of its variable are marked until the machine's state comes again), and
// the rest of the page goes on.
TEST_F(Linienbetrieb, FehlerhafteNutzlastWirdGemeldetUndDieSeiteGehtWeiter) {
    maschineStarten();
    panelStarten();
    struct Fall {
        const char* variable;
        std::string nutzlast;
        int zeile;  // a row that may no longer show the earlier value; 0: none on the page
    };
    const std::string t = ",\"time\":" + std::to_string(lp::jetztMs()) + "}";
    const Fall faelle[] = {
        {"zaehler", "not json", Zaehlerzeile},
        {"ddzaehler_1", "{\"value\":\"viel\",\"seq\":99" + t, 0},
        {"zeiten_aender", "{\"value\":70000,\"seq\":99" + t, 0},
        {"zeiten", "{\"value\":[1,2,3],\"seq\":99" + t, Zeitzeile},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.variable);
        const std::string topic = lp::zustandTopic("zyklora", "X7", f.variable);
        ASSERT_TRUE(beobachter->senden(topic, f.nutzlast));
        EXPECT_TRUE(QTest::qWaitFor([&] { return notiert("malformed payload on " + topic); }, 2000));
        if (f.zeile) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sollwert(f.zeile) == "?"; }, 2000))
                << "not shown as if current: " << sollwert(f.zeile);
        }
    }
    EXPECT_EQ(sollwert(2), "?") << "the whole variable, not only one row";

    // The machine's own state again, here by another panel's write: the page goes on.
    auto zweites = zweitesPanel();
    Wert zeiten = zweites->lesen(Zeiten);
    zeiten.setzeElement(0, Wert(int32_t{6000}));
    zweites->schreiben(Zeiten, zeiten);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sollwert(Zeitzeile) == "6"; }, 2000))
        << "the page goes on: " << sollwert(Zeitzeile);
    EXPECT_EQ(sollwert(2), "2.5");
    eingeben(3, "2");
    taste(Qt::Key_F10);
    EXPECT_FALSE(offen()) << letzteMeldung();
    EXPECT_EQ(aufPlatte("Times"), mitElement(mitElement(Zeitwerte, 0, "6000"), 2, "120000"));
}

}  // namespace
}  // namespace zyklora::test
