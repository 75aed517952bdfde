#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/host/Aenderungsansicht.h"
#include "app/host/PanelDienste.h"
#include "app/host/Rezeptdialog.h"
#include "platform/Plattform.h"
#include "platform/qt/Pruefliste.h"
#include "platform/qt/QtFusszeile.h"
#include "tests/absturz/Wechselbediener.h"
#include "tests/fixtures/Aussenschreiben.h"
#include "tests/fixtures/Baumzeilen.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/Logpruefung.h"
#include "tests/fixtures/NurLesbar.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using Art = Wechselbediener::Art;
using plattform::Aenderung;

// The variables of X7 the operator's set A changes (rows 1 and 2 are times, row 21 a counter).
const std::string Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";

std::string zustand(plattform::Seite& seite, const std::string& name) {
    for (const auto& [n, w] : seite.zustand())
        if (n == name) return w.alsString();
    return "?";
}

// One log entry as the test compares it: what was written where, with what outcome, by whom.
std::string text(const Aenderung& a) {
    return std::string(a.art == Aenderung::Art::Schreiben ? "write" : "limits") + " " +
           a.maschine + " | " + a.zeile + " | " + a.element + " | " + a.alt + " -> " + a.neu +
           " " + a.einheit + " | confirmed " + a.bestaetigt + " | refused " + a.grund + " | " +
           a.benutzer + " " + std::to_string(a.stufe) + " " + a.panel;
}

// The panel on a copy of the demo folder with an operator in front of it, logged in as
// "meister" at level 5, its change log the real one in the folder. Message boxes the panel
// shows are read and confirmed; the review list is read and answered as `pruefen` says.
class AenderungenEnde : public ::testing::Test, protected Panelaufbau {
  protected:
    void SetUp() override {
        Wechselbediener::ordnerAnlegen(ZYKLORA_DEMO_DIR, panel.ordner());
        linieAnfang = panel.lesen("Parameter/Line.ini");
        fahrer.setInterval(20);
        QObject::connect(&fahrer, &QTimer::timeout, [this] { fahren(); });
        fahrer.start();
    }
    void TearDown() override {
        fahrer.stop();
        abbauen();
    }

    // Builds the panel; `zusatz` goes first into [Panel] of Panel.ini.
    void starten(const std::string& zusatz = "") {
        std::string ini = panel.lesen("Parameter/Panel.ini");
        ini.insert(ini.find("[Panel]\n") + 8, "PanelName=Pult 3\n" + zusatz);
        panel.schreiben("Parameter/Panel.ini", ini);
        ASSERT_EQ(aufbauen(panel.ordner(), true), "");
        std::string fehler;
        ASSERT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
        ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }

    // What a modal dialog of the panel's gets from the operator: message boxes are read and
    // confirmed, the review list read and answered; other dialogs are the test's own.
    void fahren() {
        QWidget* oben = QApplication::activeModalWidget();
        if (oben == nullptr || !oben->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(oben)) {
            meldungen.push_back(box->text().toStdString());
            for (QAbstractButton* b : box->buttons()) {
                const auto rolle = box->buttonRole(b);
                if (rolle == QMessageBox::AcceptRole || rolle == QMessageBox::YesRole) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            }
            box->accept();
        } else if (auto* liste = qobject_cast<plattform::Pruefliste*>(oben)) {
            geprueft.push_back(baumzeilen(*liste->findChild<QTreeWidget*>("Zeilen")));
            QTest::mouseClick(liste->findChild<QPushButton*>(pruefen ? "Schreiben" : "Zurueck"),
                              Qt::LeftButton);
        }
    }

    plattform::QtFusszeile& fuss() {
        return *fenster->container()->findChild<plattform::QtFusszeile*>();
    }
    void taste(int nummer) {
        QTest::mouseClick(fuss().findChild<QToolButton*>(QString("Taste%1").arg(nummer)),
                          Qt::LeftButton);
    }
    std::string geaendert() { return zustand(*fenster->seite(), "Geaendert"); }
    // The log's entries of X7, newest first, as the service hands them out.
    std::vector<Aenderung> eintraege() {
        std::string fehler;
        std::vector<Aenderung> e = dienste->aenderungen().eintraege("X7", 1000, fehler);
        EXPECT_EQ(fehler, "");
        return e;
    }
    std::vector<std::string> texte(const std::vector<Aenderung>& e) {
        std::vector<std::string> t;
        for (const Aenderung& a : e) t.push_back(text(a));
        return t;
    }
    // What the change log view (key 2) says once its "Undo last write" key is tapped, and
    // whether it stayed open (a view left open is closed); nothing when no view showed.
    struct Zuruecknahme {
        QString meldung;
        bool offen = false;
    };
    std::optional<Zuruecknahme> zuruecknehmen() {
        Zuruecknahme z;
        const bool gesehen = imDialog<host::Aenderungsansicht>(
            [&] { taste(2); },
            [&](host::Aenderungsansicht& ansicht) {
                QTest::mouseClick(ansicht.findChild<QPushButton*>("Zuruecknehmen"),
                                  Qt::LeftButton);
                z.offen = ansicht.isVisible();
                z.meldung = ansicht.findChild<QLabel*>("Meldung")->text();
            },
            [](host::Aenderungsansicht& ansicht) {
                QTest::mouseClick(ansicht.findChild<QPushButton*>("Schliessen"), Qt::LeftButton);
            });
        return gesehen ? std::optional<Zuruecknahme>(z) : std::nullopt;
    }

    // Runs `schritt` on the recipes dialog opened by key 10 (nothing pending).
    bool imRezeptdialog(const std::function<void(host::Rezeptdialog&)>& schritt) {
        return imDialog<host::Rezeptdialog>([&] { taste(10); }, schritt,
                                            [](host::Rezeptdialog& d) {
                                                QTest::mouseClick(
                                                    d.findChild<QToolButton*>("Abbrechen"),
                                                    Qt::LeftButton);
                                            });
    }
    static void rezeptWaehlen(host::Rezeptdialog& d, const QString& name) {
        auto* liste = d.findChild<QListWidget*>("Rezeptliste");
        const auto treffer = liste->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                          liste->visualItemRect(treffer[0]).center());
    }
    void rezeptSpeichern(const QString& name) {
        ASSERT_TRUE(imRezeptdialog([&](host::Rezeptdialog& d) {
            auto* feld = d.findChild<QLineEdit*>("Rezeptname");
            feld->setFocus();
            feld->selectAll();
            QTest::keyClick(feld, Qt::Key_Backspace);
            QTest::keyClicks(feld, name);
            QTest::mouseClick(d.findChild<QToolButton*>("Speichern"), Qt::LeftButton);
            EXPECT_EQ(d.findChild<QListWidget*>("Rezeptliste")->findItems(name, Qt::MatchExactly).size(),
                      1)
                << d.findChild<QLabel*>("Meldung")->text().toStdString();
        }));
    }

    Testpanel panel;
    std::string linieAnfang;
    QTimer fahrer;
    std::vector<std::string> meldungen;
    std::vector<std::vector<std::string>> geprueft;
    bool pruefen = true;
};

// Set A's OK as the log must hold it: one operation, one entry per element, the old value on
// the machine, the new one and what the machine confirmed, in base units.
const std::vector<std::string> SatzA = {
    "write X7 | Teile pro Karton | Ch1.X7_T_zeiten<.mX7_zaehler>[0] | 12 -> 111 Stk | confirmed 111 | "
    "refused  | meister 5 Pult 3",
    "write X7 | Aufheizen | Ch1.X7_T_zeiten<.mX7_zeiten>[1] | 2500 -> 12000 ms | confirmed 12000 | "
    "refused  | meister 5 Pult 3",
    "write X7 | Vorwärmen | Ch1.X7_T_zeiten<.mX7_zeiten>[0] | 1500 -> 11000 ms | confirmed 11000 | "
    "refused  | meister 5 Pult 3",
};

TEST_F(AenderungenEnde, EinOkGibtGenauSeineEintraegeUndVerifyNenntJedenEingriff) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "");
    EXPECT_EQ(meldungen, std::vector<std::string>{});
    const std::vector<Aenderung> e = eintraege();
    EXPECT_EQ(texte(e), SatzA);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].vorgang, e[2].vorgang) << "one OK, one operation";
    EXPECT_NE(panel.lesen("Parameter/Line.ini"), linieAnfang);
    const Logpruefung ganz = logPruefungVon(panel.ordner());
    EXPECT_EQ(ganz.code, 0) << ganz.ausgabe;
    EXPECT_EQ(ganz.ausgabe, "whole: 3 entries in 1 file\n");
    abbauen();
    // Someone with write access to the file, but not the key, edits one field or takes a row
    // out: verify names that entry.
    const std::string log = panel.pfad("Zyklora/Changes.db");
    const std::string heil = log + ".heil";
    fs::copy_file(log, heil);
    const struct {
        const char* sql;
        const char* genannt;
    } eingriffe[] = {
        {"UPDATE Eintraege SET Neu = '99000', Bestaetigt = '99000' WHERE Nr = 2", "entry 2"},
        {"UPDATE Eintraege SET Benutzer = 'anna' WHERE Nr = 3", "entry 3"},
        {"DELETE FROM Eintraege WHERE Nr = 2", "entry 2"},
    };
    for (const auto& f : eingriffe) {
        SCOPED_TRACE(f.sql);
        fs::copy_file(heil, log, fs::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(sqlEingreifen(log, f.sql));
        const Logpruefung p = logPruefungVon(panel.ordner());
        EXPECT_EQ(p.code, 1) << p.ausgabe;
        EXPECT_EQ(p.ausgabe.rfind(std::string("broken at ") + f.genannt + ":", 0), 0u) << p.ausgabe;
    }
}

TEST_F(AenderungenEnde, EineGrenzaenderungUeberTasteVierGibtIhreEintraege) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Grenzen, 0), "");
    EXPECT_EQ(meldungen, std::vector<std::string>{});
    const std::vector<Aenderung> e = eintraege();
    EXPECT_EQ(texte(e),
              (std::vector<std::string>{
                  "limits X7 | #1 Vorwärmen | Pass | 0 -> 2  | confirmed 2 | refused  | meister 5 Pult 3",
                  "limits X7 | #1 Vorwärmen | Max | 120 -> 100  | confirmed 100 | refused  | "
                  "meister 5 Pult 3",
                  "limits X7 | #1 Vorwärmen | Min | 0.1 -> 0.5  | confirmed 0.5 | refused  | "
                  "meister 5 Pult 3"}));
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang) << "limits reach no machine";
    EXPECT_EQ(logVerify(panel.ordner()), "");
}

// A change log the panel can not write (a read-only file, for root as well) stops the OK: the
// operator is told in his language, the panel's log gets the file and SQLite's reason, the
// entries stay pending and the machine keeps its values.
TEST_F(AenderungenEnde, EinUnbeschreibbaresLogHaeltDasOkAufUndSagtEs) {
    ASSERT_NO_FATAL_FAILURE(starten());
    const std::string log = panel.pfad("Zyklora/Changes.db");
    ASSERT_TRUE(fs::exists(log)) << "made at the start";
    {
        NurLesbar nurLesbar(log);
        ASSERT_EQ(nurLesbar.fehler(), "");
        EXPECT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "OK left the entries pending");
    }
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0],
              "Das Änderungsprotokoll kann die Änderung nicht aufnehmen, daher wird sie nicht "
              "vorgenommen. Das Protokoll des Panels nennt den Grund.\nDie Werte wurden nicht "
              "geschrieben. Sie bleiben offen: OK versucht es erneut, ESC liest die Werte der "
              "Maschine zurück.");
    EXPECT_NE(panel.lesen(host::PanelDienste::LogDatei)
                  .find("note: The change is not made: the change log '" + log +
                        "' can not be written ("),
              std::string::npos)
        << panel.lesen(host::PanelDienste::LogDatei);
    EXPECT_EQ(geaendert(), "True") << "still pending";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang);
    EXPECT_EQ(eintraege().size(), 0u);
    EXPECT_EQ(logVerify(panel.ordner()), "");
    // The file writable again: the same OK is written and logged.
    taste(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return geaendert() == "False"; }, 5000));
    EXPECT_EQ(texte(eintraege()), SatzA);
}

// With ReviewBeforeWrite the list shown is what is then written and logged, line by line;
// Back writes nothing.
TEST_F(AenderungenEnde, DiePruefListeIstGenauWasGeschriebenUndProtokolliertWird) {
    ASSERT_NO_FATAL_FAILURE(starten("ReviewBeforeWrite=true\n"));
    pruefen = false;
    EXPECT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "OK left the entries pending");
    ASSERT_EQ(geprueft.size(), 1u) << "the list was shown";
    EXPECT_EQ(geaendert(), "True");
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang) << "Back writes nothing";
    EXPECT_EQ(eintraege().size(), 0u) << "and logs nothing";
    pruefen = true;
    taste(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return geaendert() == "False"; }, 5000));
    ASSERT_EQ(geprueft.size(), 2u);
    EXPECT_EQ(geprueft[0], geprueft[1]) << "the same entries, the same list";
    EXPECT_EQ(geprueft[1], (std::vector<std::string>{"Vorwärmen | 1.5 | 11 | s",
                                                     "Aufheizen | 2.5 | 12 | s",
                                                     "Teile pro Karton | 12 | 111 | Stk"}));
    // The log holds exactly those rows, old and new, in the list's order.
    const std::vector<Aenderung> e = eintraege();
    EXPECT_EQ(texte(e), SatzA);
    ASSERT_EQ(e.size(), geprueft[1].size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const Aenderung& a = e[e.size() - 1 - i];  // the log newest first
        const QStringList zeile = QString::fromStdString(geprueft[1][i]).split(" | ");
        ASSERT_EQ(zeile.size(), 4);
        EXPECT_EQ(zeile[0].toStdString(), a.zeile);
        const double faktor = zeile[3] == "s" ? 1000 : 1;  // the log holds milliseconds
        EXPECT_EQ(zeile[1].toDouble() * faktor, std::stod(a.alt)) << a.zeile;
        EXPECT_EQ(zeile[2].toDouble() * faktor, std::stod(a.bestaetigt)) << a.zeile;
    }
    EXPECT_EQ(meldungen, std::vector<std::string>{});
}

TEST_F(AenderungenEnde, ZuruecknehmenNachDemSchreibenEinesAnderenWirdAbgelehnt) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "");
    // Another panel writes row 2 meanwhile.
    ASSERT_EQ(vonAussenSchreiben(Zeiten, 1, 7000), 0);
    const std::string linie = panel.lesen("Parameter/Line.ini");
    const std::optional<Zuruecknahme> z = zuruecknehmen();
    ASSERT_TRUE(z);
    EXPECT_TRUE(z->offen) << "refused: the view stays";
    const QString& meldung = z->meldung;
    EXPECT_TRUE(meldung.endsWith(":\nAufheizen: 12 geschrieben, 7 jetzt an der Maschine"))
        << meldung.toStdString();
    EXPECT_FALSE(meldung.contains("Vorwärmen")) << "row 1 still holds what was written";
    EXPECT_EQ(geaendert(), "False") << "nothing pending";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linie);
    EXPECT_EQ(eintraege().size(), 3u);
}

// A log whose chain is broken can not say what the last write changed: undo says that, not that
// there was no write, and the panel's log names where the chain broke.
TEST_F(AenderungenEnde, ZuruecknehmenAusEinemGebrochenenLogSagtDass) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "");
    sqlEingreifen(panel.pfad("Zyklora/Changes.db"), "UPDATE Eintraege SET Alt = '1' WHERE Nr = 2");
    const std::string linie = panel.lesen("Parameter/Line.ini");
    const std::optional<Zuruecknahme> z = zuruecknehmen();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->meldung.toStdString(),
              "Das Änderungsprotokoll sagt nicht, was das letzte Schreiben geändert hat: Nichts "
              "wird zurückgenommen.\nDas Protokoll des Panels nennt den Grund.");
    EXPECT_NE(panel.lesen(host::PanelDienste::LogDatei)
                  .find("note: The change log's chain is broken at entry 2"),
              std::string::npos);
    EXPECT_EQ(geaendert(), "False") << "nothing offered";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linie);
}

TEST_F(AenderungenEnde, ZuruecknehmenBietetDieAltenWerteAnUndSchreibtSieAlsNeuenVorgang) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "");
    const std::optional<Zuruecknahme> z = zuruecknehmen();
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->offen) << z->meldung.toStdString();
    EXPECT_EQ(geaendert(), "True") << "offered as pending entries";
    EXPECT_NE(panel.lesen("Parameter/Line.ini"), linieAnfang) << "nothing written yet";
    taste(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return geaendert() == "False"; }, 5000));
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang) << "the values before set A";
    const std::vector<Aenderung> e = eintraege();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(texte({e.begin(), e.begin() + 3}),
              (std::vector<std::string>{
                  "write X7 | Teile pro Karton | Ch1.X7_T_zeiten<.mX7_zaehler>[0] | 111 -> 12 Stk | "
                  "confirmed 12 | refused  | meister 5 Pult 3",
                  "write X7 | Aufheizen | Ch1.X7_T_zeiten<.mX7_zeiten>[1] | 12000 -> 2500 ms | "
                  "confirmed 2500 | refused  | meister 5 Pult 3",
                  "write X7 | Vorwärmen | Ch1.X7_T_zeiten<.mX7_zeiten>[0] | 11000 -> 1500 ms | "
                  "confirmed 1500 | refused  | meister 5 Pult 3"}));
    EXPECT_GT(e[0].vorgang, e[3].vorgang) << "the undo is an operation of its own";
    EXPECT_EQ(e[0].vorgang, e[2].vorgang);
    EXPECT_EQ(meldungen, std::vector<std::string>{});
    EXPECT_EQ(logVerify(panel.ordner()), "");
}

TEST_F(AenderungenEnde, EinRezeptHinUndZurueckStelltJedesElementWiederHer) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_NO_FATAL_FAILURE(rezeptSpeichern("Anfang"));
    ASSERT_EQ(Wechselbediener::ausfuehren(*this, Art::Ok, 0), "");
    ASSERT_NE(panel.lesen("Parameter/Line.ini"), linieAnfang);
    ASSERT_TRUE(imRezeptdialog([&](host::Rezeptdialog& d) {
        ASSERT_NO_FATAL_FAILURE(rezeptWaehlen(d, "Anfang"));
        QTest::mouseClick(d.findChild<QToolButton*>("Laden"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible()) << d.findChild<QLabel*>("Meldung")->text().toStdString();
    }));
    EXPECT_EQ(geaendert(), "True") << "loaded as pending entries";
    EXPECT_NE(panel.lesen("Parameter/Line.ini"), linieAnfang) << "nothing written yet";
    taste(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return geaendert() == "False"; }, 5000));
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang)
        << "every element of every variable as saved";
    EXPECT_EQ(meldungen, std::vector<std::string>{});
    EXPECT_EQ(eintraege().size(), 6u) << "set A and the recipe, each element once";
}

TEST_F(AenderungenEnde, EinRezeptwertAusserhalbDerGrenzenWirdBeimLadenAbgelehnt) {
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_NO_FATAL_FAILURE(rezeptSpeichern("Anfang"));
    // Row 2 takes at most 120 s today; the recipe holds 5000 s.
    sqlEingreifen(panel.pfad("Zyklora/Zyklora.mdb"),
                  "UPDATE RECIPES SET value = 5000000 WHERE name = 'Anfang' AND row_no = 2");
    QString meldung;
    ASSERT_TRUE(imRezeptdialog([&](host::Rezeptdialog& d) {
        ASSERT_NO_FATAL_FAILURE(rezeptWaehlen(d, "Anfang"));
        QTest::mouseClick(d.findChild<QToolButton*>("Laden"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << "refused: the dialog stays";
        meldung = d.findChild<QLabel*>("Meldung")->text();
    }));
    EXPECT_TRUE(meldung.endsWith(":\nAufheizen: 5000 s liegt außerhalb der Grenzen. Erlaubt: 0.1 … 120 s"))
        << meldung.toStdString();
    EXPECT_FALSE(meldung.contains("Vorwärmen")) << meldung.toStdString();
    EXPECT_EQ(geaendert(), "False") << "nothing pending";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), linieAnfang);
    EXPECT_EQ(eintraege().size(), 0u);
}

}  // namespace
}  // namespace zyklora::test
