#include <gtest/gtest.h>

#include <QProcess>
#include <QtTest/QTest>
#include <filesystem>

#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/qt/QtHeader.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using host::Panelsteuerung;

std::string wert(plattform::Seite& seite, const std::string& name) {
    for (const auto& [n, w] : seite.zustand())
        if (n == name) return w.alsString();
    return "?";
}

// The panel on a copy of the demo folder, without an operator: questions are answered yes.
class Steuerung : public ::testing::Test {
  protected:
    Steuerung() {
        std::filesystem::copy(ZYKLORA_DEMO_DIR, panel.ordner(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(panel.pfad("Parameter/Users.ini"));
        dienste =
            std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
        modul = std::make_unique<host::SeitenModul>(host::SeitenModul::vorgabeDatei());
        fenster = std::make_unique<host::PanelFenster>(*modul);
        EXPECT_TRUE(fenster->seiteStarten()) << modul->fehler().toStdString();
        steuerung = std::make_unique<Panelsteuerung>(*dienste, *fenster, false);
        steuerung->verbinden();
        std::string fehler;
        EXPECT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
    }
    ~Steuerung() override {
        steuerung.reset();
        fenster.reset();
    }
    plattform::Seite& seite() { return *fenster->seite(); }
    QJsonObject kind(const QString& name, int index) {
        for (const QJsonValue& k : fenster->container()->zustand()) {
            QJsonObject o = k.toObject();
            if (o["name"].toString() == name && o["index"].toInt() == index) return o;
        }
        return {};
    }
    bool notiert(const std::string& teil) {
        for (const std::string& n : dienste->protokoll().hinweise())
            if (n.find(teil) != std::string::npos) return true;
        return false;
    }

    Testpanel panel;
    std::unique_ptr<host::PanelDienste> dienste;
    std::unique_ptr<host::SeitenModul> modul;
    std::unique_ptr<host::PanelFenster> fenster;
    std::unique_ptr<Panelsteuerung> steuerung;
};

TEST_F(Steuerung, AnmeldenHebtDieStufeUndBautDieSeiteNeu) {
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
    EXPECT_FALSE(kind("Sollwert", 3)["enabled"].toBool()) << "row 3 needs level 1";
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    EXPECT_EQ(steuerung->stufe(), 5);
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "5") << "the new page learnt the level at start-up";
    EXPECT_TRUE(kind("Sollwert", 3)["enabled"].toBool());
    auto* kopf = fenster->container()->findChild<plattform::QtHeader*>();
    QJsonObject z;
    kopf->zustandSchreiben(z);
    EXPECT_EQ(z["user"].toString(), "meister - level 5");
    EXPECT_EQ(z["machine"].toString(), "X7");
    EXPECT_TRUE(steuerung->abmelden());
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, EinFalschesPasswortWirdVerzoegertUndProtokolliert) {
    EXPECT_FALSE(steuerung->anmelden("meister", "falsch"));
    EXPECT_EQ(steuerung->stufe(), 0);
    EXPECT_GE(steuerung->benutzerdatei().wartezeit(), 1);
    EXPECT_TRUE(notiert("log-in of 'meister' refused"));
    EXPECT_FALSE(steuerung->anmelden("meister", "geheim5"))
        << "during the delay even the right one waits";
    EXPECT_TRUE(notiert("Please wait"));
    EXPECT_FALSE(steuerung->anmelden("niemand", "x"));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, DieBenutzerdateiHaeltKeinPasswortImKlartext) {
    const std::string text = panel.lesen("Parameter/Users.ini");
    EXPECT_EQ(text.find("geheim5"), std::string::npos);
    EXPECT_NE(text.find("meister=5:$argon2id$"), std::string::npos) << text;
    QProcess p;
    p.start(ZYKLORA_PANEL_BINARY,
            {"--panel", QString::fromStdString(panel.ordner()), "--set-password", "bediener", "2"});
    p.write("zweitesGeheimnis\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string neu = panel.lesen("Parameter/Users.ini");
    EXPECT_EQ(neu.find("zweitesGeheimnis"), std::string::npos);
    EXPECT_NE(neu.find("bediener=2:$argon2id$"), std::string::npos);
    host::Benutzerdatei gelesen(panel.pfad("Parameter/Users.ini"));
    EXPECT_EQ(gelesen.anmelden("bediener", "zweitesGeheimnis").stufe, 2);
}

TEST_F(Steuerung, EineAndereMaschineZeigtIhreVorgabenUndBeschriftungen) {
    ASSERT_TRUE(steuerung->naechsteMaschine());
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "AB");
    EXPECT_EQ(kind("Beschriftung", 1)["textKey"].toString(), "@Zyklora.AB.11");
    EXPECT_EQ(kind("Sollwert", 4)["text"].toString(), "2") << "AB's row 4 in minutes: 120000 ms";
    EXPECT_EQ(kind("Sollwert", 21)["text"].toString(), "10");
    EXPECT_TRUE(steuerung->naechsteMaschine());
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "X7") << "around the line";
}

TEST_F(Steuerung, ArabischSpiegeltDieAusgerichtetenBeschriftungen) {
    EXPECT_EQ(kind("Beschriftung", 1)["alignment"].toInt(), 0);
    ASSERT_TRUE(steuerung->spracheWaehlen("ar"));
    EXPECT_EQ(wert(seite(), "Arabisch"), "True");
    EXPECT_EQ(kind("Beschriftung", 1)["alignment"].toInt(), 3);
    EXPECT_EQ(kind("Beschriftung", 1)["text"].toString().toStdString(), "تسخين أولي");
    EXPECT_TRUE(steuerung->spracheWaehlen("en"));
    EXPECT_EQ(kind("Beschriftung", 1)["alignment"].toInt(), 0);
    EXPECT_EQ(kind("Beschriftung", 1)["text"].toString(), "Preheat");
}

TEST_F(Steuerung, OhneEingabeMeldetDasPanelSichAb) {
    // A panel of its own with a short inactivity time.
    steuerung.reset();
    fenster.reset();
    dienste.reset();
    panel.schreiben("Parameter/Panel.ini",
                    "[Panel]\nLogoutAfter=1\nMachines=2\n[Machines]\nDesignation1=X7\n"
                    "Designation2=AB\n");
    dienste = std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
    fenster = std::make_unique<host::PanelFenster>(*modul);
    ASSERT_TRUE(fenster->seiteStarten());
    steuerung = std::make_unique<Panelsteuerung>(*dienste, *fenster, false);
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "5");
    QTest::qWait(1500);
    EXPECT_EQ(steuerung->stufe(), 0);
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
    EXPECT_TRUE(notiert("logged out after 1 s without input"));
}

TEST_F(Steuerung, OffeneEingabenWerdenVorDemWechselErfragt) {
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    auto* feld = fenster->container()->findChild<QWidget*>("Sollwert_1");
    ASSERT_NE(feld, nullptr);
    // An entry through the keypad leaves the value pending.
    QTest::mouseClick(feld, Qt::LeftButton);
    auto* maske = fenster->container()->findChild<QWidget*>("Eingabemaske");
    QTest::mouseClick(maske->findChild<QWidget*>("Ziffer9"), Qt::LeftButton);
    QTest::keyClick(maske, Qt::Key_Return);
    ASSERT_EQ(wert(seite(), "Geaendert"), "True");
    int gefragt = 0;
    steuerung->fragen = [&](const QString&) {
        ++gefragt;
        return false;
    };
    EXPECT_FALSE(steuerung->naechsteMaschine());
    EXPECT_FALSE(steuerung->abmelden());
    EXPECT_FALSE(steuerung->beenden());
    EXPECT_EQ(gefragt, 3);
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "X7") << "nothing changed";
    steuerung->fragen = [&](const QString&) { return true; };
    EXPECT_TRUE(steuerung->naechsteMaschine());
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "AB");
}

}  // namespace
}  // namespace zyklora::test
