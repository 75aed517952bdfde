/*
 * Runs the whole panel window against a real broker and a scripted machine X7, and checks what the
 * header, a row and the log say about the line. The fixture brings up the broker and the machine
 * first. A test may then change the machine's values before starten() writes the settings and
 * builds services, page module, window and controller, each on the ones before. The last test
 * builds the same chain by hand, because its settings name no broker. Results are read back from
 * the widgets' own state and the log notes, mostly while the Qt event loop is kept running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonObject>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>

#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/qt/QtHeader.h"
#include "tests/fixtures/Broker.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Skriptmaschine.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

// The panel window on a copy of the demo folder whose [Line] names a real broker, with machine
// X7 played by the test.
class Linie : public ::testing::Test {
  protected:
    Linie()
        : broker(std::vector<Broker::Benutzer>{{"panel", "pw-panel"}, {"machine", "pw-machine"}}) {
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        maschine = std::make_unique<Skriptmaschine>(
            Skriptmaschine::Einstellungen{broker.adresse(), "machine", "pw-machine"});
        // EXPECT, since a constructor can not use the ASSERT macros, which return from the
        // function.
        EXPECT_TRUE(maschine->verbinden()) << broker.protokoll();
    }
    // The controller works on the services and the window, so it goes first; broker and machine
    // are members declared earlier and are still up during all three resets.
    ~Linie() override {
        steuerung.reset();
        fenster.reset();
        dienste.reset();
    }
    // `modus` is the password file's mode. `weitere` is appended behind the [Line] keys, so its
    // lines belong to that section unless they open another.
    void starten(const std::string& passwort, mode_t modus = 0600,
                 const std::string& weitere = "") {
        // The mode is set after writing, because a newly created file gets its mode from the
        // umask.
        panel.schreiben("Parameter/line-password", passwort + "\n");
        ::chmod(panel.pfad("Parameter/line-password").c_str(), modus);
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nMachines=1\nCurrentMachine=1\nResolution=1280\nLanguage=en\n"
                        "[Machines]\nDesignation1=X7\n[Line]\nBroker=" +
                            broker.adresse() +
                            "\nUser=panel\nPasswordFile=Parameter/line-password\n" + weitere);
        dienste =
            std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
        modul = std::make_unique<host::SeitenModul>(host::SeitenModul::vorgabeDatei());
        fenster = std::make_unique<host::PanelFenster>(*modul);
        ASSERT_TRUE(fenster->seiteStarten()) << modul->fehler().toStdString();
        steuerung = std::make_unique<host::Panelsteuerung>(*dienste, *fenster, false);
        steuerung->verbinden();
    }
    QJsonObject kopf() {
        QJsonObject z;
        fenster->container()->findChild<plattform::QtHeader*>()->zustandSchreiben(z);
        return z;
    }
    // The header is refreshed every second by the host.
    bool kopfSagt(const std::string& teil, bool ok, int ms = 5000) {
        // qWaitFor keeps the event loop running, so header refreshes arrive between the tries.
        // Text and flag come from one reading and must match together.
        return QTest::qWaitFor(
            [&] {
                QJsonObject z = kopf();
                return z["line"].toString().toStdString().find(teil) != std::string::npos &&
                       z["lineOk"].toBool() == ok;
            },
            ms);
    }
    std::string sollwert(int zeile) {
        for (const QJsonValue& k : fenster->container()->zustand()) {
            QJsonObject o = k.toObject();
            if (o["name"].toString() == "Sollwert" && o["index"].toInt() == zeile)
                return o["text"].toString().toStdString();
        }
        // No such row: a comparison with an expected number then fails instead of passing on an
        // empty text.
        return "?";
    }
    bool notiert(const std::string& teil) {
        for (const std::string& n : dienste->protokoll().hinweise())
            if (n.find(teil) != std::string::npos) return true;
        return false;
    }

    Testpanel panel;
    Broker broker;
    std::unique_ptr<Skriptmaschine> maschine;
    std::unique_ptr<host::PanelDienste> dienste;
    std::unique_ptr<host::SeitenModul> modul;
    std::unique_ptr<host::PanelFenster> fenster;
    std::unique_ptr<host::Panelsteuerung> steuerung;
};

TEST_F(Linie, DerKopfZeigtDenZustandDerLinie) {
    // Element 2 is row 3, which shows minutes: 90000 / 60000 = 1.5. It is set before starten(), as
    // the check below does not wait for a later update.
    plattform::Wert zeiten = plattform::Wert::feld(plattform::WertTyp::Long, 16);
    zeiten.setzeElement(2, plattform::Wert(int32_t{90000}));
    maschine->aendern("zeiten", zeiten);
    starten("pw-panel");
    EXPECT_EQ(sollwert(3), "1.5") << "the page starts on the machine's values: 90 000 ms";
    EXPECT_EQ(dienste->simulierteLinie(), nullptr) << "no simulated line beside the broker";
    ASSERT_NE(dienste->mqttLinie(), nullptr);
    ASSERT_TRUE(kopfSagt("line connected", true)) << kopf()["line"].toString().toStdString();
    // The machine goes first, while the broker is still there to pass the news on to the panel.
    maschine->offline();
    ASSERT_TRUE(kopfSagt("machine X7 offline", false)) << kopf()["line"].toString().toStdString();
    broker.stoppen();
    ASSERT_TRUE(kopfSagt("not reachable", false)) << kopf()["line"].toString().toStdString();
    EXPECT_NE(kopf()["line"].toString().indexOf("retrying"), -1);
    EXPECT_TRUE(notiert("retrying"));
}

TEST_F(Linie, EinFalschesPasswortSagtDerKopfDeutlich) {
    starten("falsch");
    ASSERT_TRUE(kopfSagt("refused the log-in", false)) << kopf()["line"].toString().toStdString();
    EXPECT_TRUE(notiert("refused the log-in"));
}

TEST_F(Linie, UnbrauchbareEinstellungenSindEineNichtErreichbareLinie) {
    // Readable by the group: refused as ssh refuses such a key, never the simulated line.
    starten("pw-panel", 0640);
    EXPECT_EQ(dienste->simulierteLinie(), nullptr);
    // The header says so in the operator's words; the setting and its reason are in the log.
    ASSERT_TRUE(kopfSagt("line not usable", false)) << kopf()["line"].toString().toStdString();
    // 0640 gives the owner read and write and the group read; that one group bit is enough for the
    // refusal.
    EXPECT_TRUE(notiert("may be read by other users (mode 0640)"));
    EXPECT_TRUE(notiert("chmod 600"));
}

TEST_F(Linie, OhneBrokerBleibtEsDieSimulierteLinie) {
    // A [Line] section alone does not select the broker line: it has a TopicRoot here but no
    // Broker.
    panel.schreiben("Parameter/Panel.ini",
                    "[Panel]\nMachines=1\n[Machines]\nDesignation1=X7\n[Line]\nTopicRoot=x\n");
    dienste = std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
    modul = std::make_unique<host::SeitenModul>(host::SeitenModul::vorgabeDatei());
    fenster = std::make_unique<host::PanelFenster>(*modul);
    ASSERT_TRUE(fenster->seiteStarten()) << modul->fehler().toStdString();
    steuerung = std::make_unique<host::Panelsteuerung>(*dienste, *fenster, false);
    steuerung->verbinden();
    EXPECT_NE(dienste->simulierteLinie(), nullptr);
    EXPECT_EQ(dienste->mqttLinie(), nullptr);
    EXPECT_EQ(kopf()["line"].toString(), "") << "the simulated line shows nothing";
    // A missing key would also read as an empty text, but as false here, so this check proves that
    // the header reported a state.
    EXPECT_TRUE(kopf()["lineOk"].toBool());
}

}  // namespace
}  // namespace zyklora::test
