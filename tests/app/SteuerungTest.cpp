/*
 * Drives the panel from log-in to exit on a private copy of the demo folder. The fixture builds
 * services, page module, window and controller in that order; tests act on the controller directly
 * or by synthetic taps and keys on the window's widgets. Results are read back from the page's
 * state list, the container's JSON state, the protocol, the change log and the files on disk. The
 * controller is built on the services and the window, so a restart takes it down first. Key
 * handling runs queued and modal dialogs block the call that opens them, so tests spin the event
 * loop before they check and answer dialogs from a timer.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include "app/host/Anmeldedialog.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/Plattform.h"
#include "platform/qt/QtHeader.h"
#include "tests/fixtures/Logpruefung.h"
#include "tests/fixtures/Neudateien.h"
#include "tests/fixtures/NurLesbar.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Schreibgrenze.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using host::Panelsteuerung;

// Searches the page's state list from the front and returns the value as text, so switches compare
// as "True" or "False" and levels as "0" to "5". A name that is not in the list gives "?", which
// makes a comparison fail with a readable value instead of throwing.
std::string wert(plattform::Seite& seite, const std::string& name) {
    for (const auto& [n, w] : seite.zustand())
        if (n == name) return w.alsString();
    return "?";
}

// The panel on a copy of the demo folder, without an operator: questions are answered yes.
class Steuerung : public ::testing::Test {
  protected:
    // The folder has to be filled before the services are built on its path, and the page has to
    // run before the controller connects to it. Failures are EXPECT because the fatal ASSERT
    // macros return from the function and can not be used in a constructor. The user "meister" at
    // level 5 is written through the controller's own users file, so the tests that log in as him
    // depend on this step.
    Steuerung() {
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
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
    // The controller goes before the window it was built on, the same order as in `neuStarten`.
    // What is left follows by reverse declaration: module, services and, last, the folder.
    ~Steuerung() override {
        steuerung.reset();
        fenster.reset();
    }
    // Needs a running page: the pointer is not checked. After an exit `fenster->seite()` is null,
    // so tests that may have ended the page compare that pointer before they call this.
    plattform::Seite& seite() { return *fenster->seite(); }
    // Finds a control by name and row index in the container's state. With no match the object is
    // empty, and its fields then read as false, 0 or an empty text.
    QJsonObject kind(const QString& name, int index) {
        for (const QJsonValue& k : fenster->container()->zustand()) {
            QJsonObject o = k.toObject();
            if (o["name"].toString() == name && o["index"].toInt() == index) return o;
        }
        return {};
    }
    bool notiert(const std::string& teil) { return notiertAnzahl(teil) > 0; }
    // Counts the notes that contain `teil`; a note counts once however often the text occurs in
    // it. The match is by substring, so "logged out after" also counts the notes that say "not
    // logged out after".
    int notiertAnzahl(const std::string& teil) {
        int anzahl = 0;
        for (const std::string& n : dienste->protokoll().hinweise())
            anzahl += n.find(teil) != std::string::npos;
        return anzahl;
    }
    // The panel again on new settings; `interaktiv` asks the operator (log-in dialog).
    void neuStarten(const std::string& panelIni, bool interaktiv = false) {
        // Everything built on the folder is gone before Panel.ini is replaced, so that the new
        // services start on the new settings. The module stays loaded and serves the new window
        // too. An empty `panelIni` leaves the file as it is, which makes `neuStarten("")` a plain
        // restart.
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
        // Name and level go on the command line, the password through standard input. The newline
        // ends the password and closing the write channel gives the process its end of input, so
        // it can not sit waiting for more.
        p.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel.ordner()),
                                       "--set-password", name, stufe});
        p.write(passwort);
        p.write("\n");
        p.closeWriteChannel();
        // When the 30 s run out the process is still running; the destructor of `p` kills it on
        // return.
        if (!p.waitForFinished(30000)) return "did not finish";
        // The exit code means something only after a normal exit, so the status is looked at
        // first. A crash therefore ends in the text below even if its code happens to be 0.
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return "";
        return "exit " + std::to_string(p.exitCode()) + ": " + p.readAllStandardError().toStdString();
    }
    // Looked up on each call instead of being kept, because `neuStarten` replaces the window and
    // with it the footer.
    plattform::QtFusszeile& fuss() {
        return *fenster->container()->findChild<plattform::QtFusszeile*>();
    }
    // An entry on row 1 through the keypad, confirmed: pending until OK or ESC.
    void eingeben() {
        // Goes the operator's way: a tap on the field opens the keypad, a tap on 9 types, Return
        // confirms. The value is then held by the page and not yet written to the line file. Row 1
        // can be entered at level 0 as well, as the held-key test does without a log-in.
        auto* feld = fenster->container()->findChild<QWidget*>("Sollwert_1");
        ASSERT_NE(feld, nullptr);
        QTest::mouseClick(feld, Qt::LeftButton);
        auto* maske = fenster->container()->findChild<QWidget*>("Eingabemaske");
        ASSERT_NE(maske, nullptr);
        QTest::mouseClick(maske->findChild<QWidget*>("Ziffer9"), Qt::LeftButton);
        QTest::keyClick(maske, Qt::Key_Return);
        // Callers build on this state: while it is "True", key 11 is ESC and key 10 is OK.
        ASSERT_EQ(wert(seite(), "Geaendert"), "True");
    }
    // Runs one step on a modal dialog (the log-in dialog, a question of the panel's) each time
    // one is shown; false when no dialog showed for each step or one showed once more (then it
    // is cancelled).
    bool imDialog(std::function<void()> ausloesen,
                  std::deque<std::function<void(QDialog&)>> schritte) {
        // `bereit` says that a dialog now on show may take the next step. A step clears it and the
        // dialog's `finished` signal sets it again. `zuViel` records a dialog that came up after
        // the steps had run out.
        bool bereit = true, zuViel = false;
        // The pointer becomes null when the dialog is deleted. A later dialog that happens to get
        // the same address is then still seen as a new one and gets its own `finished` connection.
        QPointer<QDialog> verbunden;
        // The steps have to come from a timer: `ausloesen` may not return until the dialog closes,
        // and meanwhile only the dialog's own event loop runs. The timer is also the context of
        // the `finished` connection, so no callback can touch these locals after it is gone.
        QTimer fahrer;
        QObject::connect(&fahrer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A tick passes over a dialog that is not yet shown and one whose step has already
            // been taken. Without the `bereit` test, a step that itself spins the event loop would
            // be overtaken by the next one on the same dialog.
            if (d == nullptr || !d->isVisible() || !bereit) return;
            if (d != verbunden) {
                // The dialog is shown again right after a refused log-in: its end re-arms.
                QObject::connect(d, &QDialog::finished, &fahrer, [&] { bereit = true; });
                verbunden = d;
            }
            bereit = false;
            // A dialog with no step left is rejected, so that `ausloesen` can return and the test
            // fails by the result instead of hanging.
            if (schritte.empty()) {
                zuViel = true;
                d->reject();
                return;
            }
            // The step leaves the queue before it runs. It may close the dialog and let further
            // ticks through while it is still on the stack, and those have to find the next step
            // at the front.
            auto schritt = std::move(schritte.front());
            schritte.pop_front();
            schritt(*d);
        });
        // Started before the trigger, since the trigger may block until a step closes the dialog.
        fahrer.start(20);
        ausloesen();
        // Covers a trigger that returns at once and whose dialog opens later from the event loop.
        // It ends when the steps are used up and no modal window is left, or gives up after 30 s.
        const bool fertig = QTest::qWaitFor(
            [&] { return schritte.empty() && QApplication::activeModalWidget() == nullptr; },
            30000);
        // Five more ticks of 20 ms: a surplus dialog that opens right after the last step is still
        // caught, and sets `zuViel` before the result is read.
        QTest::qWait(100);
        return fertig && !zuViel;
    }
    bool imAnmeldedialog(std::function<void()> ausloesen,
                         std::deque<std::function<void(host::Anmeldedialog&)>> schritte) {
        // Wraps each step so that it runs only on a log-in dialog. Any other dialog is rejected
        // and uses up the step all the same, so a test also has to check what its step was meant
        // to bring about.
        std::deque<std::function<void(QDialog&)>> allgemein;
        for (auto& schritt : schritte)
            allgemein.push_back([schritt = std::move(schritt)](QDialog& d) {
                auto* anmeldung = qobject_cast<host::Anmeldedialog*>(&d);
                if (anmeldung != nullptr)
                    schritt(*anmeldung);
                else
                    d.reject();
            });
        return imDialog(std::move(ausloesen), std::move(allgemein));
    }

    // Declared in the order in which they depend on each other. Destruction runs the other way
    // round, which keeps the folder until everything that works in it is gone.
    Testpanel panel;
    std::unique_ptr<host::PanelDienste> dienste;
    std::unique_ptr<host::SeitenModul> modul;
    std::unique_ptr<host::PanelFenster> fenster;
    std::unique_ptr<Panelsteuerung> steuerung;
};

TEST_F(Steuerung, AnmeldenHebtDieStufeUndBautDieSeiteNeu) {
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
    // Row 3 is the probe for the level reaching the controls: locked at level 0 here, free after
    // the log-in at level 5 below.
    EXPECT_FALSE(kind("Sollwert", 3)["enabled"].toBool()) << "row 3 needs level 1";
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    EXPECT_EQ(steuerung->stufe(), 5);
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "5") << "the new page learnt the level at start-up";
    EXPECT_TRUE(kind("Sollwert", 3)["enabled"].toBool());
    auto* kopf = fenster->container()->findChild<plattform::QtHeader*>();
    QJsonObject z;
    // The header writes its state into the object it is given, so the test reads the texts without
    // going through painted pixels.
    kopf->zustandSchreiben(z);
    EXPECT_EQ(z["user"].toString(), "meister - Stufe 5") << "in the demo's language, German";
    EXPECT_EQ(z["machine"].toString(), "X7");
    EXPECT_TRUE(steuerung->abmelden());
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

// What the change log stamps on a change made now, through the log the panel installed.
plattform::Aenderung gestempelt() {
    // Goes through the platform's global instance, not through `dienste`, so it also shows that
    // the panel has put its own log in place there.
    plattform::Aenderungen& log = plattform::Plattform::instanz().aenderungen();
    plattform::Aenderung a;
    a.maschine = "X7";
    a.zeile = "Time 1";
    a.element = "Ch1.X7_T_zeiten<.mX7_zeiten>[0]";
    a.alt = "100";
    a.neu = "200";
    a.einheit = "ms";
    std::string meldung;
    // Logging takes two steps: `beginnen` records what is about to change, `abschliessen` what
    // came of it. User, level and panel name are left out of `a` on purpose of the check: whatever
    // they hold in the entry read back was stamped by the log.
    auto vorgang = log.beginnen({a}, meldung);
    EXPECT_NE(vorgang, nullptr) << meldung;
    // A function that returns a value can not use ASSERT, so the null case is left by hand. The
    // caller then compares against an empty entry and fails there too.
    if (!vorgang) return {};
    // The confirmed value equals the new one: the change was taken. Both `neu` and `bestaetigt`
    // are "200" when the entry is closed.
    a.bestaetigt = a.neu;
    EXPECT_TRUE(vorgang->abschliessen({a}, meldung)) << meldung;
    std::string fehler;
    const std::vector<plattform::Aenderung> neueste = log.eintraege("X7", 1, fehler);
    EXPECT_EQ(neueste.size(), 1u) << fehler;
    return neueste.empty() ? plattform::Aenderung{} : neueste[0];
}

TEST_F(Steuerung, DasAenderungslogStempeltDenAngemeldetenBenutzerUndDasPanel) {
    // StartLevel=1 makes the logged-out state tell itself apart from a level that was simply never
    // filled in, which would read 0.
    neuStarten("[Panel]\nPanelName=Hall 2 panel 1\nStartLevel=1\nMachines=2\n[Machines]\n"
               "Designation1=X7\nDesignation2=AB\n");
    EXPECT_TRUE(std::filesystem::exists(panel.pfad("Zyklora/Changes.db")));
    plattform::Aenderung a = gestempelt();
    EXPECT_EQ(a.benutzer, "");
    EXPECT_EQ(a.stufe, 1);
    EXPECT_EQ(a.panel, "Hall 2 panel 1");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    a = gestempelt();
    EXPECT_EQ(a.benutzer, "meister");
    EXPECT_EQ(a.stufe, 5);
    ASSERT_TRUE(steuerung->abmelden());
    a = gestempelt();
    EXPECT_EQ(a.benutzer, "");
    EXPECT_EQ(a.stufe, 1);
    // The three calls of `gestempelt` are the only changes made in this fresh folder, so the last
    // one carries number 3. A reading of the log that added an entry, or a change logged twice,
    // would show here.
    EXPECT_EQ(a.nr, 3);
}

TEST_F(Steuerung, EinFalschesPasswortWirdVerzoegertUndProtokolliert) {
    EXPECT_FALSE(steuerung->anmelden("meister", "falsch"));
    EXPECT_EQ(steuerung->stufe(), 0);
    // The wait is counted in whole seconds, and the first wrong password already starts one.
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("meister"), 1);
    EXPECT_TRUE(notiert("log-in of 'meister' refused"));
    // This has to follow the wrong password at once: it is the running wait that refuses the right
    // one. The note checked below shows that the reason given is the wait.
    EXPECT_FALSE(steuerung->anmelden("meister", "geheim5"))
        << "during the delay even the right one waits";
    EXPECT_TRUE(notiert("bis zum nächsten Versuch warten")) << "the wait, in German";
    // A name that is not in the file is refused like a wrong password, and the page stays at level
    // 0.
    EXPECT_FALSE(steuerung->anmelden("niemand", "x"));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
}

TEST_F(Steuerung, DieBenutzerdateiHaeltKeinPasswortImKlartext) {
    const std::string text = panel.lesen("Parameter/Users.ini");
    EXPECT_EQ(text.find("geheim5"), std::string::npos);
    // A user's line is name, "=", level, ":" and the Argon2id hash. Other tests cut the hash out
    // of this form by fixed offsets, so they change with it.
    EXPECT_NE(text.find("meister=5:$argon2id$"), std::string::npos) << text;
    EXPECT_EQ(passwortSetzen("bediener", "2", "zweitesGeheimnis"), "");
    const std::string neu = panel.lesen("Parameter/Users.ini");
    EXPECT_EQ(neu.find("zweitesGeheimnis"), std::string::npos);
    EXPECT_NE(neu.find("bediener=2:$argon2id$"), std::string::npos);
    // A second reader on the same file, independent of the running panel: it proves that the hash
    // written by the other process verifies with the password and gives level 2.
    host::Benutzerdatei gelesen(panel.pfad("Parameter/Users.ini"));
    EXPECT_EQ(gelesen.anmelden("bediener", "zweitesGeheimnis").stufe, 2);
}

TEST_F(Steuerung, EineAndereMaschineZeigtIhreVorgabenUndBeschriftungen) {
    ASSERT_TRUE(steuerung->naechsteMaschine());
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "AB");
    EXPECT_EQ(kind("Beschriftung", 1)["textKey"].toString(), "@Zyklora.AB.11");
    EXPECT_EQ(kind("Sollwert", 4)["text"].toString(), "2") << "AB's row 4 in minutes: 120000 ms";
    EXPECT_EQ(kind("Sollwert", 21)["text"].toString(), "10");
    // With two machines on the line the second step goes from 2 back to 1.
    EXPECT_TRUE(steuerung->naechsteMaschine());
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "X7") << "around the line";
}

TEST_F(Steuerung, Taste9WechseltDieMaschineErstWennDieSeiteFertigIst) {
    fenster->activateWindow();
    // A shortcut fires only while its window is active. Without this wait the key press below
    // could be lost, and the checks for "nothing happened yet" would hold for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    plattform::Seite* vorher = fenster->seite();
    QTest::keyClick(fenster.get(), Qt::Key_F9);
    // The page's routine for the key has returned; the panel has not acted inside it.
    EXPECT_EQ(steuerung->maschine(), 1);
    // The same pointer means that the page was not rebuilt inside its own key routine. The change
    // destroys the page, so it has to wait for the event loop.
    EXPECT_EQ(fenster->seite(), vorher);
    // The queued change runs in this wait. The page must be read afresh afterwards, since `vorher`
    // may point to a page that is gone.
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
    // The precondition of the test: the exit is already queued, but key 11 has become the ESC of
    // the new entry in the meantime.
    ASSERT_TRUE(seite().escBereit());
    // The queued exit is handled in this wait. It has to look at the page as it is now and not as
    // it was at the tap, or the entry would be lost.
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
    // The way back matters as much: a mirroring that stayed in place or was applied a second time
    // would not give alignment 0 again.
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
    // LogoutAfter is in seconds: with 1 s set, 1500 ms leave half a second for the timer and the
    // rebuilt page.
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
    // Both hooks share this counter. Three refused actions, machine change, log-out and exit, with
    // one question for each, make 3; a second question for any of them would show as 4.
    int gefragt = 0;
    steuerung->fragen = [&](const QString&) {
        ++gefragt;
        return false;
    };
    steuerung->eingabenFragen = [&](const QString&) {
        ++gefragt;
        return Panelsteuerung::EndeMitEingaben::Bleiben;
    };
    EXPECT_FALSE(steuerung->naechsteMaschine());
    EXPECT_FALSE(steuerung->abmelden());
    EXPECT_FALSE(steuerung->beenden());
    EXPECT_EQ(gefragt, 3);
    EXPECT_EQ(wert(seite(), "MaschinenBez"), "X7") << "nothing changed";
    // The same action with the answer yes goes through, which shows that it was the answer above,
    // and not the pending entry alone, that held it back.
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
    // The text before any entry. After ESC the field has to show exactly this again.
    const QString vorher = kind("Sollwert", 1)["text"].toString();
    for (const bool perF11 : {false, true}) {
        SCOPED_TRACE(perF11 ? "F11" : "tap");
        eingeben();
        // Makes sure that the entry is visible as a different text; otherwise the comparison after
        // ESC would hold without anything having been discarded.
        ASSERT_NE(kind("Sollwert", 1)["text"].toString(), vorher);
        // The picture on key 11 tells the operator which of its two meanings is in force: ESC
        // while entries are pending, the exit otherwise.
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
        // ESC takes back the entry and leaves the log-in alone.
        EXPECT_EQ(steuerung->stufe(), 5);
    }
    // Nothing pending: key 11 is the panel's exit.
    ASSERT_NE(fuss().tasteBild(11), "Standard\\ESC.wmf");
    // The very same tap as in the loop, now with nothing pending, ends the panel. `beendet` going
    // from 0 to 1 shows that the signal was connected all along and that the zeros above meant
    // something.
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
    // From here on nothing is pending, so a further action of key 11 would be the exit. That is
    // what makes the repeats below a real test.
    ASSERT_EQ(wert(seite(), "Geaendert"), "False") << "the first press is ESC";
    for (int i = 0; i < 5; ++i) {
        // The last argument marks the event as a repeat of the keyboard. The event is built by
        // hand so that this flag can be set.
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
    // One shortcut for each of the keys 1 to 11. The count guards the loop below, which would pass
    // without checking anything on an empty list.
    EXPECT_EQ(tasten.size(), 11);
    for (QShortcut* k : tasten) EXPECT_FALSE(k->autoRepeat()) << k->key().toString().toStdString();
}

TEST_F(Steuerung, OffeneEingabenUeberstehenDieAbmeldungNachZeit) {
    neuStarten("[Panel]\nLogoutAfter=1\nMachines=2\n[Machines]\nDesignation1=X7\n"
               "Designation2=AB\n");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    eingeben();
    const QString eingegeben = kind("Sollwert", 1)["text"].toString();
    // Half a second more than the 1 s of LogoutAfter: the time has run out once while the entry
    // was pending.
    QTest::qWait(1500);
    EXPECT_EQ(steuerung->stufe(), 5) << "no logout while entries are pending";
    EXPECT_EQ(wert(seite(), "Geaendert"), "True");
    EXPECT_EQ(kind("Sollwert", 1)["text"].toString(), eingegeben);
    EXPECT_TRUE(notiert("not logged out after 1 s without input: entries are pending"));
    EXPECT_GT(steuerung->abmeldenIn(), 0) << "the time runs again";
    // "not logged out after" contains "logged out after", so the first count includes the second.
    // One note about the kept log-in gives 1 - 1 = 0; after the real log-out below it is 2 - 1 =
    // 1.
    EXPECT_EQ(notiertAnzahl("logged out after") - notiertAnzahl("not logged out after"), 0)
        << "nothing tells of a logout that did not happen";
    // ESC discards them; the next time without input logs out.
    QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
    // The tap on ESC is itself an input and starts the second anew; 4 s leave ample room for it to
    // run out once more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 4000));
    EXPECT_EQ(wert(seite(), "PasswortStufe"), "0");
    EXPECT_EQ(notiertAnzahl("logged out after") - notiertAnzahl("not logged out after"), 1);
}

TEST_F(Steuerung, TasteOderTippenStartetDieZeitOhneEingabeNeu) {
    neuStarten("[Panel]\nLogoutAfter=3\n");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    // The touch events below refer to this device, so it has to live until the last of them has
    // been handled.
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    const std::pair<const char*, std::function<void()>> eingaben[] = {
        {"tap", [&] { QTest::mouseClick(fenster.get(), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"key", [&] { QTest::keyClick(fenster.get(), Qt::Key_A); }},
        {"touch",
         [&] {
             // Each sequence is sent when its temporary dies at the end of the statement. Two
             // statements therefore make two events, a press and then a release.
             QTest::touchEvent(fenster.get(), touch.get()).press(0, QPoint(5, 5));
             QTest::touchEvent(fenster.get(), touch.get()).release(0, QPoint(5, 5));
         }},
    };
    for (const auto& [name, eingabe] : eingaben) {
        SCOPED_TRACE(name);
        // The wait comes first in each round, so that the time has run down again after the input
        // of the round before.
        QTest::qWait(1000);
        // `abmeldenIn` gives milliseconds. Of 3000 about 2000 are left after the wait, well under
        // the 2500 allowed; after the input nearly 3000 are left, above the 2700 asked for. The
        // two bounds already put 200 ms between the values.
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
    // Sets a real user first to get a genuine hash. The lines added below carry the same hash, so
    // the level is the only thing about them that can be refused.
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("chef", "geheim9", 5, fehler)) << fehler;
    std::string text = panel.lesen("Parameter/Users.ini");
    const std::size_t zeile = text.find("chef=5:");
    // "chef=5:" has 7 characters, so the hash starts at `zeile + 7` and its length is the distance
    // from there to the end of the line.
    const std::string hash = text.substr(zeile + 7, text.find('\n', zeile) - zeile - 7);
    // The level is part of the name as well: "9" gives "chef9=9:" and the hash. Each line is thus
    // a user of its own, with its own wait after a failure, and the notes can be told apart.
    for (const char* stufe : {"6", "9", "10", "-1", "55"})
        text += std::string("chef") + stufe + "=" + stufe + ":" + hash + "\n";
    panel.schreiben("Parameter/Users.ini", text);
    for (const char* stufe : {"6", "9", "10", "-1", "55"}) {
        SCOPED_TRACE(stufe);
        EXPECT_FALSE(steuerung->anmelden(std::string("chef") + stufe, "geheim9"));
        // The note names both level and user, so it proves that the refusal came from the range
        // check and not from the password.
        EXPECT_TRUE(notiert("the level '" + std::string(stufe) + "' of 'chef" + stufe +
                            "' is not 0 to 5"));
    }
    EXPECT_EQ(steuerung->stufe(), 0);
    EXPECT_TRUE(steuerung->anmelden("chef", "geheim9")) << "the same hash at level 5 is taken";
    EXPECT_EQ(steuerung->stufe(), 5);
}

TEST_F(Steuerung, MitSetPasswordAngelegteBenutzerMeldenSichOhneNeustartAn) {
    // Starts a wait for this name before the user exists, and makes the panel look into the file
    // once without him. A panel that kept that first view would refuse him below as well.
    EXPECT_FALSE(steuerung->anmelden("spaeter", "NeuesGeheimnis"));
    ASSERT_EQ(passwortSetzen("spaeter", "3", "Neues Geheimnis!"), "");
    QTest::qWait(1100);  // the wait after the failure above
    EXPECT_TRUE(steuerung->anmelden("spaeter", "Neues Geheimnis!"));
    EXPECT_EQ(steuerung->stufe(), 3);
    // The running panel keeps the other process's user when it sets one itself.
    std::string fehler;
    // The panel now writes the file itself. It has to start from what is on disk; writing back its
    // own older view would drop "spaeter".
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("dritter", "geheim3", 1, fehler)) << fehler;
    EXPECT_NE(panel.lesen("Parameter/Users.ini").find("spaeter=3:"), std::string::npos);
}

TEST_F(Steuerung, DieWartezeitGiltJeBenutzername) {
    EXPECT_FALSE(steuerung->anmelden("niemand", "falsch"));
    EXPECT_FALSE(steuerung->anmelden("meister", "falsch5"));
    // Both names wait at the same time, the unknown one included, so the wait does not tell which
    // names exist.
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("niemand"), 1);
    EXPECT_GE(steuerung->benutzerdatei().wartezeit("meister"), 1);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("bediener", "geheim2", 2, fehler)) << fehler;
    // A third name is free although two others are waiting: the wait is kept by name and not for
    // the panel as a whole.
    EXPECT_EQ(steuerung->benutzerdatei().wartezeit("bediener"), 0);
    EXPECT_TRUE(steuerung->anmelden("bediener", "geheim2"))
        << "wrong passwords typed for other names do not lock this one out";
    EXPECT_EQ(steuerung->stufe(), 2);
}

TEST_F(Steuerung, SetPasswordNimmtNurWasDieBildschirmtastaturTippt) {
    // Four passwords refused for different reasons: one starts with a character beyond ASCII, one
    // holds a tab, one has only two characters, one holds a line break. All four get the message
    // about the on-screen keyboard.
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
    // Replacing a file takes write permission on its folder, not on the file. This opens the
    // folder, so that the unreadable file is the one obstacle left and a tool that did not check
    // could really overwrite it.
    fs::permissions(panel.pfad("Parameter"), fs::perms::all);
    fs::permissions(datei, fs::perms::owner_write);
    // Its own file, which it may replace but not read: the case that wiped the users.
    if (geteuid() == 0) {
        // Root passes over permission bits, so the command runs as an ordinary user further down.
        // Under root the file would still belong to root; handing it to "nobody" makes it that
        // user's own file.
        const passwd* niemand = getpwnam("nobody");
        ASSERT_NE(niemand, nullptr);
        ASSERT_EQ(chown(datei.c_str(), niemand->pw_uid, niemand->pw_gid), 0);
    }
    // In a pipeline `$?` is the status of the last command, here the panel binary. With its error
    // output joined to the standard output, one string holds both the message and the exit code.
    const std::string befehl = std::string("printf 'geheim77\\n' | '") + ZYKLORA_PANEL_BINARY +
                               "' --panel '" + panel.ordner() +
                               "' --set-password neu 2 2>&1; echo \"exit=$?\"";
    const std::string ausgabe = alsGewoehnlicherBenutzer([&] {
        std::string text;
        FILE* rohr = popen(befehl.c_str(), "r");
        if (rohr == nullptr) return std::string("child: no popen");
        char puffer[512];
        // Reads until `fread` returns 0, so output longer than the buffer is collected whole and
        // the command is not stopped by a full pipe.
        for (std::size_t n; (n = fread(puffer, 1, sizeof puffer, rohr)) > 0;) text.append(puffer, n);
        pclose(rohr);
        return text;
    });
    // The file is write-only up to here; reading is allowed again before its content is compared.
    fs::permissions(datei, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ausgabe.find("can not be read; nothing was changed"), std::string::npos) << ausgabe;
    EXPECT_NE(ausgabe.find("exit=1"), std::string::npos) << ausgabe;
    EXPECT_EQ(panel.lesen("Parameter/Users.ini"), vorher) << "the users in the file are kept";
}

TEST_F(Steuerung, SetPasswordAendertNurDieZeileDesBenutzers) {
    std::string text = panel.lesen("Parameter/Users.ini");
    const std::size_t meister = text.find("meister=5:");
    // "meister=5:" has 10 characters, so the hash runs from `meister + 10` to the end of that
    // line.
    const std::string hash =
        text.substr(meister + 10, text.find('\n', meister) - meister - 10);
    // Lines the tool has no business with: a comment, a user whose level 6 is out of range, a line
    // without "=", and an empty one. Each of them has to come through both changes unaltered.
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
    // `meister` is the offset of the line in the old text. Finding the new line at the same offset
    // shows that it was replaced in place, with what stands before it unchanged, instead of being
    // removed and added at the end.
    EXPECT_EQ(neu.find("meister=4:$argon2id$"), meister) << "changed where it was:\n" << neu;
    host::Benutzerdatei gelesen(panel.pfad("Parameter/Users.ini"));
    EXPECT_EQ(gelesen.anmelden("meister", "drittesGeheimnis").stufe, 4);
    EXPECT_TRUE(gelesen.anmelden("bediener", "zweitesGeheimnis").ok);
}

TEST_F(Steuerung, SetPasswordWartetAufDieSperreDerBenutzerdatei) {
    // Another writer holds the lock while it changes the file: --set-password reads only after.
    const std::string sperrdatei = panel.pfad("Parameter/Users.ini.lock");
    // The lock is taken on a file of its own beside the users file. O_CLOEXEC matters: a lock of
    // this kind belongs to the open file description, and a child that inherited the descriptor
    // would keep it held after the `close` below.
    const int fd = ::open(sperrdatei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QProcess p;
    p.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel.ordner()),
                                   "--set-password", "bediener", "2"});
    p.write("zweitesGeheimnis\n");
    p.closeWriteChannel();
    // Returning false after 1500 ms means the process is still running, although it has its whole
    // input and has nothing but the lock to wait for.
    EXPECT_FALSE(p.waitForFinished(1500)) << "it waits for the lock";
    // Done while the lock is held. If the process had read the file before it got the lock, it
    // would write back the old text and this line would be missing at the end.
    panel.schreiben("Parameter/Users.ini",
                    panel.lesen("Parameter/Users.ini") + "# set meanwhile\n");
    ::close(fd);
    // Closing the descriptor gave the lock back, so the process can finish now.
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
        // The space has a key of its own and is found by name, not by the character it types.
        if (c == ' ') {
            QTest::mouseClick(d.findChild<QToolButton*>("Leerzeichen"), Qt::LeftButton);
            continue;
        }
        bool getippt = false;
        // Tries the layer now on show, then the shifted one, then the one before it again, and
        // last the symbols. The layer that fits stays on for the next character, so a run of
        // capitals is not switched back and forth.
        for (const char* wechsel : {"", "Umschalten", "Umschalten", "Symbole"}) {
            if (*wechsel) QTest::mouseClick(d.findChild<QToolButton*>(wechsel), Qt::LeftButton);
            // The keys are collected and their characters read again after every switch, since the
            // same search has to see what the new layer types.
            for (QToolButton* t : d.findChildren<QToolButton*>())
                if (t->objectName().startsWith("Taste_") && t->isEnabled() &&
                    t->property("zeichen").toString() == QString(c)) {
                    QTest::mouseClick(t, Qt::LeftButton);
                    getippt = true;
                    break;
                }
            if (getippt) break;
        }
        // Not fatal: the rest of the text is still typed, and one run lists all the characters
        // that have no key.
        if (!getippt) ADD_FAILURE() << "no key types '" << QString(c).toStdString() << "'";
    }
}

TEST_F(Steuerung, DieBildschirmtastaturTipptJedesZulaessigePasswort) {
    neuStarten("", true);
    QString alle;
    // From the space, 0x20, to the tilde, 0x7E: the 95 printable ASCII characters, as one
    // password.
    for (char c = ' '; c <= '~'; ++c) alle += QChar(c);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("Tipper.1", alle.toStdString(), 2, fehler))
        << fehler;
    QString getipptName, getipptPasswort;
    // Key 3 opens the log-in dialog. The name is typed without setting the focus first, so the
    // name field has to have it when the dialog opens; for the password the step moves it.
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    aufDerTastaturTippen(d, "Tipper.1");
                                    d.findChild<QLineEdit*>("Passwort")->setFocus();
                                    aufDerTastaturTippen(d, alle);
                                    getipptName = d.name();
                                    // A view into the text the dialog holds. It is copied at once,
                                    // because the tap on "Anmelden" below ends the dialog.
                                    const std::string_view p = d.passwort();
                                    getipptPasswort = QString::fromUtf8(
                                        p.data(), static_cast<qsizetype>(p.size()));
                                    QTest::mouseClick(d.findChild<QToolButton*>("Anmelden"),
                                                      Qt::LeftButton);
                                }}));
    EXPECT_EQ(getipptName, "Tipper.1");
    EXPECT_EQ(getipptPasswort, alle);
    // The level proves more than the compared strings: the 95 characters also passed the check
    // against the stored hash.
    EXPECT_EQ(steuerung->stufe(), 2);
    EXPECT_EQ(steuerung->benutzer(), "Tipper.1");
}

// Where this process's memory holds any of `muster` (each a byte string): one line a copy,
// with its address and mapping. Every private mapping the process can read is read through
// /proc/self/mem, which answers an error rather than faulting for a page it can not read;
// `ausser` (the searched bytes themselves and the reading buffer) is left out. Mappings of
// more than 1 GiB are reserved, never filled (a sanitizer's shadow).
std::vector<std::string> imSpeicher(const std::vector<std::string_view>& muster,
                                    const void* ausser, std::size_t ausserGroesse) {
    std::vector<std::string> funde;
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    // The failure is returned as if it were a find. An empty list means "no copy", and a search
    // that could not take place must not look like one.
    if (mem < 0) return {"/proc/self/mem can not be opened"};
    constexpr std::size_t Stueck = 1 << 20;
    // Mapped directly instead of being taken from the heap. It holds whatever was read last,
    // copies of the password included, so the mapping that starts at this address is passed over
    // below.
    auto* puffer = static_cast<char*>(
        ::mmap(nullptr, Stueck, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::ifstream maps("/proc/self/maps");
    std::string zeile;
    const auto ausserAnfang = reinterpret_cast<std::uintptr_t>(ausser);
    const auto pufferAnfang = reinterpret_cast<std::uintptr_t>(puffer);
    // The length of the longest pattern sets how far neighbouring pieces have to overlap.
    std::size_t laengstes = 0;
    for (const std::string_view m : muster) laengstes = std::max(laengstes, m.size());
    while (std::getline(maps, zeile)) {
        // The fields are address range, rights, offset, device, inode and name. The name is read
        // to the end of the line because a path may hold spaces; for anonymous memory it stays
        // empty.
        std::istringstream felder(zeile);
        std::string bereich, rechte, versatz, geraet, inode, name;
        felder >> bereich >> rechte >> versatz >> geraet >> inode;
        std::getline(felder >> std::ws, name);
        // Both ends of the range are hexadecimal without a prefix, split at the "-"; the end
        // address is the first one that no longer belongs to the mapping.
        const std::uintptr_t anfang = std::stoull(bereich.substr(0, bereich.find('-')), nullptr, 16);
        const std::uintptr_t ende = std::stoull(bereich.substr(bereich.find('-') + 1), nullptr, 16);
        // The rights read like "rw-p": the first character has to be "r" to be readable, the
        // fourth "p" for private. "[vvar]" and "[vsyscall]" are pages of the kernel, not memory
        // the process fills.
        if (rechte[0] != 'r' || rechte[3] != 'p' || name == "[vvar]" || name == "[vsyscall]" ||
            ende - anfang > (std::uintptr_t(1) << 30) || anfang == pufferAnfang)
            continue;
        for (std::uintptr_t a = anfang; a < ende;) {
            const std::size_t laenge = std::min<std::uintptr_t>(Stueck, ende - a);
            // The file offset is the address itself. The call may return fewer bytes than asked
            // for when it meets an unreadable page, so everything below counts with `n` and not
            // with `laenge`.
            const ssize_t n = ::pread(mem, puffer, laenge, static_cast<off_t>(a));
            if (n <= 0) {
                a += 4096;  // a page that can not be read: the next one
                continue;
            }
            for (const std::string_view m : muster)
                for (const char* p = puffer; p + m.size() <= puffer + n; ++p) {
                    // Jumps straight to the next hit, and the `++p` of the loop then goes on one
                    // byte behind its start. A null result ends the search for this pattern in
                    // this piece.
                    p = static_cast<const char*>(
                        memmem(p, static_cast<std::size_t>(puffer + n - p), m.data(), m.size()));
                    if (p == nullptr) break;
                    const std::uintptr_t wo = a + static_cast<std::uintptr_t>(p - puffer);
                    // The needles lie in memory too and would be found without this. The loop goes
                    // on behind them, as a real copy may follow in the same piece.
                    if (wo >= ausserAnfang && wo < ausserAnfang + ausserGroesse) continue;
                    std::ostringstream fund;
                    fund << std::hex << "0x" << wo << std::dec << " (" << m.size() << " bytes) in " << rechte
                         << " " << (name.empty() ? "[anonymous]" : name);
                    funde.push_back(fund.str());
                }
            // Overlapping by one pattern's length less one byte: no copy falls between pieces.
            const std::uintptr_t weiter = static_cast<std::uintptr_t>(n) > laengstes
                                              ? static_cast<std::uintptr_t>(n) - laengstes + 1
                                              : static_cast<std::uintptr_t>(n);
            // With a full piece of 1048576 bytes and a longest pattern of 28, the next read starts
            // 1048549 bytes on and repeats the last 27. A shorter pattern lying wholly within
            // those 27 is listed twice. A piece no longer than the longest pattern is stepped over
            // whole, which also brings the loop to its end.
            a += weiter;
        }
    }
    ::munmap(puffer, Stueck);
    ::close(mem);
    return funde;
}

// After a log-in through the dialog, typed on its keys as an operator does, no copy of the
// password is left in the process: neither as typed (UTF-8) nor as Qt keeps text (UTF-16). The
// test keeps the password only masked (XOR) and builds the searched bytes in a mapping of their
// own, left out of the search and unmapped afterwards.
TEST_F(Steuerung, NachDerAnmeldungStehtDasPasswortNirgendsImSpeicher) {
    // The dialog has to be the real one: the point is what its fields, keys and events leave
    // behind, and a call of `anmelden` would go round all that.
    neuStarten("", true);
    constexpr unsigned char Maske = 0x5a;
    // "Vq8#mZ2k!pT_w9" masked: the test's own code holds no copy to find.
    const unsigned char maskiert[] = {0x0c, 0x2b, 0x62, 0x79, 0x37, 0x00, 0x68,
                                      0x31, 0x7b, 0x2a, 0x0e, 0x05, 0x2d, 0x63};
    const std::size_t laenge = sizeof maskiert;
    {
        std::string klar(laenge, '\0');
        for (std::size_t i = 0; i < laenge; ++i) klar[i] = static_cast<char>(maskiert[i] ^ Maske);
        std::string fehler;
        // The result is kept and judged after the wipe: a failing ASSERT leaves the test at once,
        // and the plain text would stay behind.
        const bool gesetzt = steuerung->benutzerdatei().setzen("schicht", klar, 3, fehler);
        // Used instead of `memset`, which a compiler may leave out when the memory is not read
        // afterwards.
        sodium_memzero(klar.data(), klar.size());
        ASSERT_TRUE(gesetzt) << fehler;
    }
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    aufDerTastaturTippen(d, "schicht");
                                    d.findChild<QLineEdit*>("Passwort")->setFocus();
                                    // One character at a time: the temporary string handed to the
                                    // keyboard helper holds a single character, so the test itself
                                    // does not put the whole password into a QString.
                                    for (std::size_t i = 0; i < laenge; ++i)
                                        aufDerTastaturTippen(
                                            d, QString(QChar(char16_t(maskiert[i] ^ Maske))));
                                    QTest::mouseClick(d.findChild<QToolButton*>("Anmelden"),
                                                      Qt::LeftButton);
                                }}));
    ASSERT_EQ(steuerung->benutzer(), "schicht") << "logged in";
    // Lets what the log-in has queued run before memory is searched.
    QApplication::processEvents();

    // One page is ample: 14 bytes of UTF-8 and 28 of UTF-16 make 42. The whole page is then named
    // as the part to leave out.
    const std::size_t seite = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* nadeln = static_cast<char*>(
        ::mmap(nullptr, seite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(nadeln, MAP_FAILED);
    char* utf8 = nadeln;
    // Directly behind the 14 bytes of the first needle.
    char* utf16 = nadeln + laenge;
    for (std::size_t i = 0; i < laenge; ++i) {
        utf8[i] = static_cast<char>(maskiert[i] ^ Maske);
        utf16[2 * i] = utf8[i];  // little-endian UTF-16 of an ASCII character
        utf16[2 * i + 1] = '\0';
    }
    const std::vector<std::string> funde =
        imSpeicher({{utf8, laenge}, {utf16, 2 * laenge}}, nadeln, seite);
    // Wiped and unmapped before the result is judged, so that the plain text does not outlive the
    // search whatever the outcome.
    sodium_memzero(nadeln, seite);
    ::munmap(nadeln, seite);
    std::string liste;
    for (const std::string& f : funde) liste += "\n  " + f;
    EXPECT_TRUE(funde.empty()) << funde.size() << " copies of the password:" << liste;
}

// On the physical keyboard the password is typed, corrected with Backspace and confirmed with
// Return as in any field, but the field only ever holds one '*' a character, and a paste adds
// nothing (its text would pass through the field's QString).
TEST_F(Steuerung, DieTastaturTipptDasPasswortDochDasFeldHaeltNurSterne) {
    neuStarten("", true);
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("tast", "Abc-12 xy", 1, fehler)) << fehler;
    QString feldText;
    ASSERT_TRUE(imAnmeldedialog([&] { fuss().druecken(3); },
                                {[&](host::Anmeldedialog& d) {
                                    auto* name = d.findChild<QLineEdit*>("Name");
                                    name->setFocus();
                                    QTest::keyClicks(name, "tast");
                                    auto* feld = d.findChild<QLineEdit*>("Passwort");
                                    feld->setFocus();
                                    // Ten characters, of which Backspace takes the last. The nine
                                    // left, "Abc-12 xy", are the password set above and the nine
                                    // stars expected below.
                                    QTest::keyClicks(feld, "Abc-12 xyZ");
                                    QTest::keyClick(feld, Qt::Key_Backspace);
                                    QApplication::clipboard()->setText("eingefuegt");
                                    // Two ways of pasting, the key combination and the middle
                                    // button. If either added text, the star count or the log-in
                                    // would show it.
                                    QTest::keyClick(feld, Qt::Key_V, Qt::ControlModifier);
                                    QTest::mouseClick(feld, Qt::MiddleButton);
                                    // Read while the dialog is open, since Return ends it.
                                    feldText = feld->text();
                                    QTest::keyClick(feld, Qt::Key_Return);
                                }}));
    EXPECT_EQ(feldText, "*********");
    // The field showed nothing but stars, yet the log-in went through: the characters typed were
    // kept apart from the field's text and followed the Backspace.
    EXPECT_EQ(steuerung->benutzer(), "tast");
    EXPECT_EQ(steuerung->stufe(), 1);
}

TEST_F(Steuerung, ImAnmeldedialogWartenStattFalschUndAbmelden) {
    neuStarten("", true);
    QString ersteMeldung, zweiteMeldung;
    // Starts as true, the wrong answer, so that the check fails if the step that reads the button
    // does not run.
    bool abmeldenFreiOhneBenutzer = true;
    auto eintragen = [](host::Anmeldedialog& d, const char* name, const char* passwort) {
        d.findChild<QLineEdit*>("Name")->setText(name);
        d.findChild<QLineEdit*>("Passwort")->setFocus();
        aufDerTastaturTippen(d, passwort);
        QTest::mouseClick(d.findChild<QToolButton*>("Anmelden"), Qt::LeftButton);
    };
    // A refused log-in shows the dialog again, so the second and third step each find the message
    // left by the attempt before: first the wrong password, then the wait. The third step cancels,
    // which ends the round.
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
    // The seconds named depend on how much of the wait is over when the second attempt comes,
    // hence either 1 or 2.
    EXPECT_TRUE(zweiteMeldung.contains("Bitte 1 s") || zweiteMeldung.contains("Bitte 2 s"))
        << zweiteMeldung.toStdString();
    EXPECT_FALSE(zweiteMeldung.contains("falsch")) << zweiteMeldung.toStdString();
    EXPECT_EQ(steuerung->stufe(), 0);

    // Longer than the 2 s that the message may name, so the right password is taken now.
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
    // Level 0 is the start level as well, so this log-in does not change the level. A button that
    // went by the level would stay locked; it has to go by whether a user is logged in.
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
    // The hook runs in the middle of `naechsteMaschine`, while the controller still needs the
    // page. Closing from here stands for a close that reaches the window during the open question.
    steuerung->fragen = [&](const QString&) {
        // The operator closes the window while the panel's question is open, three times
        // over (an impatient tap on the frame's button).
        for (int i = 0; i < 3; ++i) fenster->close();
        seiteDa = fenster->seite() != nullptr && fenster->isVisible();
        // The answer no also keeps the machine, so the page and its entry are still there when the
        // waiting close is dealt with.
        return false;
    };
    // Once answered, the close goes ahead: as the exit key, it asks about the entries, once.
    int vorDemEndeGefragt = 0;
    steuerung->eingabenFragen = [&](const QString&) {
        ++vorDemEndeGefragt;
        return Panelsteuerung::EndeMitEingaben::Bleiben;
    };
    EXPECT_FALSE(steuerung->naechsteMaschine());
    EXPECT_TRUE(seiteDa) << "the page the question is about was ended under it";
    EXPECT_EQ(wert(seite(), "Geaendert"), "True");
    // The close that was held back is taken up from the event loop, after the question has been
    // answered and the call has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vorDemEndeGefragt > 0; }, 2000));
    // Leaves time for the other two closes to ask as well; the count has to stay at 1.
    QTest::qWait(500);
    EXPECT_EQ(vorDemEndeGefragt, 1) << "one question for the closes that waited";
    EXPECT_TRUE(fenster->isVisible()) << "stay: the panel goes on";
    // With the entries given up, the same close goes through: the window disappears and the page
    // is ended.
    steuerung->eingabenFragen = [&](const QString&) {
        return Panelsteuerung::EndeMitEingaben::Verwerfen;
    };
    fenster->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fenster->isVisible(); }, 2000));
    EXPECT_EQ(fenster->seite(), nullptr);
}


// A Panel.ini of the demo's two machines at start level 0 with `zeilen` in [Panel].
std::string kioskIni(const std::string& zeilen) {
    // `zeilen` has to be empty or end in a line break, since the next section follows directly:
    // "ExitLevel=3\n" puts "[Machines]" on a line of its own.
    return "[Panel]\nMachines=2\nStartLevel=0\n" + zeilen +
           "[Machines]\nDesignation1=X7\nDesignation2=AB\n";
}

// Answers a message box of the panel's: yes (or accept) or no (or reject), by the buttons' roles.
void antworten(QDialog& d, bool ja) {
    // The buttons are chosen by role and not by their text, so the helper works in any language
    // and for boxes with buttons of their own.
    auto* box = qobject_cast<QMessageBox*>(&d);
    if (box != nullptr)
        for (QAbstractButton* knopf : box->buttons()) {
            const QMessageBox::ButtonRole rolle = box->buttonRole(knopf);
            if (ja ? rolle == QMessageBox::YesRole || rolle == QMessageBox::AcceptRole
                   : rolle == QMessageBox::NoRole || rolle == QMessageBox::RejectRole) {
                QTest::mouseClick(knopf, Qt::LeftButton);
                return;
            }
        }
    // Reached for a dialog that is not a message box and for a box without a button of the role
    // asked for. It is rejected even when `ja` is set, so that no caller is left with an open
    // dialog.
    d.reject();
}

TEST_F(Steuerung, BeendenErstAbDerStufeAusPanelIni) {
    // Covers both sides of the border: without a setting the exit takes level 5, so 4 is refused
    // and 5 allowed; with ExitLevel=3 the same holds for 2 and 3. A value out of range or not a
    // number falls back to 5 and leaves a note.
    const struct {
        const char* zeile;
        int stufe;
        int noetig;  // the level the exit takes
        const char* hinweis;
    } faelle[] = {
        {"", 0, 5, nullptr},
        {"", 4, 5, nullptr},
        {"", 5, 5, nullptr},
        {"ExitLevel=3\n", 2, 3, nullptr},
        {"ExitLevel=3\n", 3, 3, nullptr},
        {"ExitLevel=0\n", 0, 0, nullptr},
        {"ExitLevel=9\n", 4, 5, "ExitLevel='9' is not a whole number from 0 to 5"},
        {"ExitLevel=9\n", 5, 5, "ExitLevel='9' is not a whole number from 0 to 5"},
        {"ExitLevel=drei\n", 4, 5, "ExitLevel='drei' is not a whole number from 0 to 5"},
    };
    enum Weg { Tippen, F11, Schliessen };
    const char* const wegName[] = {"tap on key 11", "F11", "the window system's close"};
    // Counts only the cases that may exit. An exit ends the page, so each of them can try one way:
    // the four cases take tap, F11, close and tap again.
    int fall = 0;
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.zeile) + " level " + std::to_string(f.stufe));
        neuStarten(kioskIni(f.zeile));
        std::string fehler;
        const std::string name = "stufe" + std::to_string(f.stufe);
        // Level 0 is where the panel starts, so that case needs no user.
        if (f.stufe > 0) {
            ASSERT_TRUE(steuerung->benutzerdatei().setzen(name, "geheim" + std::to_string(f.stufe),
                                                          f.stufe, fehler))
                << fehler;
            ASSERT_TRUE(steuerung->anmelden(name, "geheim" + std::to_string(f.stufe)));
        }
        // Settles the level before the ways out are tried, so that a failed log-in is not taken
        // for a refused exit.
        ASSERT_EQ(steuerung->stufe(), f.stufe);
        if (f.hinweis != nullptr) {
            EXPECT_TRUE(notiert(f.hinweis));
            EXPECT_TRUE(notiert("the default is used"));
        }
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        int beendet = 0;
        QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
        auto druecken = [&](Weg weg) {
            if (weg == Tippen)
                QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton);
            else if (weg == F11)
                QTest::keyClick(fenster.get(), Qt::Key_F11);
            else
                fenster->close();
            QTest::qWait(50);  // the panel's key handler runs queued
        };
        const int noetig = f.noetig;
        if (f.stufe < noetig) {
            const std::string meldung = "Das Panel kann ab Stufe " + std::to_string(noetig) +
                                        " beendet werden; die Stufe ist jetzt " +
                                        std::to_string(f.stufe) + ".";
            for (Weg weg : {Tippen, F11, Schliessen}) {
                SCOPED_TRACE(wegName[weg]);
                // The protocol grows over the three ways, so each way is measured against the
                // counts taken just before it.
                const int vorher = notiertAnzahl("exit refused");
                const std::size_t meldungenVorher = dienste->protokoll().meldungen().size();
                druecken(weg);
                EXPECT_EQ(notiertAnzahl("exit refused: level " + std::to_string(f.stufe) +
                                        " is below ExitLevel=" + std::to_string(noetig)),
                          vorher + 1);
                ASSERT_EQ(dienste->protokoll().meldungen().size(), meldungenVorher + 1)
                    << "the operator is told why";
                EXPECT_EQ(dienste->protokoll().meldungen().back(), meldung);
                EXPECT_EQ(beendet, 0);
                EXPECT_TRUE(fenster->isVisible());
                ASSERT_NE(fenster->seite(), nullptr) << "the page goes on";
            }
            // The direct call has no key or window event behind it; the level has to be checked in
            // the controller itself for this to be refused.
            EXPECT_FALSE(steuerung->beenden()) << "nor through the host";
            EXPECT_EQ(beendet, 0);
            EXPECT_FALSE(notiert("Panel beenden?")) << "no question below the level";
        } else {
            const Weg weg = static_cast<Weg>(fall++ % 3);
            SCOPED_TRACE(wegName[weg]);
            druecken(weg);
            EXPECT_TRUE(notiert("question: Panel beenden? - yes")) << "asked before it ends";
            EXPECT_EQ(fenster->seite(), nullptr) << "the page was ended";
            // After the window system's close the sign is the window being gone; for tap and F11
            // it is the one `beendet` signal.
            if (weg == Schliessen)
                EXPECT_FALSE(fenster->isVisible());
            else
                EXPECT_EQ(beendet, 1);
        }
    }
}

TEST_F(Steuerung, EinMinimiertesPanelKommtSofortZurueck) {
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    fenster->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fenster->isMinimized() && fenster->isVisible(); },
                                2000))
        << "a kiosk has no task bar to bring it back";
    ASSERT_NE(fenster->seite(), nullptr);
}

TEST_F(Steuerung, DieFrageVorDemEndeIstZuSehenUndEntscheidet) {
    // Interactive, so that a real message box appears. Without an operator the question would be
    // answered by itself and nobody could see it.
    neuStarten(kioskIni(""), true);
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    int beendet = 0;
    QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
    QString frage;
    ASSERT_TRUE(imDialog([&] { QTest::keyClick(fenster.get(), Qt::Key_F11); },
                         {[&](QDialog& d) {
                             // The text is taken before the box is answered, since answering ends
                             // it.
                             if (auto* box = qobject_cast<QMessageBox*>(&d)) frage = box->text();
                             antworten(d, false);
                         }}));
    EXPECT_EQ(frage.toStdString(), "Panel beenden?") << "the language text of the question";
    EXPECT_EQ(beendet, 0) << "no: the panel goes on";
    ASSERT_NE(fenster->seite(), nullptr);
    // A stray key on a touch panel's keyboard is no answer: Return, Enter and Space take the
    // safe one, as Escape does.
    for (const Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(taste);
        ASSERT_TRUE(imDialog(
            [&] { QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton); },
            {[&](QDialog& d) {
                // Where the key lands: the box's focused key, as a keyboard's would.
                QTest::keyClick(d.focusWidget() != nullptr ? d.focusWidget() : &d, taste);
                // A key the box took no answer from: it is answered no, not left open.
                QTimer::singleShot(2000, &d, [&d] { d.reject(); });
            }}));
        EXPECT_EQ(beendet, 0);
        ASSERT_NE(fenster->seite(), nullptr);
    }
    // The same tap with the yes button ends the panel: it was the answers above, and not the tap,
    // that kept it running.
    ASSERT_TRUE(imDialog(
        [&] { QTest::mouseClick(fuss().findChild<QToolButton*>("Taste11"), Qt::LeftButton); },
        {[&](QDialog& d) { antworten(d, true); }}));
    EXPECT_EQ(beendet, 1);
    EXPECT_EQ(fenster->seite(), nullptr);
}

TEST_F(Steuerung, OffeneEingabenVorDemEndeSchreibenVerwerfenOderBleiben) {
    enum Antwort { Bleiben, Verwerfen, Schreiben, SchreibenMisslingt };
    // The line file as it was before any case. The case that writes changes it, and it is put back
    // at the start of each round.
    const std::string linieAnfang = panel.lesen("Parameter/Line.ini");
    for (const Antwort antwort : {Bleiben, Verwerfen, Schreiben, SchreibenMisslingt}) {
        SCOPED_TRACE(antwort);
        // Each case on the machine's values of the start: its entry is a change.
        panel.schreiben("Parameter/Line.ini", linieAnfang);
        neuStarten(kioskIni(""), true);
        ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
        // Read after the restart and the log-in, so that the comparisons below see only what the
        // answer did.
        const std::string linieVorher = panel.lesen("Parameter/Line.ini");
        eingeben();
        ASSERT_EQ(wert(seite(), "Geaendert"), "True");
        // The new line file can not be written (the disk takes no more, for root too).
        std::optional<Schreibgrenze> voll;
        // Set after the entry and lifted right after the dialog, so that the limit covers the
        // write and not the test's own work before and after it.
        if (antwort == SchreibenMisslingt) voll.emplace(16);
        QString frage;
        std::vector<std::string> knoepfe;
        // Indexed by `Antwort`. The failing case presses the same button as the writing one and
        // differs only in the limit.
        const char* const name[] = {"Bleiben", "Verwerfen", "Schreiben", "Schreiben"};
        // The window system's close (Alt+F4): the only way to the exit while entries are
        // pending, key 11 being their ESC then.
        ASSERT_TRUE(imDialog([&] { fenster->close(); },
                             {[&](QDialog& d) {
                                 auto* box = qobject_cast<QMessageBox*>(&d);
                                 if (box == nullptr) return d.reject();
                                 frage = box->text();
                                 for (QAbstractButton* k : box->buttons())
                                     knoepfe.push_back(k->objectName().toStdString() + ":" +
                                                       k->text().toStdString());
                                 if (auto* k = box->findChild<QPushButton*>(name[antwort]))
                                     QTest::mouseClick(k, Qt::LeftButton);
                                 else
                                     box->reject();
                             }}));
        voll.reset();
        // The order of buttons in a box depends on the platform's style, so they are sorted before
        // they are compared. With the object name in front, the expected list is in alphabetical
        // order.
        std::sort(knoepfe.begin(), knoepfe.end());
        EXPECT_EQ(knoepfe, (std::vector<std::string>{"Bleiben:Bleiben",
                                                     "Schreiben:Schreiben und beenden",
                                                     "Verwerfen:Verwerfen und beenden"}));
        EXPECT_TRUE(frage.startsWith("Es gibt offene Eingaben.")) << frage.toStdString();
        // A write that fails has to end like "stay": window, page and entries remain, because
        // ending would lose what could not be saved.
        const bool bleibt = antwort == Bleiben || antwort == SchreibenMisslingt;
        EXPECT_EQ(fenster->isVisible(), bleibt);
        if (bleibt) {
            ASSERT_NE(fenster->seite(), nullptr);
            EXPECT_EQ(wert(seite(), "Geaendert"), "True") << "the entries are still there";
            EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieVorher);
        } else {
            EXPECT_EQ(fenster->seite(), nullptr);
            if (antwort == Schreiben)
                EXPECT_NE(panel.lesen("Parameter/Line.ini"), linieVorher) << "written as OK does";
            else
                EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieVorher) << "discarded";
        }
        if (antwort == SchreibenMisslingt) {
            EXPECT_TRUE(notiert("exit not carried out: the pending entries were not written"));
            // The unfinished new file beside the line file has to be gone as well.
            EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Line.ini")), std::vector<std::string>{});
        }
    }
}

// Every key the demo's footer enables does something when pressed: it opens a dialog or a
// message, or changes the machine or the limits mode. At level 0 and 5 on both machines. Keys
// 2 (List) and 10 (Recipes, nothing pending) are the host's views: the page hands them over,
// and they neither write nor leave entries behind.
TEST_F(Steuerung, DieFusszeileDerDemoHatKeineTasteOhneWirkung) {
    neuStarten("", true);
    int dialoge = 0;
    // The object names of the dialogs that came up, in turn.
    std::vector<std::string> geoeffnet;
    // Answers whatever dialog comes up with no. Pressing a key may block until its dialog closes,
    // so this has to run from a timer; counting here also shows that the dialog was really
    // visible.
    QTimer schliesser;
    QObject::connect(&schliesser, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || !d->isVisible()) return;
        ++dialoge;
        geoeffnet.push_back(d->objectName().toStdString());
        antworten(*d, false);
    });
    schliesser.start(20);
    int beendet = 0;
    QObject::connect(steuerung.get(), &Panelsteuerung::beendet, [&] { ++beendet; });
    for (const int stufe : {0, 5}) {
        for (const int maschine : {1, 2}) {
            SCOPED_TRACE("level " + std::to_string(stufe) + ", machine " + std::to_string(maschine));
            // Level 0 comes first and needs no log-in; from the first machine at level 5 on, the
            // log-in stays.
            if (stufe == 5 && steuerung->stufe() != 5)
                ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
            steuerung->maschineWaehlen(maschine);
            ASSERT_EQ(steuerung->maschine(), maschine);
            std::vector<int> frei;
            for (uint8_t taste = 1; taste <= 11; ++taste) {
                if (!fuss().tasteFreigabe(taste)) continue;
                frei.push_back(taste);
                // Dialogs, messages, limits mode and line file are noted before the press, so the
                // effect of this one key can be told from that of the keys before it.
                const int dialogeVorher = dialoge;
                const std::size_t meldungen = dienste->protokoll().meldungen().size();
                const std::string grenzModus = wert(seite(), "GrenzModus");
                const std::string linie = panel.lesen("Parameter/Line.ini");
                fuss().druecken(taste);
                QTest::qWait(300);
                const bool grenzen = wert(seite(), "GrenzModus") != grenzModus;
                const bool wirkt = dialoge > dialogeVorher || grenzen ||
                                   steuerung->maschine() != maschine ||
                                   dienste->protokoll().meldungen().size() > meldungen;
                EXPECT_TRUE(wirkt) << "key " << int(taste) << " is enabled and does nothing";
                // Key 2 shows the machine's change log, key 10 with nothing pending its
                // recipes; neither writes or leaves anything pending.
                if (taste == 2 || taste == 10) {
                    const std::string dialog = taste == 2 ? "Aenderungsansicht" : "Rezepte";
                    EXPECT_EQ(dialoge, dialogeVorher + 1) << "key " << int(taste);
                    EXPECT_EQ(geoeffnet.empty() ? "" : geoeffnet.back(), dialog)
                        << "key " << int(taste);
                    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linie) << "key " << int(taste);
                    EXPECT_EQ(wert(seite(), "Geaendert"), "False") << "key " << int(taste);
                }
                // A second press of key 4 leaves the limits mode again, so the next key is tried
                // in the normal state.
                if (grenzen) fuss().druecken(4);
                // Key 9 goes to the other machine; this brings back the one the round is about.
                steuerung->maschineWaehlen(maschine);
            }
            // Key 11 was pressed in every round. At level 0 it is refused with a message, at level
            // 5 it asks and the timer answers no.
            EXPECT_EQ(beendet, 0);
            // Key 4 is free at level 5 and not at level 0; the other keys are the same for both
            // levels and both machines. The fixed lists also keep the loop from passing because no
            // key was enabled.
            EXPECT_EQ(frei, stufe == 5 ? (std::vector<int>{2, 3, 4, 9, 10, 11})
                                       : (std::vector<int>{2, 3, 9, 10, 11}));
        }
    }
}

// A link beside the line file, at the name it was once written through ("Line.ini.tmp"), leads
// nowhere: OK through the footer writes the line file itself, and the file the link points to
// outside the panel folder stays as it was, or is never made.
TEST_F(Steuerung, OkFolgtKeinemLinkNebenDerLiniendatei) {
    namespace fs = std::filesystem;
    Testpanel draussen;
    draussen.schreiben("fremd.txt", "fremd\n");
    const std::string linieAnfang = panel.lesen("Parameter/Line.ini");
    const std::string link = panel.pfad("Parameter/Line.ini.tmp");
    // One target exists and must keep its content; the other does not, and writing through the
    // link would create it.
    for (const std::string& ziel : {draussen.pfad("fremd.txt"), draussen.pfad("neu.txt")}) {
        SCOPED_TRACE(ziel);
        panel.schreiben("Parameter/Line.ini", linieAnfang);
        // The restart comes before the link is made, since a start removes what lies at this name,
        // as the end of the round shows.
        neuStarten("");
        fs::create_symlink(ziel, link);
        ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
        eingeben();
        // With an entry pending, key 10 is OK and writes.
        QTest::mouseClick(fuss().findChild<QToolButton*>("Taste10"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wert(seite(), "Geaendert") == "False"; }, 5000))
            << "OK wrote the entry";
        EXPECT_NE(panel.lesen("Parameter/Line.ini"), linieAnfang);
        // `symlink_status` looks at the name itself. `is_regular_file` on the path alone would
        // follow a link and hide that the line file had become one.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(panel.pfad("Parameter/Line.ini"))));
        EXPECT_TRUE(fs::is_symlink(link) && fs::read_symlink(link) == ziel) << "left as it was";
        EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
        EXPECT_FALSE(fs::exists(draussen.pfad("neu.txt")));
        EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Line.ini")),
                  std::vector<std::string>{"Line.ini.tmp"})
            << "nothing else left beside it";
        // The next start removes the link as a name; what it points to stays.
        neuStarten("");
        // Asked through `symlink_status`, because `exists` on the path follows the link and would
        // report false for the dangling one even while it is still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
    }
}

// An OK whose line file can not be written (the disk takes no more) is not taken as written:
// the entry stays pending, the report names the file, the old file stays and nothing beside it.
TEST_F(Steuerung, EinOkDasDieLiniendateiNichtSchreibenKannGiltNichtAlsGeschrieben) {
    neuStarten("");
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    const std::string vorher = panel.lesen("Parameter/Line.ini");
    eingeben();
    {
        // Only the line's folder refuses: the change log beside the preset database takes
        // the write, so that it is the line file that fails.
        NurLesbar nurLesbar(panel.pfad("Parameter"));
        ASSERT_EQ(nurLesbar.fehler(), "");
        QTest::mouseClick(fuss().findChild<QToolButton*>("Taste10"), Qt::LeftButton);
        // The folder stays read-only until the write has been refused, however late it comes.
        QTest::qWaitFor(
            [&] {
                for (const auto& b : dienste->protokoll().fehlerberichte())
                    if (b.beschreibung.find("can not be written") != std::string::npos) return true;
                return false;
            },
            5000);
    }
    // The page must not take the press of OK for a success: the operator can try again or discard.
    EXPECT_EQ(wert(seite(), "Geaendert"), "True") << "the entry is still pending";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), vorher);
    EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Line.ini")), std::vector<std::string>{});
    std::string berichte;
    // The refusal may be told as an error report or as a message, so both are joined and searched
    // for the file's full path.
    for (const auto& b : dienste->protokoll().fehlerberichte()) berichte += b.beschreibung + "\n";
    for (const std::string& m : dienste->protokoll().meldungen()) berichte += m + "\n";
    EXPECT_NE(berichte.find("'" + panel.pfad("Parameter/Line.ini") + "' can not be written"),
              std::string::npos)
        << berichte;
    // The log holds the write as refused, and nothing that claims it was written.
    std::string fehler;
    const auto eintraege = dienste->aenderungen().eintraege("X7", 100, fehler);
    ASSERT_EQ(fehler, "");
    ASSERT_FALSE(eintraege.empty()) << "the refused write is logged";
    // An entry without a confirmed value but with a reason is how the log shows a change that was
    // not taken.
    for (const auto& e : eintraege) {
        EXPECT_EQ(e.bestaetigt, "") << e.element;
        EXPECT_NE(e.grund, "") << e.element;
    }
    EXPECT_EQ(logVerify(panel.ordner()), "");
}

// A link in place of the users file (to a file outside the panel folder, or to nothing) is not
// written through: `--set-password` and the panel refuse, name the link and leave it, and the
// file it points to stays as it was, or is never made.
TEST_F(Steuerung, EineBenutzerdateiDieEinLinkIstWirdNichtBeschrieben) {
    namespace fs = std::filesystem;
    Testpanel draussen;
    const std::string fremd = "# someone else's\nroot=5:x\n";
    draussen.schreiben("fremd.ini", fremd);
    const std::string datei = panel.pfad("Parameter/Users.ini");
    // As with the line file, one link leads to an existing file and one to nothing.
    for (const std::string& ziel : {draussen.pfad("fremd.ini"), draussen.pfad("neu.ini")}) {
        SCOPED_TRACE(ziel);
        // Removes the name itself: the users file in the first round, the link of the first round
        // in the second. The file behind the link is not touched by this.
        fs::remove(datei);
        fs::create_symlink(ziel, datei);
        // Both writers are tried on the same link: a process of its own here, the running panel's
        // object below.
        const std::string ergebnis = passwortSetzen("anna", "2", "geheim2");
        EXPECT_NE(ergebnis.find("'" + datei + "' is a symbolic link"), std::string::npos)
            << ergebnis;
        std::string fehler;
        EXPECT_FALSE(steuerung->benutzerdatei().setzen("anna", "geheim2", 2, fehler));
        EXPECT_NE(fehler.find("is a symbolic link"), std::string::npos) << fehler;
        EXPECT_TRUE(fs::is_symlink(datei) && fs::read_symlink(datei) == ziel) << "left as it was";
        EXPECT_EQ(draussen.lesen("fremd.ini"), fremd);
        EXPECT_FALSE(fs::exists(draussen.pfad("neu.ini")));
        EXPECT_EQ(neueDateienVon(datei), std::vector<std::string>{});
    }
}

// A FIFO in place of the users file neither stops the panel's log-in nor a `--set-password`
// (both would wait for a writer that never comes) and is not replaced.
TEST_F(Steuerung, EineFifoStattDerBenutzerdateiHaeltNichtsAuf) {
    const std::string datei = panel.pfad("Parameter/Users.ini");
    std::filesystem::remove(datei);
    ASSERT_EQ(::mkfifo(datei.c_str(), 0644), 0);
    // Runs on a second thread, so that a call stuck on the FIFO can be noticed and reported
    // instead of hanging the whole test program.
    auto ergebnis = std::async(std::launch::async, [&] {
        std::string fehler;
        const bool gesetzt = steuerung->benutzerdatei().setzen("anna", "geheim2", 2, fehler);
        const bool angemeldet = steuerung->benutzerdatei().anmelden("anna", "geheim2").ok;
        return std::make_tuple(gesetzt, angemeldet, fehler);
    });
    if (ergebnis.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening the FIFO for writing wakes a reader stuck in its `open`, and closing it gives
        // that reader the end of the file. Two rounds, for `setzen` and for `anmelden`. With
        // O_NONBLOCK the open fails at once when nobody is reading, so this can not get stuck
        // itself.
        for (int i = 0; i < 2; ++i) ::close(::open(datei.c_str(), O_WRONLY | O_NONBLOCK));
        // The thread uses the fixture and locals of this test, so it has to be over before FAIL
        // leaves the function.
        ergebnis.wait();
        FAIL() << "a FIFO in place of the users file made the panel wait";
    }
    const auto [gesetzt, angemeldet, fehler] = ergebnis.get();
    EXPECT_FALSE(gesetzt);
    EXPECT_FALSE(angemeldet);
    EXPECT_NE(fehler.find("can not be read; nothing was changed"), std::string::npos) << fehler;
    struct stat st {};
    // `lstat` describes the name itself, without following a link that might have taken its place,
    // and does not open the FIFO.
    ASSERT_EQ(::lstat(datei.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
}

// The users file keeps the mode it has (an engineer may have closed it to others); a new one
// is 0644, as it was made before.
TEST_F(Steuerung, DieBenutzerdateiBehaeltIhrenModus) {
    const std::string datei = panel.pfad("Parameter/Users.ini");
    // The value 0 is not a mode here: it stands for a missing file, which is then expected to be
    // made as 0644.
    for (const unsigned modus : {0600u, 0640u, 0644u, 0u}) {
        SCOPED_TRACE(modus);
        if (modus == 0)
            std::filesystem::remove(datei);
        else
            ::chmod(datei.c_str(), modus);
        ASSERT_EQ(passwortSetzen("anna", "2", "geheim2"), "");
        struct stat st {};
        ASSERT_EQ(::lstat(datei.c_str(), &st), 0);
        // The mask keeps the permission bits together with the set-id and sticky bits and drops
        // the file type, which `st_mode` also holds.
        EXPECT_EQ(st.st_mode & 07777, modus == 0 ? 0644u : modus);
        EXPECT_NE(panel.lesen("Parameter/Users.ini").find("anna=2:"), std::string::npos);
    }
}

// What killed replaces left beside the line file and the users file goes with the panel's next
// start and the next `--set-password`: files and links of their names, removed as names; what a
// link points to stays, and so do the files themselves.
TEST_F(Steuerung, WasAbgebrocheneErsetzungenHinterliessenWirdAufgeraeumt) {
    namespace fs = std::filesystem;
    Testpanel draussen;
    draussen.schreiben("fremd.txt", "fremd\n");
    for (const char* datei : {"Line.ini", "Users.ini"}) {
        const std::string p = std::string("Parameter/") + datei;
        // The name form of an unfinished replace: the file's own name, ".neu-" and 16 hexadecimal
        // digits. One leftover is a file, the other a link, for each of the two files.
        panel.schreiben(p + ".neu-0123456789abcdef", "half a file");
        fs::create_symlink(draussen.pfad("fremd.txt"), panel.pfad(p + ".neu-fedcba9876543210"));
        // Makes sure that the helper sees both leftovers; otherwise the empty lists below would
        // prove nothing.
        ASSERT_EQ(neueDateienVon(panel.pfad(p)).size(), 2u) << datei;
    }
    const std::string linie = panel.lesen("Parameter/Line.ini");
    // The start clears up beside the line file; the leftovers of the users file are looked at only
    // after the next `--set-password`.
    neuStarten("");
    EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Line.ini")), std::vector<std::string>{});
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linie);
    ASSERT_EQ(passwortSetzen("anna", "2", "geheim2"), "");
    EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Users.ini")), std::vector<std::string>{});
    EXPECT_NE(panel.lesen("Parameter/Users.ini").find("meister=5:"), std::string::npos);
    EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
}

}  // namespace
}  // namespace zyklora::test
