#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QToolButton>
#include <QtTest/QTest>
#include <deque>
#include <filesystem>

#include "app/host/Anmeldedialog.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "tests/fixtures/OhneRechte.h"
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
    bool notiert(const std::string& teil) { return notiertAnzahl(teil) > 0; }
    int notiertAnzahl(const std::string& teil) {
        int anzahl = 0;
        for (const std::string& n : dienste->protokoll().hinweise())
            anzahl += n.find(teil) != std::string::npos;
        return anzahl;
    }
    // The panel again on new settings; `interaktiv` asks the operator (log-in dialog).
    void neuStarten(const std::string& panelIni, bool interaktiv = false) {
        steuerung.reset();
        fenster.reset();
        dienste.reset();
        if (!panelIni.empty()) panel.schreiben("Parameter/Panel.ini", panelIni);
        dienste =
            std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), false);
        fenster = std::make_unique<host::PanelFenster>(*modul);
        ASSERT_TRUE(fenster->seiteStarten());
        steuerung = std::make_unique<Panelsteuerung>(*dienste, *fenster, interaktiv);
        steuerung->verbinden();
    }
    // `zyklora-panel --set-password` in a process of its own; "" when it succeeded, else
    // what it printed.
    std::string passwortSetzen(const char* name, const char* stufe, const char* passwort) {
        QProcess p;
        p.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel.ordner()),
                                       "--set-password", name, stufe});
        p.write(passwort);
        p.write("\n");
        p.closeWriteChannel();
        if (!p.waitForFinished(30000)) return "did not finish";
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return "";
        return "exit " + std::to_string(p.exitCode()) + ": " + p.readAllStandardError().toStdString();
    }
    plattform::QtFusszeile& fuss() {
        return *fenster->container()->findChild<plattform::QtFusszeile*>();
    }
    // An entry on row 1 through the keypad, confirmed: pending until OK or ESC.
    void eingeben() {
        auto* feld = fenster->container()->findChild<QWidget*>("Sollwert_1");
        ASSERT_NE(feld, nullptr);
        QTest::mouseClick(feld, Qt::LeftButton);
        auto* maske = fenster->container()->findChild<QWidget*>("Eingabemaske");
        ASSERT_NE(maske, nullptr);
        QTest::mouseClick(maske->findChild<QWidget*>("Ziffer9"), Qt::LeftButton);
        QTest::keyClick(maske, Qt::Key_Return);
        ASSERT_EQ(wert(seite(), "Geaendert"), "True");
    }
    // Runs one step on the log-in dialog each time it is shown; false when the dialog did not
    // show for each step or showed once more (then it is cancelled).
    bool imAnmeldedialog(std::function<void()> ausloesen,
                         std::deque<std::function<void(host::Anmeldedialog&)>> schritte) {
        bool bereit = true, zuViel = false;
        QPointer<host::Anmeldedialog> verbunden;
        QTimer fahrer;
        QObject::connect(&fahrer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<host::Anmeldedialog*>(QApplication::activeModalWidget());
            if (d == nullptr || !d->isVisible() || !bereit) return;
            if (d != verbunden) {
                // The dialog is shown again right after a refused log-in: its end re-arms.
                QObject::connect(d, &QDialog::finished, &fahrer, [&] { bereit = true; });
                verbunden = d;
            }
            bereit = false;
            if (schritte.empty()) {
                zuViel = true;
                d->reject();
                return;
            }
            auto schritt = std::move(schritte.front());
            schritte.pop_front();
            schritt(*d);
        });
        fahrer.start(20);
        ausloesen();
        const bool fertig = QTest::qWaitFor(
            [&] { return schritte.empty() && QApplication::activeModalWidget() == nullptr; },
            30000);
        QTest::qWait(100);
        return fertig && !zuViel;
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
    EXPECT_EQ(z["user"].toString(), "meister - Stufe 5") << "in the demo's language, German";
    EXPECT_EQ(z["machine"].toString(), "X7");
    EXPECT_TRUE(steuerung->abmelden());
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, EinFalschesPasswortWirdVerzoegertUndProtokolliert) {
    EXPECT_FALSE(steuerung->anmelden("meister", "falsch"));
    EXPECT_EQ(steuerung->stufe(), 0);
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("meister"), 1);
    EXPECT_TRUE(notiert("log-in of 'meister' refused"));
    EXPECT_FALSE(steuerung->anmelden("meister", "geheim5"))
        << "during the delay even the right one waits";
    EXPECT_TRUE(notiert("bis zum nächsten Versuch warten")) << "the wait, in German";
    EXPECT_FALSE(steuerung->anmelden("niemand", "x"));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, DieBenutzerdateiHaeltKeinPasswortImKlartext) {
    const std::string text = panel.lesen("Parameter/Users.ini");
    EXPECT_EQ(text.find("geheim5"), std::string::npos);
    EXPECT_NE(text.find("meister=5:$argon2id$"), std::string::npos) << text;
    EXPECT_EQ(passwortSetzen("bediener", "2", "zweitesGeheimnis"), "");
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

TEST_F(Steuerung, Taste9WechseltDieMaschineErstWennDieSeiteFertigIst) {
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    plattform::Seite* vorher = fenster->seite();
    QTest::keyClick(fenster.get(), Qt::Key_F9);
    // The page's routine for the key has returned; the panel has not acted inside it.
    EXPECT_EQ(steuerung->maschine(), 1);
    EXPECT_EQ(fenster->seite(), vorher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return steuerung->maschine() == 2; }, 2000));
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "AB");
    EXPECT_EQ(kind("Beschriftung", 1)["textKey"].toString(), "@Zyklora.AB.11");
}

TEST_F(Steuerung, EinEndeDasErstNachEinerEingabeDranKommtBeendetNicht) {
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    int beendet = 0;
    QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
    // Key 11 with nothing pending asks for the exit; an entry is made before the panel acts.
    QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
    eingeben();
    ASSERT_TRUE(seite().escBereit());
    QTest::qWait(50);
    EXPECT_EQ(beendet, 0) << "the entry's ESC is armed: the panel goes on";
    ASSERT_NE(fenster->seite(), nullptr);
    EXPECT_EQ(wert(seite(), "Geaendert"), "True") << "the entry is still there";
    EXPECT_TRUE(notiert("exit not carried out"));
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

TEST_F(Steuerung, Taste11VerwirftOffeneEingabenUndDasPanelLaeuftWeiter) {
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    int beendet = 0;
    QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
    const QString vorher = kind("Sollwert", 1)["text"].toString();
    for (const bool perF11 : {false, true}) {
        SCOPED_TRACE(perF11 ? "F11" : "tap");
        eingeben();
        ASSERT_NE(kind("Sollwert", 1)["text"].toString(), vorher);
        ASSERT_EQ(fuss().tasteBild(11), "Standard\\ESC.wmf");
        if (perF11)
            QTest::keyClick(fenster.get(), Qt::Key_F11);
        else
            QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
        QTest::qWait(50);  // the panel's key handler runs queued
        EXPECT_EQ(beendet, 0) << "ESC must not end the panel";
        ASSERT_NE(fenster->seite(), nullptr);
        EXPECT_EQ(wert(seite(), "Geaendert"), "False");
        EXPECT_EQ(kind("Sollwert", 1)["text"].toString(), vorher) << "the machine's value again";
        EXPECT_EQ(steuerung->stufe(), 5);
    }
    // Nothing pending: key 11 is the panel's exit.
    ASSERT_NE(fuss().tasteBild(11), "Standard\\ESC.wmf");
    QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(beendet, 1);
    EXPECT_EQ(fenster->seite(), nullptr) << "the page was ended";
}

TEST_F(Steuerung, GehaltenesF11VerwirftNurUndBeendetNicht) {
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    int beendet = 0;
    QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
    eingeben();
    // A held key: one press, then the keyboard's repeats while it is down.
    QTest::keyPress(fenster.get(), Qt::Key_F11);
    QTest::qWait(50);
    ASSERT_EQ(wert(seite(), "Geaendert"), "False") << "the first press is ESC";
    for (int i = 0; i < 5; ++i) {
        QKeyEvent wiederholt(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(fenster.get(), &wiederholt);
        QTest::qWait(20);
    }
    QTest::keyRelease(fenster.get(), Qt::Key_F11);
    QTest::qWait(50);
    EXPECT_EQ(beendet, 0) << "the repeats of a held ESC must not end the panel";
    EXPECT_NE(fenster->seite(), nullptr);
    // Every hardware key is one action per press: a held F10 does not write twice either.
    const QList<QShortcut*> tasten = fuss().findChildren<QShortcut*>();
    EXPECT_EQ(tasten.size(), 11);
    for (QShortcut* k : tasten) EXPECT_FALSE(k->autoRepeat()) << k->key().toString().toStdString();
}

TEST_F(Steuerung, OffeneEingabenUeberstehenDieAbmeldungNachZeit) {
    neuStarten("[Panel]\nLogoutAfter=1\nMachines=2\n[Machines]\nDesignation1=X7\n"
               "Designation2=AB\n");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    eingeben();
    const QString eingegeben = kind("Sollwert", 1)["text"].toString();
    QTest::qWait(1500);
    EXPECT_EQ(steuerung->stufe(), 5) << "no logout while entries are pending";
    EXPECT_EQ(wert(seite(), "Geaendert"), "True");
    EXPECT_EQ(kind("Sollwert", 1)["text"].toString(), eingegeben);
    EXPECT_TRUE(notiert("not logged out after 1 s without input: entries are pending"));
    EXPECT_GT(steuerung->abmeldenIn(), 0) << "the time runs again";
    EXPECT_EQ(notiertAnzahl("logged out after") - notiertAnzahl("not logged out after"), 0)
        << "nothing tells of a logout that did not happen";
    // ESC discards them; the next time without input logs out.
    QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 4000));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
    EXPECT_EQ(notiertAnzahl("logged out after") - notiertAnzahl("not logged out after"), 1);
}

TEST_F(Steuerung, TasteOderTippenStartetDieZeitOhneEingabeNeu) {
    neuStarten("[Panel]\nLogoutAfter=3\n");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    const std::pair<const char*, std::function<void()>> eingaben[] = {
        {"tap", [&] { QTest::mouseClick(fenster.get(), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"key", [&] { QTest::keyClick(fenster.get(), Qt::Key_A); }},
        {"touch",
         [&] {
             QTest::touchEvent(fenster.get(), touch.get()).press(0, QPoint(5, 5));
             QTest::touchEvent(fenster.get(), touch.get()).release(0, QPoint(5, 5));
         }},
    };
    for (const auto& [name, eingabe] : eingaben) {
        SCOPED_TRACE(name);
        QTest::qWait(1000);
        const int vorher = steuerung->abmeldenIn();
        ASSERT_GT(vorher, 0);
        ASSERT_LE(vorher, 2500) << "the time runs down without input";
        eingabe();
        const int nachher = steuerung->abmeldenIn();
        EXPECT_GE(nachher, 2700) << "the time runs from the input again";
        EXPECT_GE(nachher - vorher, 200);
    }
    EXPECT_EQ(steuerung->stufe(), 5);
}

TEST_F(Steuerung, StufenUeber5InDerBenutzerdateiWerdenAbgewiesen) {
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("chef", "geheim9", 5, fehler)) << fehler;
    std::string text = panel.lesen("Parameter/Users.ini");
    const std::size_t zeile = text.find("chef=5:");
    const std::string hash = text.substr(zeile + 7, text.find('\n', zeile) - zeile - 7);
    for (const char* stufe : {"6", "9", "10", "-1", "55"})
        text += std::string("chef") + stufe + "=" + stufe + ":" + hash + "\n";
    panel.schreiben("Parameter/Users.ini", text);
    for (const char* stufe : {"6", "9", "10", "-1", "55"}) {
        SCOPED_TRACE(stufe);
        EXPECT_FALSE(steuerung->anmelden(std::string("chef") + stufe, "geheim9"));
        EXPECT_TRUE(notiert("the level '" + std::string(stufe) + "' of 'chef" + stufe +
                            "' is not 0 to 5"));
    }
    EXPECT_EQ(steuerung->stufe(), 0);
    EXPECT_TRUE(steuerung->anmelden("chef", "geheim9")) << "the same hash at level 5 is taken";
    EXPECT_EQ(steuerung->stufe(), 5);
}

TEST_F(Steuerung, MitSetPasswordAngelegteBenutzerMeldenSichOhneNeustartAn) {
    EXPECT_FALSE(steuerung->anmelden("spaeter", "NeuesGeheimnis"));
    ASSERT_EQ(passwortSetzen("spaeter", "3", "Neues Geheimnis!"), "");
    QTest::qWait(1100);  // the wait after the failure above
    EXPECT_TRUE(steuerung->anmelden("spaeter", "Neues Geheimnis!"));
    EXPECT_EQ(steuerung->stufe(), 3);
    // The running panel keeps the other process's user when it sets one itself.
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("dritter", "geheim3", 1, fehler)) << fehler;
    EXPECT_NE(panel.lesen("Parameter/Users.ini").find("spaeter=3:"), std::string::npos);
}

TEST_F(Steuerung, DieWartezeitGiltJeBenutzername) {
    EXPECT_FALSE(steuerung->anmelden("niemand", "falsch"));
    EXPECT_FALSE(steuerung->anmelden("meister", "falsch5"));
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("niemand"), 1);
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("meister"), 1);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("bediener", "geheim2", 2, fehler)) << fehler;
    EXPECT_EQ(steuerung->benutzerdatei().wartezeit("bediener"), 0);
    EXPECT_TRUE(steuerung->anmelden("bediener", "geheim2"))
        << "wrong passwords typed for other names do not lock this one out";
    EXPECT_EQ(steuerung->stufe(), 2);
}

TEST_F(Steuerung, SetPasswordNimmtNurWasDieBildschirmtastaturTippt) {
    for (const char* passwort : {"\xc3\xa4\x62\x63\x64\x31\x32", "tab\there", "ab", "zeile\n1"}) {
        std::string fehler;
        EXPECT_FALSE(steuerung->benutzerdatei().setzen("x", passwort, 1, fehler)) << passwort;
        EXPECT_NE(fehler.find("on-screen keyboard"), std::string::npos) << fehler;
    }
    EXPECT_EQ(panel.lesen("Parameter/Users.ini").find("x="), std::string::npos);
}

TEST_F(Steuerung, SetPasswordAufUnlesbarerBenutzerdateiAendertNichts) {
    namespace fs = std::filesystem;
    const std::string datei = panel.pfad("Parameter/Users.ini");
    const std::string vorher = panel.lesen("Parameter/Users.ini");
    ASSERT_NE(vorher.find("meister=5:"), std::string::npos);
    // The operator may write in the folder; the users file is write-only.
    fs::permissions(panel.ordner(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    fs::permissions(panel.pfad("Parameter"), fs::perms::all);
    fs::permissions(datei, fs::perms::owner_write);
    // Its own file, which it may replace but not read: the case that wiped the users.
    if (geteuid() == 0) {
        const passwd* niemand = getpwnam("nobody");
        ASSERT_NE(niemand, nullptr);
        ASSERT_EQ(chown(datei.c_str(), niemand->pw_uid, niemand->pw_gid), 0);
    }
    const std::string befehl = std::string("printf 'geheim77\\n' | '") + ZYKLORA_PANEL_BINARY +
                               "' --panel '" + panel.ordner() +
                               "' --set-password neu 2 2>&1; echo \"exit=$?\"";
    const std::string ausgabe = alsGewoehnlicherBenutzer([&] {
        std::string text;
        FILE* rohr = popen(befehl.c_str(), "r");
        if (rohr == nullptr) return std::string("child: no popen");
        char puffer[512];
        for (std::size_t n; (n = fread(puffer, 1, sizeof puffer, rohr)) > 0;) text.append(puffer, n);
        pclose(rohr);
        return text;
    });
    fs::permissions(datei, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ausgabe.find("can not be read; nothing was changed"), std::string::npos) << ausgabe;
    EXPECT_NE(ausgabe.find("exit=1"), std::string::npos) << ausgabe;
    EXPECT_EQ(panel.lesen("Parameter/Users.ini"), vorher) << "the users in the file are kept";
}

TEST_F(Steuerung, SetPasswordAendertNurDieZeileDesBenutzers) {
    std::string text = panel.lesen("Parameter/Users.ini");
    const std::size_t meister = text.find("meister=5:");
    const std::string hash =
        text.substr(meister + 10, text.find('\n', meister) - meister - 10);
    const std::string fremd[] = {
        "# Schicht B: Anna (level 4 after the course)",
        "anna=6:" + hash,
        "kein Benutzer",
        "",
    };
    for (const std::string& zeile : fremd) text += zeile + "\n";
    panel.schreiben("Parameter/Users.ini", text);
    ASSERT_EQ(passwortSetzen("bediener", "2", "zweitesGeheimnis"), "");
    ASSERT_EQ(passwortSetzen("meister", "4", "drittesGeheimnis"), "");
    const std::string neu = panel.lesen("Parameter/Users.ini");
    for (const std::string& zeile : fremd)
        EXPECT_NE(neu.find(zeile + "\n"), std::string::npos) << "kept: '" << zeile << "'\n" << neu;
    EXPECT_NE(neu.find("bediener=2:$argon2id$"), std::string::npos) << neu;
    EXPECT_EQ(neu.find("meister=5:"), std::string::npos) << neu;
    EXPECT_EQ(neu.find("meister=4:$argon2id$"), meister) << "changed where it was:\n" << neu;
    host::Benutzerdatei gelesen(panel.pfad("Parameter/Users.ini"));
    EXPECT_EQ(gelesen.anmelden("meister", "drittesGeheimnis").stufe, 4);
    EXPECT_TRUE(gelesen.anmelden("bediener", "zweitesGeheimnis").ok);
}

TEST_F(Steuerung, SetPasswordWartetAufDieSperreDerBenutzerdatei) {
    // Another writer holds the lock while it changes the file: --set-password reads only after.
    const std::string sperrdatei = panel.pfad("Parameter/Users.ini.lock");
    const int fd = ::open(sperrdatei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QProcess p;
    p.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel.ordner()),
                                   "--set-password", "bediener", "2"});
    p.write("zweitesGeheimnis\n");
    p.closeWriteChannel();
    EXPECT_FALSE(p.waitForFinished(1500)) << "it waits for the lock";
    panel.schreiben("Parameter/Users.ini",
                    panel.lesen("Parameter/Users.ini") + "# set meanwhile\n");
    ::close(fd);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string text = panel.lesen("Parameter/Users.ini");
    EXPECT_NE(text.find("# set meanwhile\n"), std::string::npos) << text;
    EXPECT_NE(text.find("meister=5:"), std::string::npos) << text;
    EXPECT_NE(text.find("bediener=2:"), std::string::npos) << text;
}

// Types `text` on the dialog's on-screen keyboard, switching its layers as an operator would.
void aufDerTastaturTippen(host::Anmeldedialog& d, const QString& text) {
    for (const QChar c : text) {
        if (c == ' ') {
            QTest::mouseClick(d.findChild<QToolButton*>("Leerzeichen"), Qt::LeftButton);
            continue;
        }
        bool getippt = false;
        for (const char* wechsel : {"", "Umschalten", "Umschalten", "Symbole"}) {
            if (*wechsel) QTest::mouseClick(d.findChild<QToolButton*>(wechsel), Qt::LeftButton);
            for (QToolButton* t : d.findChildren<QToolButton*>())
                if (t->objectName().startsWith("Taste_") && t->isEnabled() &&
                    t->property("zeichen").toString() == QString(c)) {
                    QTest::mouseClick(t, Qt::LeftButton);
                    getippt = true;
                    break;
                }
            if (getippt) break;
        }
        if (!getippt) ADD_FAILURE() << "no key types '" << QString(c).toStdString() << "'";
    }
}

TEST_F(Steuerung, DieBildschirmtastaturTipptJedesZulaessigePasswort) {
    neuStarten("", true);
    QString alle;
    for (char c = ' '; c <= '~'; ++c) alle += QChar(c);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("Tipper.1", alle.toStdString(), 2, fehler))
        << fehler;
    QString getipptName, getipptPasswort;
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    aufDerTastaturTippen(d, "Tipper.1");
                                    d.findChild<QLineEdit*>("Passwort")->setFocus();
                                    aufDerTastaturTippen(d, alle);
                                    getipptName = d.name();
                                    getipptPasswort = d.passwort();
                                    QTest::mouseClick(d.findChild<QToolButton*>("Anmelden"),
                                                      Qt::LeftButton);
                                }}));
    EXPECT_EQ(getipptName, "Tipper.1");
    EXPECT_EQ(getipptPasswort, alle);
    EXPECT_EQ(steuerung->stufe(), 2);
    EXPECT_EQ(steuerung->benutzer(), "Tipper.1");
}

TEST_F(Steuerung, ImAnmeldedialogWartenStattFalschUndAbmelden) {
    neuStarten("", true);
    QString ersteMeldung, zweiteMeldung;
    bool abmeldenFreiOhneBenutzer = true;
    auto eintragen = [](host::Anmeldedialog& d, const char* name, const char* passwort) {
        d.findChild<QLineEdit*>("Name")->setText(name);
        d.findChild<QLineEdit*>("Passwort")->setText(passwort);
        QTest::mouseClick(d.findChild<QToolButton*>("Anmelden"), Qt::LeftButton);
    };
    ASSERT_TRUE(imAnmeldedialog(
        [&] { fuss().druecken(3); },
        {[&](host::Anmeldedialog& d) {
             abmeldenFreiOhneBenutzer = d.findChild<QToolButton*>("Abmelden")->isEnabled();
             eintragen(d, "meister", "falsch5");
         },
         [&](host::Anmeldedialog& d) {
             ersteMeldung = d.findChild<QLabel*>("AnmeldeMeldung")->text();
             eintragen(d, "meister", "geheim5");  // right, but during the wait
         },
         [&](host::Anmeldedialog& d) {
             zweiteMeldung = d.findChild<QLabel*>("AnmeldeMeldung")->text();
             QTest::mouseClick(d.findChild<QToolButton*>("Abbrechen"), Qt::LeftButton);
         }}));
    EXPECT_FALSE(abmeldenFreiOhneBenutzer) << "nobody to log out";
    // The demo's language is German.
    EXPECT_TRUE(ersteMeldung.contains("falsch")) << ersteMeldung.toStdString();
    EXPECT_TRUE(zweiteMeldung.contains("Bitte 1 s") || zweiteMeldung.contains("Bitte 2 s"))
        << zweiteMeldung.toStdString();
    EXPECT_FALSE(zweiteMeldung.contains("falsch")) << zweiteMeldung.toStdString();
    EXPECT_EQ(steuerung->stufe(), 0);

    QTest::qWait(2100);
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    QTest::mouseClick(d.findChild<QToolButton*>("Abmelden"),
                                                      Qt::LeftButton);
                                }}));
    EXPECT_EQ(steuerung->stufe(), 0) << "logged out on the panel";
    EXPECT_EQ(steuerung->benutzer(), "");
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, AbmeldenIstFreiSolangeJemandAngemeldetIst) {
    neuStarten("", true);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("gast", "geheim0", 0, fehler)) << fehler;
    ASSERT_TRUE(steuerung->anmelden("gast", "geheim0"));
    ASSERT_EQ(steuerung->stufe(), 0) << "a user at the start level";
    bool frei = false;
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    auto* abmelden = d.findChild<QToolButton*>("Abmelden");
                                    frei = abmelden->isEnabled();
                                    if (frei)
                                        QTest::mouseClick(abmelden, Qt::LeftButton);
                                    else
                                        d.reject();
                                }}));
    EXPECT_TRUE(frei) << "'gast' is logged in and may log out";
    EXPECT_EQ(steuerung->benutzer(), "");
}

TEST_F(Steuerung, SchliessenWaehrendDerFrageNachOffenenEingabenWartetAufDieAntwort) {
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    fenster->show();
    eingeben();
    bool seiteDa = false;
    steuerung->fragen = [&](const QString&) {
        // The operator closes the window while the panel's question is open.
        fenster->close();
        seiteDa = fenster->seite() != nullptr && fenster->isVisible();
        return false;
    };
    EXPECT_FALSE(steuerung->naechsteMaschine());
    EXPECT_TRUE(seiteDa) << "the page the question is about was ended under it";
    EXPECT_EQ(wert(seite(), "Geaendert"), "True");
    // Once answered, the close goes ahead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fenster->isVisible(); }, 2000));
    EXPECT_EQ(fenster->seite(), nullptr);
}

}  // namespace
}  // namespace zyklora::test
