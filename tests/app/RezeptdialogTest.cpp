/*
 * Drives the recipes dialog through real widget events and checks three ends: what the page was
 * asked or offered, what the recipe database holds afterwards, and what the dialog says. Most
 * tests open it on a page double with fixed values for X7 and AB, so that the expected differences
 * can be worked out by hand; the last ones let the panel open it over its own page. The fixture
 * owns folder, database, double and dialog, and the panel must be built before the dialog, whose
 * parent is the panel's window. Modal dialogs block the call that opens them, so whatever answers
 * them is set up beforehand.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/host/Maschinenwahl.h"
#include "app/host/Rezeptdialog.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/Texteingabe.h"
#include "platform/services/Rezeptbuch.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/NurLesbar.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using host::Rezeptdialog;
using plattform::Rezeptbuch;
using plattform::Sollwert;

// A page as the dialog asks it: the machines' values, what it was offered, and differences of
// any two sets, row by row, as the page lists them.
class Rezeptseite : public plattform::Seite {
  public:
    void UserControl_Initialize() override {}
    void UserControl_Resize() override {}
    void UserControl_Show() override {}
    void UserControl_Terminate() override {}
    bool offeneEingaben() const override { return false; }
    bool escBereit() const override { return false; }
    void beiHostaktion(std::function<void(plattform::Hostaktion)>) override {}
    std::vector<std::pair<std::string, plattform::Wert>> zustand() const override { return {}; }

    // An empty name stands for the shown machine, X7. The name is logged as it came, so a test can
    // tell a request for "" from one for "X7". A name without an entry yields an empty list.
    std::vector<Sollwert> sollwerte(const std::string& bezeichnung) override {
        gefragt.push_back(bezeichnung);
        return werte[bezeichnung.empty() ? "X7" : bezeichnung];
    }
    // Refused offers are recorded too. The reply is whatever the test has set in antwort; the
    // values are not judged here.
    plattform::Vorschlagsergebnis vorschlagen(const std::vector<Sollwert>& w) override {
        angeboten.push_back(w);
        return antwort;
    }
    std::vector<plattform::Unterschied> vergleichen(const std::vector<Sollwert>& links,
                                                    const std::vector<Sollwert>& rechts) override {
        // Both sides are joined by row number, and the ordered map lists the rows ascending. A row
        // missing on one side leaves its string empty, which becomes a dash below. Values are cut
        // to int for the text, so 0.5 and 0 would count as equal here; the comparing tests use
        // whole numbers.
        std::map<int16_t, std::pair<std::string, std::string>> zeilen;
        for (const Sollwert& s : links) zeilen[s.zeile].first = std::to_string(int(s.wert));
        for (const Sollwert& s : rechts) zeilen[s.zeile].second = std::to_string(int(s.wert));
        std::vector<plattform::Unterschied> u;
        for (auto& [zeile, paar] : zeilen)
            if (paar.first != paar.second)
                u.push_back({zeile, "Zeit " + std::to_string(zeile),
                             paar.first.empty() ? "\u2013" : paar.first,
                             paar.second.empty() ? "\u2013" : paar.second, "ms"});
        return u;
    }

    // Row 1 is equal on both machines, row 2 differs and row 21 exists on X7 only, so one
    // comparison covers an equal, a changed and a missing row.
    std::map<std::string, std::vector<Sollwert>> werte{
        {"X7", {{1, 1500}, {2, 65535}, {21, 3}}}, {"AB", {{1, 1500}, {2, 100}}}};
    std::vector<std::string> gefragt;
    std::vector<std::vector<Sollwert>> angeboten;
    // Taken without a message, the one reply on which the dialog closes after loading.
    plattform::Vorschlagsergebnis antwort{true, ""};
};

// Order counts as well as content, and values are compared exactly, without a tolerance.
bool gleich(const std::vector<Sollwert>& a, const std::vector<Sollwert>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].zeile != b[i].zeile || a[i].wert != b[i].wert) return false;
    return true;
}

// The panel on a copy of the demo folder, two machines X7 and AB, and the recipes dialog of X7
// on a stand-in page, shown as the panel shows it, answering questions as told.
class RezeptdialogTest : public ::testing::Test, protected Panelaufbau {
  protected:
    // An ASSERT inside starten only returns from starten; the wrapper makes such a failure end the
    // set-up as well.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(starten(800)); }
    void starten(int breite, bool bediener = true, const std::string& sprache = "en") {
        // The dialog is a child of the panel's window and is also owned by this pointer. It has to
        // go while the window still lives, or both would delete it. This matters where a test
        // calls starten again with another width or language.
        dialog.reset();
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        // Written after the copy, so that these settings stand and not those of the demo. The
        // designations X7 and AB are also the names under which the tests store recipes.
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nResolution=" + std::to_string(breite) + "\nLanguage=" + sprache +
                            "\nStartLevel=5\nLogoutAfter=0\nMachines=2\n"
                            "[Machines]\nDesignation1=X7\nDesignation2=AB\n");
        ASSERT_EQ(aufbauen(panel.ordner(), bediener), "");
    }
    // Shown with show() and not run modally, so control returns to the test, which then taps the
    // keys itself. Recipes that should appear in the list have to be saved before this call: the
    // dialog does not notice what is stored through buch later.
    void oeffnen() {
        dialog = std::make_unique<Rezeptdialog>(
            fenster.get(), seite, buch, "X7", std::vector<std::string>{"X7", "AB"}, "meister",
            [this](const QString& frage) {
                // Recorded first, then answered with the value ja has at that moment, so a test
                // can switch the answer between two taps.
                fragen.push_back(frage.toStdString());
                return ja;
            },
            [this](const std::string& text) { dienste->protokoll().hinweis(text); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Also runs after a failed ASSERT. The dialog goes before abbauen for the same reason as in
    // starten.
    ~RezeptdialogTest() override {
        dialog.reset();
        abbauen();
    }
    // A child of the dialog the test opened, or of the one the panel shows.
    template <class T = QWidget>
    T& kind(const char* name) {
        // While gezeigt is set, the helpers built on this work in the panel's dialog instead of
        // the test's own. A child of another type counts as missing. It throws because a reference
        // cannot be null and an ASSERT cannot be used in a function that returns a value.
        T* k = (gezeigt != nullptr ? gezeigt : dialog.get())->findChild<T*>(name);
        if (k == nullptr) throw std::runtime_error(std::string("no child ") + name);
        return *k;
    }
    // The click is delivered directly, so the dialog has dealt with it on return. If the key opens
    // a modal dialog, this returns only after that one is closed.
    void tippen(const char* taste) { QTest::mouseClick(&kind(taste), Qt::LeftButton); }
    // A tap on the recipe `name` in the list.
    void waehlen(const QString& name) {
        // List entries are not widgets, so the click goes to the viewport at the centre of the
        // entry's rectangle, which is given in viewport coordinates. The last check proves that
        // the tap really chose the entry.
        auto& liste = kind<QListWidget>("Rezeptliste");
        const auto treffer = liste.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        QTest::mouseClick(liste.viewport(), Qt::LeftButton, {},
                          liste.visualItemRect(treffer[0]).center());
        ASSERT_EQ(liste.currentItem(), treffer[0]);
    }
    // The name field emptied and `name` typed on the physical keyboard.
    void nennen(const QString& name) {
        // With an empty `name` no key follows the Backspace and the field stays empty. The closing
        // check fails if the field cuts or refuses a character.
        auto& feld = kind<QLineEdit>("Rezeptname");
        feld.setFocus();
        feld.selectAll();
        QTest::keyClick(&feld, Qt::Key_Backspace);
        QTest::keyClicks(&feld, name);
        ASSERT_EQ(feld.text(), name);
    }
    // The differences listed, one "row|left|right|unit" a line.
    std::vector<std::string> liste() {
        // Column 0 holds the row number and its label together, so a line reads for example "2
        // Zeit 2|65535|100|ms".
        auto& t = kind<QTableWidget>("Unterschiede");
        std::vector<std::string> zeilen;
        for (int z = 0; z < t.rowCount(); ++z) {
            std::string text;
            for (int s = 0; s < t.columnCount(); ++s)
                text += (s ? "|" : "") + t.item(z, s)->text().toStdString();
            zeilen.push_back(text);
        }
        return zeilen;
    }
    // The heading of column `spalte`; empty when it has none of its own (only its number).
    std::string kopf(int spalte) {
        const QTableWidgetItem* k = kind<QTableWidget>("Unterschiede").horizontalHeaderItem(spalte);
        return k != nullptr ? k->text().toStdString() : std::string();
    }
    // Reads through a second book on the same file, so the result shows what is stored and not
    // what `buch` may remember. A recipe that cannot be loaded gives an empty list.
    std::vector<Sollwert> gespeichert(const std::string& name) {
        std::string fehler;
        auto r = Rezeptbuch(datei).laden("X7", name, fehler);
        return r ? r->werte : std::vector<Sollwert>{};
    }

    // The order of declaration matters: datei takes its path from panel, and buch is built from
    // datei.
    Testpanel panel;
    const std::string datei = panel.pfad("Zyklora/Zyklora.mdb");
    Rezeptbuch buch{datei};
    Rezeptseite seite;
    std::unique_ptr<Rezeptdialog> dialog;
    Rezeptdialog* gezeigt = nullptr;  ///< the dialog the panel shows, while a test works in it
    std::vector<std::string> fragen;
    // The answer to each question of a dialog opened by oeffnen.
    bool ja = true;
};

TEST_F(RezeptdialogTest, SpeichernLegtDieWerteDerMaschineUnterDemGetipptenNamenAb) {
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    // Read before anything is typed: the name the dialog proposes by itself. Only its beginning,
    // machine and date, is fixed here.
    const QString vorschlag = kind<QLineEdit>("Rezeptname").text();
    EXPECT_TRUE(vorschlag.startsWith("X7 " + QDate::currentDate().toString("yyyy-MM-dd")))
        << vorschlag.toStdString();
    ASSERT_NO_FATAL_FAILURE(nennen("Sommer"));
    tippen("Speichern");
    EXPECT_TRUE(gleich(gespeichert("Sommer"), seite.werte["X7"]));
    // Exactly one read, and with the empty name, which means the shown machine.
    EXPECT_EQ(seite.gefragt, std::vector<std::string>{""}) << "the shown machine's values";
    EXPECT_EQ(dialog->rezepte(), QStringList{"Sommer"});
    EXPECT_EQ(dialog->meldung(), "Recipe 'Sommer' saved.");
    EXPECT_TRUE(fragen.empty()) << "a new name asks nothing";
    std::string fehler;
    EXPECT_EQ(buch.laden("X7", "Sommer", fehler)->gespeichertVon, "meister");
    // Nothing to save: the database's reason, and nothing saved.
    seite.werte["X7"].clear();
    ASSERT_NO_FATAL_FAILURE(nennen("Leer"));
    tippen("Speichern");
    EXPECT_NE(dialog->meldung().toStdString().find("no values to save"), std::string::npos)
        << dialog->meldung().toStdString();
    EXPECT_EQ(dialog->rezepte(), QStringList{"Sommer"});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(RezeptdialogTest, EinVorhandenerNameWirdNurNachJaErsetzt) {
    // One row with the value 10, so that the old content cannot be mistaken for the three rows of
    // X7 that would replace it.
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "schmidt", false).ok);
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    ASSERT_NO_FATAL_FAILURE(nennen("Sommer"));
    ja = false;
    tippen("Speichern");
    EXPECT_EQ(fragen, std::vector<std::string>{"The recipe 'Sommer' exists. Replace it?"});
    EXPECT_TRUE(gleich(gespeichert("Sommer"), {{1, 10}})) << "no: kept";
    // The question comes before the page is read; after a no, sollwerte has not been called at
    // all.
    EXPECT_TRUE(seite.gefragt.empty()) << "nothing read for it";
    ja = true;
    // The name still stands in the field, so the same tap asks a second time.
    tippen("Speichern");
    EXPECT_EQ(fragen.size(), 2u);
    EXPECT_TRUE(gleich(gespeichert("Sommer"), seite.werte["X7"])) << "yes: replaced";
}

TEST_F(RezeptdialogTest, LadenGibtGenauDieWerteDesRezeptsAnDieSeite) {
    // A fraction, a negative value and gaps between the rows: each has to come back from the
    // database unchanged and in this order.
    const std::vector<Sollwert> sommer{{1, 900}, {3, 0.5}, {21, -4}};
    ASSERT_TRUE(buch.speichern("X7", "Sommer", sommer, "", false).ok);
    ASSERT_TRUE(buch.speichern("X7", "Winter", {{1, 1}}, "", false).ok);
    ASSERT_TRUE(buch.speichern("AB", "Nur AB", {{1, 1}}, "", false).ok);
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    EXPECT_EQ(dialog->rezepte(), (QStringList{"Sommer", "Winter"})) << "the shown machine's";
    // Without a recipe chosen nothing is offered.
    tippen("Laden");
    EXPECT_TRUE(seite.angeboten.empty());
    EXPECT_EQ(dialog->meldung(), "Choose a recipe first.");
    // Refused by the page: its message, the dialog stays.
    seite.antwort = {false, "Row 3: 0.5 is outside the limits 1 … 10."};
    ASSERT_NO_FATAL_FAILURE(waehlen("Sommer"));
    tippen("Laden");
    // The double records an offer before it refuses, hence one entry although nothing was taken.
    ASSERT_EQ(seite.angeboten.size(), 1u);
    EXPECT_TRUE(gleich(seite.angeboten[0], sommer));
    EXPECT_EQ(dialog->meldung(), "Row 3: 0.5 is outside the limits 1 … 10.");
    EXPECT_TRUE(dialog->isVisible());
    // Taken, but the machine holds those values already: said, and the dialog stays.
    seite.antwort = {true, "The machine holds these values already: nothing is pending."};
    // The recipe is still chosen after the refusal, so another tap on the key is enough.
    tippen("Laden");
    ASSERT_EQ(seite.angeboten.size(), 2u);
    EXPECT_EQ(dialog->meldung(), "The machine holds these values already: nothing is pending.");
    EXPECT_TRUE(dialog->isVisible());
    // Drops the second offer, so that the next one lands at index 1 again: one entry is left, the
    // tap adds one, and the size is 2.
    seite.angeboten.pop_back();
    // Taken: closed, for the operator to review and write the entries.
    seite.antwort = {true, ""};
    tippen("Laden");
    ASSERT_EQ(seite.angeboten.size(), 2u);
    EXPECT_TRUE(gleich(seite.angeboten[1], sommer));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(RezeptdialogTest, VergleichenListetDieUnterschiedeZwischenMaschineUndRezept) {
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 1500}, {2, 100}, {4, 7}}, "", false).ok);
    // Stored from the double's own values, so comparing it with the machine has to give an empty
    // list.
    ASSERT_TRUE(buch.speichern("X7", "Gleich", seite.werte["X7"], "", false).ok);
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    // Headed before anything is compared, not numbered.
    EXPECT_EQ(kopf(0) + "|" + kopf(1) + "|" + kopf(2) + "|" + kopf(3), "Row|Machine|Recipe|Unit");
    ASSERT_NO_FATAL_FAILURE(waehlen("Sommer"));
    tippen("Vergleichen");
    // Row 1 holds 1500 on both sides and is left out. Row 2 is 65535 against 100, row 4 exists
    // only in the recipe and row 21 only on the machine, so each of the last two has a dash on the
    // other side.
    EXPECT_EQ(liste(), (std::vector<std::string>{"2 Zeit 2|65535|100|ms", "4 Zeit 4|\u2013|7|ms",
                                                 "21 Zeit 21|3|\u2013|ms"}));
    EXPECT_EQ(kopf(0), "Row");
    EXPECT_EQ(kopf(1), "Machine");
    // Once compared, the heading also names the recipe, on a second line.
    EXPECT_EQ(kopf(2), "Recipe\nSommer");
    EXPECT_EQ(kopf(3), "Unit");
    EXPECT_EQ(dialog->meldung(), "");
    ASSERT_NO_FATAL_FAILURE(waehlen("Gleich"));
    tippen("Vergleichen");
    // The three rows of the comparison before are gone: each comparison replaces the list.
    EXPECT_TRUE(liste().empty());
    EXPECT_EQ(dialog->meldung(), "No differences.");
    EXPECT_TRUE(seite.angeboten.empty()) << "comparing offers nothing";
}

TEST_F(RezeptdialogTest, MitEinerAnderenMaschineDerLinieVergleichen) {
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    // The choice lists the other machines only; the operator taps AB.
    bool gewaehlt = false;
    // The tap below blocks while the choice is open, so the answer has to come from a timer served
    // by the choice's own event loop. It repeats because the choice may not be visible at the
    // first tick.
    QTimer takt;
    QObject::connect(&takt, &QTimer::timeout, [&] {
        auto* wahl = qobject_cast<host::Maschinenwahl*>(QApplication::activeModalWidget());
        if (wahl == nullptr || !wahl->isVisible()) return;
        // Stopped before the tap, so that no further tick answers a second time.
        takt.stop();
        gewaehlt = true;
        const auto tasten = wahl->findChildren<QAbstractButton*>(QRegularExpression("^Maschine_"));
        EXPECT_EQ(tasten.size(), 1);
        // The object name counts from 0 and the label from 1: AB is the second machine, hence
        // "Maschine_1" with the text "2 AB".
        auto* ab = wahl->findChild<QAbstractButton*>("Maschine_1");
        ASSERT_NE(ab, nullptr);
        EXPECT_EQ(ab->text(), "2 AB");
        QTest::mouseClick(ab, Qt::LeftButton);
    });
    takt.start(20);
    tippen("MitMaschineVergleichen");
    EXPECT_TRUE(gewaehlt);
    // Two reads in this order: the shown machine under the empty name, then the chosen one under
    // its designation.
    EXPECT_EQ(seite.gefragt, (std::vector<std::string>{"", "AB"}));
    EXPECT_EQ(liste(), (std::vector<std::string>{"2 Zeit 2|65535|100|ms", "21 Zeit 21|3|\u2013|ms"}));
    EXPECT_EQ(kopf(1), "X7");
    EXPECT_EQ(kopf(2), "AB");
}

TEST_F(RezeptdialogTest, LoeschenFragtZuerst) {
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "", false).ok);
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    ASSERT_NO_FATAL_FAILURE(waehlen("Sommer"));
    ja = false;
    tippen("Loeschen");
    EXPECT_EQ(fragen, std::vector<std::string>{"Delete the recipe 'Sommer'?"});
    EXPECT_EQ(dialog->rezepte(), QStringList{"Sommer"});
    EXPECT_TRUE(gleich(gespeichert("Sommer"), {{1, 10}}));
    // The recipe is still chosen after the no, so the key can be tapped again without choosing it
    // anew.
    ja = true;
    tippen("Loeschen");
    EXPECT_TRUE(dialog->rezepte().isEmpty());
    EXPECT_TRUE(gespeichert("Sommer").empty());
    EXPECT_EQ(dialog->meldung(), "Recipe 'Sommer' deleted.");
}

TEST_F(RezeptdialogTest, JedeTasteIstBei800WenigstensAchtundvierzigPixelHochUndWaechstMit) {
    // The key height grows with the width: 48 × 1280 / 800 = 76.8, rounded to 77.
    for (const auto& [breite, hoehe] : {std::pair{800, 48}, std::pair{1280, 77}}) {
        SCOPED_TRACE(breite);
        ASSERT_NO_FATAL_FAILURE(starten(breite));
        ASSERT_NO_FATAL_FAILURE(oeffnen());
        int tasten = 0;
        for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            // A table view brings a corner button of its own, so hidden buttons are left out
            // before names and sizes are checked and before counting.
            if (!b->isVisibleTo(dialog.get())) continue;
            ++tasten;
            EXPECT_FALSE(b->objectName().isEmpty()) << b->text().toStdString();
            EXPECT_GE(b->height(), hoehe) << b->objectName().toStdString();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << b->objectName().toStdString() << ": its label is cut";
            // A button's own position is relative to its parent, so it is mapped to the dialog
            // before the two rectangles are compared.
            EXPECT_TRUE(dialog->rect().contains(QRect(b->mapTo(dialog.get(), QPoint()), b->size())))
                << b->objectName().toStdString();
        }
        // Also guards against a loop that found nothing. A key added to the dialog has to be
        // counted here.
        EXPECT_EQ(tasten, 6);
        EXPECT_GE(kind("Rezeptname").height(), hoehe);
        // The height of an entry can only be measured with a recipe in the list, and the dialog
        // has to be opened again to show it.
        ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "", false).ok);
        dialog.reset();
        ASSERT_NO_FATAL_FAILURE(oeffnen());
        auto& l = kind<QListWidget>("Rezeptliste");
        EXPECT_GE(l.visualItemRect(l.item(0)).height(), hoehe) << "a recipe is a key high";
        EXPECT_LE(dialog->width(), breite) << "on the screen";
    }
}

// At 800 in every language the comparison's columns fit its table: the unit is never scrolled
// out of sight, also in Arabic, whose letters made every header as wide as their font is high.
TEST_F(RezeptdialogTest, DieUnterschiedePassenBei800InJederSprache) {
    for (const char* sprache : {"de", "en", "ar"}) {
        SCOPED_TRACE(sprache);
        ASSERT_NO_FATAL_FAILURE(starten(800, true, sprache));
        // A name in the form the dialog proposes itself. It becomes part of the recipe column's
        // heading and so makes that column wide.
        ASSERT_TRUE(buch.speichern("X7", "X7 2026-12-24 04:25", {{1, 1500}, {2, 100}, {4, 7}}, "",
                                   true)
                        .ok);
        ASSERT_NO_FATAL_FAILURE(oeffnen());
        ASSERT_NO_FATAL_FAILURE(waehlen("X7 2026-12-24 04:25"));
        tippen("Vergleichen");
        auto& t = kind<QTableWidget>("Unterschiede");
        ASSERT_GT(t.rowCount(), 0);
        // Lets pending layout events run, so that the final column widths are measured.
        QTest::qWait(20);
        int spalten = 0;
        // The viewport is the table without frame and scroll bars; a larger sum would mean
        // scrolling sideways to reach the unit.
        for (int i = 0; i < t.columnCount(); ++i) spalten += t.horizontalHeader()->sectionSize(i);
        EXPECT_LE(spalten, t.viewport()->width()) << "columns wider than the table";
        dialog.reset();
    }
}

// A panel has no keyboard but its screen: a tap on the name field opens the on-screen one, its
// keys type the name and OK takes it; ESC keeps the name as it was.
TEST_F(RezeptdialogTest, DerNameWirdAufDerBildschirmtastaturGetippt) {
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    auto& feld = kind<QLineEdit>("Rezeptname");
    const QString vorher = feld.text();
    // Taps `tasten` (object names) on the text dialog once it shows, then `ende`.
    auto aufDerTastatur = [&](std::vector<const char*> tasten, const char* ende) {
        QString titel;
        bool gesehen = false;
        // Queued before the tap, because the tap does not return while the keyboard is open; the
        // keyboard's event loop then runs this.
        QTimer::singleShot(0, [&] {
            auto* eingabe = qobject_cast<plattform::Texteingabe*>(QApplication::activeModalWidget());
            if (eingabe == nullptr) return;
            gesehen = true;
            titel = eingabe->windowTitle();
            auto* text = eingabe->findChild<QLineEdit*>("Text");
            EXPECT_EQ(text->text(), feld.text()) << "starts from the name shown";
            // With the same limit, the keyboard cannot take a name longer than the field holds.
            EXPECT_EQ(text->maxLength(), feld.maxLength());
            // The name field's text selected: the first key replaces it.
            for (const char* t : tasten)
                QTest::mouseClick(eingabe->findChild<QToolButton*>(t), Qt::LeftButton);
            QTest::mouseClick(eingabe->findChild<QToolButton*>(ende), Qt::LeftButton);
        });
        QTest::mouseClick(&feld, Qt::LeftButton);
        EXPECT_TRUE(gesehen) << "the on-screen keyboard opened";
        EXPECT_EQ(titel, "Name");
    };
    // "1", "2", capital "Q" and "w" (keys 0, 1, shift, 10, shift, 11), a space, back once.
    aufDerTastatur({"Taste_0", "Taste_1", "Umschalten", "Taste_10", "Umschalten", "Taste_11",
                    "Leerzeichen", "Taste_1", "Zurueck"},
                   "Abbrechen");
    EXPECT_EQ(feld.text(), vorher) << "ESC keeps the name";
    aufDerTastatur({"Taste_0", "Taste_1", "Umschalten", "Taste_10", "Umschalten", "Taste_11",
                    "Leerzeichen", "Taste_1", "Zurueck"},
                   "Uebernehmen");
    // The keys give "12Qw", a space and a 2 from the second "Taste_1", which "Zurueck" removes
    // again. The space at the end remains in the field.
    EXPECT_EQ(feld.text(), "12Qw ");
    // A drag across the name selects it with a mouse and opens nothing.
    bool geoeffnet = false;
    // Should the drag open a dialog after all, it would block the release below; this notes it and
    // closes it, so that the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            geoeffnet = true;
            d->reject();
        }
    });
    QTest::mousePress(&feld, Qt::LeftButton, {}, QPoint(4, feld.height() / 2));
    QTest::mouseMove(&feld, QPoint(feld.width() - 4, feld.height() / 2));
    QTest::mouseRelease(&feld, Qt::LeftButton, {}, QPoint(feld.width() - 4, feld.height() / 2));
    // Runs the event loop, so that the queued check has fired before its result is read.
    QTest::qWait(50);
    EXPECT_FALSE(geoeffnet) << "a drag is no tap";
    EXPECT_EQ(feld.text(), "12Qw ");
    tippen("Speichern");
    // The field still holds the space at the end; it is dropped only on saving.
    EXPECT_EQ(dialog->rezepte(), QStringList{"12Qw"}) << "saved under the name typed, trimmed";
}

// A refusal naming many rows does not grow the dialog past the panel at 800: it scrolls in its
// own lines, and every key stays inside the dialog, the dialog inside the panel's window.
TEST_F(RezeptdialogTest, EineLangeAblehnungBleibtImDialogUndDerDialogAufDemPanel) {
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "", false).ok);
    // One heading line and 30 rows, 31 lines in all.
    std::string lang = "The values are not offered; nothing was changed:";
    for (int zeile = 1; zeile <= 30; ++zeile)
        lang += "\nZeit " + std::to_string(zeile) + ": 10 s is outside the limits. Allowed: 1 … 5 s";
    seite.antwort = {false, lang};
    // The window is the measure for the dialog's size, so it has to be on the screen first.
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    ASSERT_NO_FATAL_FAILURE(waehlen("Sommer"));
    tippen("Laden");
    // The full text is kept, not shortened to what is visible at once.
    ASSERT_EQ(dialog->meldung().toStdString(), lang);
    // Gives the layout time to react to the long message before sizes are taken.
    QTest::qWait(50);
    EXPECT_LE(dialog->height(), fenster->height()) << "no taller than the panel";
    EXPECT_LE(dialog->width(), fenster->width());
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(dialog.get())) continue;
        EXPECT_TRUE(dialog->rect().contains(QRect(b->mapTo(dialog.get(), QPoint()), b->size())))
            << b->objectName().toStdString() << " out of the dialog";
    }
}

TEST_F(RezeptdialogTest, DasPanelZeigtDieRezepteDerGezeigtenMaschineNurMitBediener) {
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "", false).ok);
    ASSERT_TRUE(buch.speichern("AB", "Nur AB", {{1, 10}}, "", false).ok);
    // The panel's controller opens the dialog here, not oeffnen: the first function opens it, the
    // second works in it, and the last is the way to close it.
    EXPECT_TRUE(imDialog<Rezeptdialog>(
        [&] { EXPECT_TRUE(steuerung->rezepteZeigen()); },
        [&](Rezeptdialog& d) {
            EXPECT_EQ(d.rezepte(), QStringList{"Sommer"});
            EXPECT_EQ(d.parentWidget(), fenster.get());
            EXPECT_EQ(d.findChild<QAbstractButton*>("MitMaschineVergleichen")->isEnabled(), true)
                << "the line has another machine";
            QTest::mouseClick(d.findChild<QAbstractButton*>("Abbrechen"), Qt::LeftButton);
        },
        [](Rezeptdialog& d) { d.reject(); }));
    // The page's read of the presets does not mind the recipes beside them.
    ASSERT_EQ(aufbauen(panel.ordner()), "");
    bool gelesen = false;
    for (const auto& [name, wert] : fenster->seite()->zustand())
        gelesen |= name == "DefinitionenGelesen" && wert.alsString() == "True";
    EXPECT_TRUE(gelesen);
    // Without an operator nobody could close it: not shown, and said so in the log.
    ASSERT_NO_FATAL_FAILURE(starten(800, false));
    bool gesehen = false;
    QTimer takt;
    QObject::connect(&takt, &QTimer::timeout, [&] {
        gesehen |= qobject_cast<Rezeptdialog*>(QApplication::activeModalWidget()) != nullptr;
    });
    // The ticks would also run inside a modal dialog's event loop, so a dialog that did come up
    // would be seen; the wait after the call leaves time for later ones.
    takt.start(20);
    EXPECT_FALSE(steuerung->rezepteZeigen());
    QTest::qWait(60);
    EXPECT_FALSE(gesehen);
    bool notiert = false;
    for (const std::string& h : dienste->protokoll().hinweise())
        notiert |= h.find("recipes not shown") != std::string::npos;
    EXPECT_TRUE(notiert);
}


// The text of `schluessel` in the language table `sprache` of the panel folder, with `name`
// for its %1 when one is given.
QString tabellentext(const Testpanel& panel, const std::string& sprache,
                     const std::string& schluessel, const QString& name = {}) {
    // The "=" belongs to the prefix compared, so a key that merely begins like another does not
    // match. A missing file or key gives an empty string, which the test below asserts against
    // before using the text.
    std::ifstream datei(panel.pfad("Texte/" + sprache + ".txt"));
    for (std::string zeile; std::getline(datei, zeile);)
        if (zeile.starts_with(schluessel + "=")) {
            const QString text = QString::fromStdString(zeile.substr(schluessel.size() + 1));
            return name.isEmpty() ? text : text.arg(name);
        }
    return {};
}

// What the recipe book refuses, in each of the panel's languages, in the dialog as key 10 opens
// it on the demo's page: the language table's text with the recipe's name, never the book's
// English; where the operator's language has no words for the reason (a stored row, the
// database's refusal) the English detail is in the panel's log.
TEST_F(RezeptdialogTest, JedeAblehnungStehtInDerSpracheDesBedienersUndDerGrundImProtokoll) {
    struct Fall {
        const char* was;
        std::function<void()> tun;
        const char* schluessel;
        QString name;           // what %1 is
        std::string protokoll;  // what the panel's log then holds; empty: no note of it
    };
    // Declared outside the cases because the write protection set up by the saving case has to
    // last through the deleting one.
    std::unique_ptr<NurLesbar> nurLesbar;
    // The cases run in this order in one open dialog and build on each other: "Herbst", saved by
    // the third, is what the last one tries to delete, and the row spoilt for loading is compared
    // next. Moving or removing a case can break later ones.
    const Fall faelle[] = {
        {"no name", [&] { nennen(""); tippen("Speichern"); }, "Panel.RecipeNoName", {}, {}},
        {"blanks only", [&] { nennen("   "); tippen("Speichern"); }, "Panel.RecipeNoName", {},
         {}},
        // Blanks at either end are dropped: the operator cannot see them.
        {"a blank at the end", [&] { nennen("Herbst "); tippen("Speichern"); },
         "Panel.RecipeSaved", "Herbst", {}},
        {"a tab in the name",
         [&] {
             // Set directly, because a typed tab would move the focus instead of entering the
             // text.
             kind<QLineEdit>("Rezeptname").setText("Herbst\tneu");
             tippen("Speichern");
         },
         "Panel.RecipeNameControl", {}, {}},
        {"saved meanwhile elsewhere",
         [&] {
             // Stored behind the dialog's back, so its list does not hold the name. It therefore
             // asks no question, and the database refuses the save.
             ASSERT_TRUE(buch.speichern("X7", "Fruehling", {{1, 5}}, "", false).ok);
             nennen("Fruehling");
             tippen("Speichern");
         },
         "Panel.RecipeExists", "Fruehling", {}},
        {"deleted meanwhile elsewhere",
         [&] {
             // The open dialog still lists "Winter", so it can be chosen; only loading finds it
             // gone.
             ASSERT_TRUE(buch.loeschen("X7", "Winter").ok);
             waehlen("Winter");
             tippen("Laden");
         },
         "Panel.RecipeMissing", "Winter", {}},
        {"a stored value that is no number",
         [&] {
             // "Sommer" was stored with row 1 alone, so the text replaces its one value and the
             // log has to name row 1.
             sqlEingreifen(datei, "UPDATE RECIPES SET value = 'abc' WHERE name = 'Sommer'");
             waehlen("Sommer");
             tippen("Laden");
         },
         "Panel.RecipeBadRow", "Sommer",
         "recipes of X7, 'Sommer': recipe 'Sommer' of X7 holds a row that is not a number (row "
         "1: 'abc')"},
        {"the same, compared",
         [&] {
             waehlen("Sommer");
             tippen("Vergleichen");
         },
         "Panel.RecipeBadRow", "Sommer", "(row 1: 'abc')"},
        // Root may write any file: the folder is read-only for the panel's thread by a mount.
        {"a read-only database, saving",
         [&] {
             nurLesbar = std::make_unique<NurLesbar>(panel.pfad("Zyklora"));
             ASSERT_EQ(nurLesbar->fehler(), "");
             // A name not yet stored, so no question about replacing comes first and the refusal
             // comes from the database alone.
             nennen("Herbst 2");
             tippen("Speichern");
         },
         "Panel.RecipeNotSaved", "Herbst 2",
         "recipes of X7, 'Herbst 2': '" + datei + "': the database is read-only; nothing saved"},
        {"a read-only database, deleting",
         [&] {
             // This case asks the operator first. The yes is given, and the deletion then fails on
             // the protected folder.
             waehlen("Herbst");
             tippen("Loeschen");
         },
         "Panel.RecipeNotDeleted", "Herbst",
         "recipes of X7, 'Herbst': '" + datei + "': the database is read-only; nothing deleted"},
    };
    for (const char* sprache : {"de", "en", "ar"}) {
        SCOPED_TRACE(sprache);
        // Each language starts on a freshly copied folder, so that the two recipes saved below can
        // be stored again and every case meets the same state.
        ASSERT_NO_FATAL_FAILURE(starten(800, true, sprache));
        fenster->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
        fragen.clear();
        // The panel's own dialog asks through this function, so the fixture's `ja` plays no part
        // in this test.
        steuerung->fragen = [this](const QString& frage) {
            fragen.push_back(frage.toStdString());
            return true;
        };
        ASSERT_TRUE(buch.speichern("X7", "Sommer", {{1, 10}}, "", false).ok);
        ASSERT_TRUE(buch.speichern("X7", "Winter", {{1, 10}}, "", false).ok);
        int gelaufen = 0;
        auto* taste10 =
            fenster->container()->findChild<plattform::QtFusszeile*>()->findChild<QWidget*>(
                "Taste10");
        ASSERT_NE(taste10, nullptr);
        ASSERT_TRUE(imDialog<Rezeptdialog>(
            [&] { QTest::mouseClick(taste10, Qt::LeftButton); },
            [&](Rezeptdialog& d) {
                // From here nennen, waehlen and tippen act on the panel's dialog.
                gezeigt = &d;
                for (const Fall& f : faelle) {
                    SCOPED_TRACE(f.was);
                    // The log grows over all cases; only notes from this index on belong to the
                    // present one.
                    const std::size_t notiert = dienste->protokoll().hinweise().size();
                    f.tun();
                    ++gelaufen;
                    const QString erwartet = tabellentext(panel, sprache, f.schluessel, f.name);
                    ASSERT_FALSE(erwartet.isEmpty()) << "the table has the key";
                    EXPECT_EQ(d.meldung().toStdString(), erwartet.toStdString());
                    // In English the two texts would be the same, so the check makes sense only
                    // for the other languages.
                    if (std::string(sprache) != "en")
                        EXPECT_NE(d.meldung(), tabellentext(panel, "en", f.schluessel, f.name))
                            << "not the English";
                    std::string neu;
                    const std::vector<std::string> hinweise = dienste->protokoll().hinweise();
                    // Notes on other matters are passed over; those about recipes start with these
                    // words.
                    for (std::size_t i = notiert; i < hinweise.size(); ++i)
                        if (hinweise[i].starts_with("recipes of ")) neu += hinweise[i] + "\n";
                    if (f.protokoll.empty()) {
                        EXPECT_EQ(neu, "") << "nothing to find in the log";
                    } else {
                        EXPECT_NE(neu.find(f.protokoll), std::string::npos) << neu;
                    }
                }
                // The folder becomes writable again before the next language copies the demo into
                // it.
                nurLesbar.reset();
                gezeigt = nullptr;
            },
            [](Rezeptdialog& d) { d.reject(); }));
        // A failed ASSERT in a case leaves only the function it stands in, so the count shows
        // whether every case was reached.
        EXPECT_EQ(gelaufen, static_cast<int>(std::size(faelle)));
        // One question per language, the one before deleting: none of the saves met a name the
        // dialog already listed.
        EXPECT_EQ(fragen, std::vector<std::string>{
                              tabellentext(panel, sprache, "Panel.RecipeDeleteQuestion", "Herbst")
                                  .toStdString()});
        EXPECT_FALSE(fenster->seite()->offeneEingaben()) << "no refused recipe was offered";
        // What was refused is not there; what was taken is.
        std::string fehler;
        // "Herbst" is still there because its deletion was refused. "Fruehling" keeps the value 5
        // stored from outside and not the page's values.
        EXPECT_TRUE(buch.laden("X7", "Herbst", fehler)) << fehler;
        EXPECT_FALSE(buch.laden("X7", "Herbst 2", fehler));
        EXPECT_FALSE(buch.laden("X7", "Herbst\tneu", fehler));
        EXPECT_TRUE(gleich(buch.laden("X7", "Fruehling", fehler)->werte, {{1, 5}}));
    }
}

}  // namespace
}  // namespace zyklora::test
