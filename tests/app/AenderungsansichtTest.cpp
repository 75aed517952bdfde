/*
 * Runs the change log view inside a real panel and checks what it lists, how its choosers narrow
 * the list, how it fits three widths and three languages, how it undoes, and when it closes. The
 * entries come from an in-memory log that starten() hands to the platform once the panel is built.
 * The view is modal, so the call that opens it returns only after it has closed; the checks
 * therefore run as a step passed to inAnsicht() or zeigen(), while the view is up. The test and
 * the platform work with the same log object, so entries or an error set between two openings show
 * at the next one.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/host/Aenderungsansicht.h"
#include "app/host/PanelDienste.h"
#include "app/host/Rezeptdialog.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "platform/Plattform.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtSprachtext.h"
#include "platform/qt/Texteingabe.h"
#include "tests/fixtures/Baumzeilen.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using host::Aenderungsansicht;
using plattform::Aenderung;

// The change log as this test gives it to the view: the entries it holds (newest first, as the
// log hands them out) or the reason it cannot be read, and what the view asked for. It takes no
// changes: the view only reads.
class Testaenderungen : public plattform::Aenderungen {
  public:
    // Kept in the order the test writes it: eintraege() filters but never sorts, so entries must
    // be listed newest first for the view to receive them that way.
    std::vector<Aenderung> bestand;
    // Empty means the log is readable. Any text here makes eintraege() return no entries and pass
    // the text on as the reason, even when `bestand` holds some.
    std::string fehler;
    // One pair per call of eintraege(): the machine asked for and the largest number of entries
    // wanted. Mutable because eintraege() is const and still has to note the call.
    mutable std::vector<std::pair<std::string, std::size_t>> gefragt;

    std::unique_ptr<Vorgang> beginnen(const std::vector<Aenderung>&,
                                      std::string& meldung) override {
        meldung = "this log takes no changes";
        return nullptr;
    }
    // Hands out the first `hoechstens` entries of the machine. As the newest stand first, a log
    // longer than that loses its oldest entries, not its latest.
    std::vector<Aenderung> eintraege(const std::string& maschine, std::size_t hoechstens,
                                     std::string& f) const override {
        gefragt.emplace_back(maschine, hoechstens);
        // Assigned on success too, which clears whatever text the caller's string held before, so
        // a readable log does not look like a failed one.
        f = fehler;
        if (!fehler.empty()) return {};
        std::vector<Aenderung> auswahl;
        for (const Aenderung& a : bestand)
            if (a.maschine == maschine && auswahl.size() < hoechstens) auswahl.push_back(a);
        return auswahl;
    }
    // No last write is on offer here, whichever machine is asked for.
    std::vector<Aenderung> letzterSchreibvorgang(const std::string&) const override { return {}; }
    void setzeBenutzer(const std::string&, int) override {}
};

// Builds one entry from the values the tests vary and derives the rest from the kind of change.
// The defaults give an accepted write on X7; a refusal passes a text in `grund`, with `bestaetigt`
// empty in the cases here. A limits entry has to name its kind, and so also passes `grund`, as "".
Aenderung eintrag(int64_t nr, const char* zeit, const char* benutzer, int stufe,
                  const char* zeile, const char* alt, const char* neu, const char* bestaetigt,
                  const char* grund = "", Aenderung::Art art = Aenderung::Art::Schreiben,
                  const char* maschine = "X7") {
    Aenderung a;
    a.nr = nr;
    a.zeit = zeit;
    a.benutzer = benutzer;
    a.stufe = stufe;
    a.maschine = maschine;
    a.art = art;
    a.zeile = zeile;
    // A limits entry names which limit changed, and the view turns "Max" into "Obere Grenze:". A
    // write carries the address of the controller's variable instead, which the expected rows do
    // not contain.
    a.element = art == Aenderung::Art::Grenzen ? "Max" : "Ch1.X7_T_zeiten<.mX7_zeiten>[1]";
    a.alt = alt;
    a.neu = neu;
    // Only a write has a unit here, so the unit column of a limits row is expected to be empty.
    a.einheit = art == Aenderung::Art::Schreiben ? "ms" : "";
    a.bestaetigt = bestaetigt;
    a.grund = grund;
    return a;
}

// Local time three hours ahead of UTC for the test (no zone files needed), restored after.
class Ortszeit {
  public:
    // The zone string follows the POSIX form, where the sign counts westward: "XYZ-3" means UTC+3,
    // so 22:15:05Z on 30 June becomes 01:15:05 on 1 July.
    explicit Ortszeit(const char* zone) {
        // The value is copied before setenv() runs, as the pointer from getenv() may no longer be
        // valid after the environment changes.
        if (const char* tz = std::getenv("TZ")) vorher_ = tz;
        setenv("TZ", zone, 1);
        // The C library takes over a changed TZ when tzset() runs; without the call, conversions
        // to local time could keep using the old zone.
        tzset();
    }
    // Runs also when a failed ASSERT leaves the test early, so the zone does not leak into the
    // tests that follow.
    ~Ortszeit() {
        if (vorher_)
            setenv("TZ", vorher_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    // Empty when TZ was not set at all. That differs from a TZ set to an empty string, so the
    // destructor removes the variable in the one case and writes it back in the other.
    std::optional<std::string> vorher_;
};

// The panel on a copy of the demo folder with an operator, its change log the test's.
class Ansicht : public ::testing::Test, protected Panelaufbau {
  protected:
    // Builds the panel anew and can be called repeatedly in one test, as the loops over widths and
    // languages do. Its ASSERTs only leave this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The defaults start at level 5.
    void starten(int breite = 1024, const std::string& sprache = "de", bool bediener = true,
                 const std::string& stufen = "StartLevel=5\nLogoutAfter=0\n") {
        // A panel from an earlier call has to go before its folder is filled again and a new one
        // is built on it.
        abbauen();
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        // Written after the demo folder is copied, so that these settings are the ones in place
        // when the panel is built. X7 comes first and is the machine shown at the start; AB is the
        // second.
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nResolution=" + std::to_string(breite) + "\nLanguage=" + sprache +
                            "\n" + stufen + "Machines=2\n[Machines]\n"
                            "Designation1=X7\nDesignation2=AB\n");
        ASSERT_EQ(aufbauen(panel.ordner(), bediener), "");
        plattform::Plattform::instanz().setzeAenderungen(log);
        // Without an operator the test does not wait for an active window.
        if (!bediener) return;
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }
    // Taken down here because `panel` and `log` are members of this class and are destroyed before
    // the base class that holds the running panel.
    ~Ansicht() override { abbauen(); }

    // Runs `oeffnen` and `schritt` on the change log view once it shows; closes it with its
    // Close key when the step left it open. False when no view showed.
    static bool inAnsicht(const std::function<void()>& oeffnen,
                          const std::function<void(Aenderungsansicht&)>& schritt) {
        return imDialog<Aenderungsansicht>(oeffnen, schritt, [](Aenderungsansicht& ansicht) {
            QTest::mouseClick(ansicht.findChild<QPushButton*>("Schliessen"), Qt::LeftButton);
        });
    }
    // Opens the view the way the panel does and expects the control to report that it was shown. A
    // test that expects no view has to call aenderungenZeigen() itself.
    bool zeigen(const std::function<void(Aenderungsansicht&)>& schritt) {
        return inAnsicht([&] { EXPECT_TRUE(steuerung->aenderungenZeigen()); }, schritt);
    }
    // The list's rows as shown: each its columns joined by " | ".
    static std::vector<std::string> zeilen(Aenderungsansicht& ansicht) {
        return baumzeilen(*ansicht.findChild<QTreeWidget*>("Eintraege"));
    }
    // Chooses the entry `text` of the chooser `name`, as a tap on it in the open list does.
    static void waehlen(Aenderungsansicht& ansicht, const char* name, const QString& text) {
        auto* wahl = ansicht.findChild<QComboBox*>(name);
        ASSERT_NE(wahl, nullptr) << name;
        // findText() compares the whole text by default, so "Zeit 1" does not find "Zeit 10". It
        // gives -1 for an entry that is missing, which the next check reports with the text looked
        // for.
        const int i = wahl->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        // Emits currentIndexChanged when the index really changes, and that is what makes the view
        // filter anew before the next check reads the list.
        wahl->setCurrentIndex(i);
    }
    static QString meldung(Aenderungsansicht& ansicht) {
        return ansicht.findChild<QLabel*>("Meldung")->text();
    }
    // Looks for a part of a note rather than the whole, so a test need not know what else the line
    // holds.
    bool notiert(const std::string& teil) {
        for (const std::string& n : dienste->protokoll().hinweise())
            if (n.find(teil) != std::string::npos) return true;
        return false;
    }

    Testpanel panel;
    // Created with the fixture, before starten(), so a test can fill it first. It outlives each
    // rebuild of the panel and keeps its entries and its record of calls.
    std::shared_ptr<Testaenderungen> log = std::make_shared<Testaenderungen>();
};

TEST_F(Ansicht, ZeigtDieEintraegeDerGezeigtenMaschineNeuesteZuerstInOrtszeit) {
    // Set before the view opens, as the expected times are local ones.
    Ortszeit zone("XYZ-3");
    // Four cases in one list: an accepted write, a refused one with nobody logged in, a limits
    // change whose date moves to the next day in local time, and an entry of the other machine
    // that must not appear.
    log->bestand = {
        eintrag(4, "2026-07-01T10:00:00Z", "meister", 5, "Zeit 2", "1500", "2000", "2000"),
        eintrag(3, "2026-07-01T09:59:30Z", "", 0, "Zeit 1", "100", "250", "", "value refused"),
        eintrag(2, "2026-06-30T22:15:05Z", "meister", 5, "#12 Zeit 2", "100", "200", "200", "",
                Aenderung::Art::Grenzen),
        eintrag(1, "2026-06-30T08:00:00Z", "anna", 2, "Zeit 1", "7", "8", "8", "",
                Aenderung::Art::Schreiben, "AB"),
    };
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        EXPECT_EQ(zeilen(ansicht),
                  (std::vector<std::string>{
                      "01.07.26\n13:00:00 | meister | 5 | Zeit 2 | 1500 → 2000 | ms | "
                      "bestätigt: 2000",
                      "01.07.26\n12:59:30 | kein Benutzer | 0 | Zeit 1 | 100 → 250 | ms | "
                      "abgelehnt: value refused",
                      "01.07.26\n01:15:05 | meister | 5 | #12 Zeit 2 | Obere Grenze:\n100 → 200 |  | "
                      "bestätigt: 200"}))
            << "X7's entries only, newest first, in local time (UTC+3) and German";
        EXPECT_EQ(meldung(ansicht), "");
        EXPECT_EQ(ansicht.windowTitle(), "Änderungen an X7");
    }));
    // A single query for the whole opening, capped at 1000 entries and already limited to the
    // machine shown.
    ASSERT_EQ(log->gefragt.size(), 1u);
    EXPECT_EQ(log->gefragt[0], (std::pair<std::string, std::size_t>{"X7", 1000}));
    // The other machine shows its own.
    ASSERT_TRUE(steuerung->naechsteMaschine());
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        ASSERT_EQ(zeilen(ansicht).size(), 1u);
        // The first 26 characters reach just past the user: 8 for the date, the line break, 8 for
        // the time, 3 for the separator, 4 for "anna" and 2 for " |". 08:00Z is shown as 11:00.
        EXPECT_EQ(zeilen(ansicht)[0].substr(0, 26), "30.06.26\n11:00:00 | anna |");
    }));
    EXPECT_EQ(log->gefragt.back().first, "AB");
}

// At every resolution and in every language the list's columns fit the view, so no entry's
// outcome is cut or scrolled out of sight, and its scroll bars are half a key across for a
// finger. A limits entry names the column as the limits panel does, the timers' unit is the
// language's, and the arrow points from old to new the way the language reads.
TEST_F(Ansicht, DieListePasstInJedeBreiteUndSprache) {
    // Chosen for width: a long user name, a value that was not read back, a limits entry and a
    // long refusal. They are set once, as the same log serves all nine panels built below.
    log->bestand = {
        eintrag(3, "2026-07-01T10:00:00Z", "meister", 5, "Vorwärmen", "1500", "3000", "3000"),
        eintrag(2, "2026-07-01T09:59:00Z", "schichtleiter2", 0, "Aufheizen", "100",
                "250", "?", Aenderung::NichtZurueckgelesen),
        eintrag(1, "2026-07-01T09:58:00Z", "meister", 5, "#12 Vorwärmen", "0.1", "0.2", "0.2", "",
                Aenderung::Art::Grenzen),
        eintrag(0, "2026-07-01T09:57:00Z", "meister", 5, "Vorwärmen", "1500", "3000", "",
                "the machine was not reachable: line: machine X7 did not answer within 2000 ms")};
    // Index 2 is the limits entry, which eintrag() gave the element "Max". Its replacement is a
    // limit with a longer name, shown as "Absolutes Minimum:" in German.
    log->bestand[2].element = "abs_min";
    const struct {
        const char* sprache;
        const char* pfeil;
        const char* grenze;
        const char* einheit;
    } sprachen[] = {{"de", " → ", "Absolutes Minimum:\n0.1 → 0.2", "ms"},
                    {"en", " → ", "Absolute minimum:\n0.1 → 0.2", "ms"},
                    {"ar", " ← ", "الحد الأدنى المطلق:\n0.1 ← 0.2", "م.ث"}};
    for (int breite : {800, 1024, 1280})
        for (const auto& s : sprachen) {
            SCOPED_TRACE(std::to_string(breite) + " " + s.sprache);
            ASSERT_NO_FATAL_FAILURE(starten(breite, s.sprache));
            // The key size follows from the panel's width, so the least thickness of the scroll
            // bars is worked out anew for each resolution.
            const int taste = plattform::Bedienmass(breite).taste();
            ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
                auto* liste = ansicht.findChild<QTreeWidget*>("Eintraege");
                ASSERT_EQ(liste->topLevelItemCount(), 4);
                // A line's refusal of the panel's own, in the language, without the line's
                // English words.
                EXPECT_EQ(liste->topLevelItem(3)->text(6),
                          plattform::sprachtextQt("Panel.LogRefused", "")
                              .arg(plattform::sprachtextQt("Panel.LogNotReachable", "")));
                // Column 4 holds the change and column 5 the unit. In Arabic the text still runs
                // from old to new in memory, but the arrow is the one that points left.
                EXPECT_EQ(liste->topLevelItem(0)->text(4).toStdString(),
                          std::string("1500") + s.pfeil + "3000");
                EXPECT_EQ(liste->topLevelItem(0)->text(5).toStdString(), s.einheit);
                EXPECT_EQ(liste->topLevelItem(2)->text(4).toStdString(), s.grenze);
                // Summing the sections catches columns that are too wide even if the scroll bar is
                // merely switched off; the check of the bar alone would pass then.
                int spalten = 0;
                for (int i = 0; i < liste->columnCount(); ++i)
                    spalten += liste->header()->sectionSize(i);
                EXPECT_LE(spalten, liste->viewport()->width()) << "columns wider than the list";
                EXPECT_FALSE(liste->horizontalScrollBar()->isVisible());
                // The size hint is used because a bar that is not needed is hidden, and its real
                // size would say nothing.
                EXPECT_GE(liste->verticalScrollBar()->sizeHint().width(), taste / 2);
                EXPECT_GE(liste->horizontalScrollBar()->sizeHint().height(), taste / 2);
            }));
        }
}

TEST_F(Ansicht, ZeileUndBenutzerGrenzenDieListeAufGenauDiePassendenEin) {
    // The new values tell the entries apart in the checks below; only the first two share one,
    // "2", and they differ in both row and user.
    log->bestand = {
        eintrag(6, "2026-07-01T10:06:00Z", "meister", 5, "Zeit 10", "1", "2", "2"),
        eintrag(5, "2026-07-01T10:05:00Z", "anna", 2, "Zeit 2", "1", "2", "2"),
        eintrag(4, "2026-07-01T10:04:00Z", "", 0, "Zeit 2", "1", "3", "3"),
        eintrag(3, "2026-07-01T10:03:00Z", "meister", 5, "Zeit 2", "1", "4", "4"),
        eintrag(2, "2026-07-01T10:02:00Z", "anna", 2, "Zeit 10", "1", "5", "5"),
        eintrag(1, "2026-07-01T10:01:00Z", "meister", 5, "Zeit 1", "1", "6", "6"),
    };
    ASSERT_NO_FATAL_FAILURE(starten(800));
    // Reduces each row shown to its new value. The arrow takes three bytes in UTF-8 and a space
    // follows, so the value starts 4 bytes after the arrow is found; one byte is enough, as the
    // values have one digit.
    auto neu = [](Aenderungsansicht& a) {
        std::vector<std::string> werte;
        for (const std::string& z : zeilen(a)) werte.push_back(z.substr(z.find("→") + 4, 1));
        return werte;
    };
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        auto* zeilenwahl = ansicht.findChild<QComboBox*>("Zeilenwahl");
        auto* benutzerwahl = ansicht.findChild<QComboBox*>("Benutzerwahl");
        QStringList z, b;
        for (int i = 0; i < zeilenwahl->count(); ++i) z << zeilenwahl->itemText(i);
        for (int i = 0; i < benutzerwahl->count(); ++i) b << benutzerwahl->itemText(i);
        // Plain text order would put "Zeit 10" before "Zeit 2". An empty user in the log gets an
        // entry of its own in the other chooser, under the words the list uses for it.
        EXPECT_EQ(z, QStringList({"Alle", "Zeit 1", "Zeit 2", "Zeit 10"}))
            << "All first, each row once, by number";
        EXPECT_EQ(b, QStringList({"Alle", "anna", "kein Benutzer", "meister"}));
        // Entries a finger picks.
        for (QComboBox* wahl : {zeilenwahl, benutzerwahl}) {
            // 48 pixels is the least height expected of a key on a panel 800 wide.
            EXPECT_GE(wahl->height(), 48);
            EXPECT_GE(wahl->view()->sizeHintForRow(1), 48) << wahl->objectName().toStdString();
        }
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"2", "2", "3", "4", "5", "6"}));
        // From here each choice adds to the one before, as a chooser keeps its entry until it is
        // changed. "Zeit 2" leaves 2, 3 and 4; "meister" on top leaves 4; "Alle" for the row
        // brings back all three of meister's entries, 2, 4 and 6.
        waehlen(ansicht, "Zeilenwahl", "Zeit 2");
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"2", "3", "4"}));
        waehlen(ansicht, "Benutzerwahl", "meister");
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"4"})) << "both at once";
        waehlen(ansicht, "Zeilenwahl", "Alle");
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"2", "4", "6"}));
        waehlen(ansicht, "Benutzerwahl", "kein Benutzer");
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"3"})) << "nobody logged in";
        waehlen(ansicht, "Zeilenwahl", "Zeit 10");
        EXPECT_TRUE(zeilen(ansicht).empty()) << "no such entry";
        // The row is still "Zeit 10", so its two entries come back, one by meister and one by
        // anna.
        waehlen(ansicht, "Benutzerwahl", "Alle");
        EXPECT_EQ(neu(ansicht), (std::vector<std::string>{"2", "5"}));
    }));
}

TEST_F(Ansicht, EinUnlesbaresProtokollNenntSeinenGrundStattEinerLeerenListe) {
    ASSERT_NO_FATAL_FAILURE(starten());
    // The log fails only once the panel is running, and the view must pass on the reason word for
    // word after its own German sentence.
    log->fehler = "file is not a database";
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        EXPECT_EQ(meldung(ansicht),
                  "Das Änderungsprotokoll kann nicht gelesen werden. file is not a database");
        EXPECT_TRUE(zeilen(ansicht).empty());
    }));
    log->fehler.clear();
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        EXPECT_EQ(meldung(ansicht), "Für X7 ist keine Änderung verzeichnet.")
            << "readable, but empty: said so";
    }));
    // With no log at all the view still opens and gives a reason of its own, so this case differs
    // both from a failed read and from an empty log.
    plattform::Plattform::instanz().setzeAenderungen(nullptr);
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        EXPECT_EQ(meldung(ansicht), "Das Änderungsprotokoll kann nicht gelesen werden. Dieses "
                                    "Panel führt kein Änderungsprotokoll.");
    }));
}

TEST_F(Ansicht, ZuruecknehmenFragtDieSeiteUndZeigtIhreAblehnung) {
    log->bestand = {eintrag(1, "2026-07-01T10:00:00Z", "meister", 5, "Zeit 2", "1", "2", "2")};
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
        QTest::mouseClick(ansicht.findChild<QPushButton*>("Zuruecknehmen"), Qt::LeftButton);
        EXPECT_TRUE(ansicht.isVisible()) << "refused: the view stays";
        // The page's own answer, as it gives it when asked directly.
        const std::string erwartet = fenster->seite()->letztesSchreibenZuruecknehmen().meldung;
        EXPECT_FALSE(erwartet.empty());
        EXPECT_EQ(meldung(ansicht).toStdString(), erwartet);
        EXPECT_EQ(zeilen(ansicht).size(), 1u) << "the list stays as it was";
        // Nothing else of the panel's runs while the view is open.
        EXPECT_FALSE(steuerung->maschineWaehlen(2));
    }));
    EXPECT_EQ(steuerung->maschine(), 1);
    EXPECT_TRUE(steuerung->maschineWaehlen(2)) << "closed: the panel acts again";
}

// Builds the view itself with an undo function of its own, so that both outcomes can be set
// without a real write to take back.
TEST_F(Ansicht, EinGelungenesZuruecknehmenSchliesstDieAnsicht) {
    ASSERT_NO_FATAL_FAILURE(starten());
    int gefragt = 0;
    const struct {
        plattform::Vorschlagsergebnis ergebnis;
        // -1 is no result of a dialog; it marks the case where the view must stay open after the
        // key.
        int erwartet;
    } faelle[] = {{{true, ""}, QDialog::Accepted}, {{false, "Zeit 2 changed since"}, -1}};
    for (const auto& f : faelle) {
        Aenderungsansicht ansicht(fenster.get(), "X7", [&] {
            ++gefragt;
            return f.ergebnis;
        });
        // Starts at a value exec() does not return here, so a view that never ran cannot pass for
        // a closed one.
        int ergebnis = -1;
        ASSERT_TRUE(inAnsicht([&] { ergebnis = ansicht.exec(); },
                              [&](Aenderungsansicht& offen) {
                                  QTest::mouseClick(offen.findChild<QPushButton*>("Zuruecknehmen"),
                                                    Qt::LeftButton);
                                  if (f.erwartet == -1) {
                                      EXPECT_TRUE(offen.isVisible());
                                      EXPECT_EQ(meldung(offen), "Zeit 2 changed since");
                                  }
                              }));
        // A successful undo ends exec() with Accepted from within the click. After a refusal the
        // view is still open when the step ends, so inAnsicht() presses Close and exec() gives
        // Rejected.
        if (f.erwartet != -1) EXPECT_EQ(ergebnis, f.erwartet);
        else EXPECT_EQ(ergebnis, QDialog::Rejected) << "closed with Close";
    }
    // One call for each case: the key asks once, and Close does not ask.
    EXPECT_EQ(gefragt, 2);
}

TEST_F(Ansicht, TastenUndWaehlerEineDaumenbreiteUndArabischGespiegelt) {
    log->bestand = {eintrag(1, "2026-07-01T10:00:00Z", "meister", 5, "Zeit 2", "1", "2", "2")};
    const struct {
        // The least height of a key in pixels for each panel width, growing with the width.
        int breite, hoehe;
        const char* sprache;
    } faelle[] = {{800, 48, "de"}, {1024, 61, "en"}, {1280, 77, "ar"}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.breite);
        ASSERT_NO_FATAL_FAILURE(starten(f.breite, f.sprache));
        ASSERT_TRUE(zeigen([&](Aenderungsansicht& ansicht) {
            int tasten = 0;
            for (const QAbstractButton* b : ansicht.findChildren<QAbstractButton*>()) {
                // Leaves out buttons that would stay hidden even with the view shown, so they
                // count neither as keys nor against the sizes.
                if (!b->isVisibleTo(&ansicht)) continue;
                ++tasten;
                EXPECT_GE(b->height(), f.hoehe) << b->objectName().toStdString();
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                    << b->objectName().toStdString() << ": its label is cut";
                // The corner is mapped into the view's coordinates first, as a button's own
                // position is relative to its direct parent.
                EXPECT_TRUE(ansicht.rect().contains(QRect(b->mapTo(&ansicht, QPoint()), b->size())))
                    << b->objectName().toStdString();
            }
            EXPECT_EQ(tasten, 2) << "Undo and Close";
            for (const char* name : {"Zeilenwahl", "Benutzerwahl"})
                EXPECT_GE(ansicht.findChild<QComboBox*>(name)->height(), f.hoehe) << name;
            // Both frames are in screen coordinates, so they can be compared directly.
            EXPECT_TRUE(fenster->frameGeometry().contains(ansicht.frameGeometry()))
                << "over the panel's window";
            EXPECT_EQ(ansicht.layoutDirection(),
                      std::string(f.sprache) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            // The search goes through all levels, but only direct children of the view must have a
            // name; the inner parts that Qt's own widgets create are passed over.
            for (QObject* kind : ansicht.findChildren<QWidget*>())
                if (!kind->parent()->inherits("QComboBox") && kind->parent() == &ansicht)
                    EXPECT_FALSE(kind->objectName().isEmpty())
                        << kind->metaObject()->className() << " has no name";
        }));
    }
}

TEST_F(Ansicht, OhneBedienerOeffnetSichKeineAnsicht) {
    ASSERT_NO_FATAL_FAILURE(starten(1024, "de", false));
    // Called directly, as the call must return at once with false instead of waiting in a dialog
    // that nobody would close.
    EXPECT_FALSE(steuerung->aenderungenZeigen());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(notiert("the change log of X7 is not shown: nobody is there to read it"));
    EXPECT_TRUE(log->gefragt.empty()) << "nothing read for nobody";
}

// An open view holds no level: the log-out after the time without input ends it, as nobody
// is at the panel to close it.
TEST_F(Ansicht, DieAbmeldungOhneEingabeSchliesstDieAnsicht) {
    // Start level 0 makes the log-out visible as a fall from 5 to 0, and one second keeps the wait
    // short.
    ASSERT_NO_FATAL_FAILURE(starten(1024, "de", true, "StartLevel=0\nLogoutAfter=1\n"));
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    ASSERT_EQ(steuerung->stufe(), 5);
    int stufeInDerAnsicht = -1;
    bool vonSelbstZu = false;
    ASSERT_TRUE(inAnsicht([&] { EXPECT_TRUE(steuerung->aenderungenZeigen()); },
                          [&](Aenderungsansicht& ansicht) {
                              stufeInDerAnsicht = steuerung->stufe();
                              // qWaitFor() keeps handling events, so the log-out can happen while
                              // this step waits. After 5 seconds it gives up, inAnsicht() closes
                              // the view, and the test fails instead of hanging.
                              vonSelbstZu = QTest::qWaitFor([&] { return !ansicht.isVisible(); },
                                                            5000);
                          }));
    EXPECT_EQ(stufeInDerAnsicht, 5);
    EXPECT_TRUE(vonSelbstZu) << "the view ended by the log-out";
    // The level is waited for, not read at once, as it need not have fallen yet when the view is
    // gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 5000));
    EXPECT_TRUE(notiert("logged out after 1 s without input"));
}

// The idle log-out also ends what a dialog opened over itself: the recipe name's keyboard would
// otherwise keep its own loop, the page busy and the level logged in until someone came.
TEST_F(Ansicht, DieAbmeldungOhneEingabeSchliesstAuchDieTastaturUeberDenRezepten) {
    ASSERT_NO_FATAL_FAILURE(starten(1024, "de", true, "StartLevel=0\nLogoutAfter=1\n"));
    std::string fehler;
    ASSERT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    bool tastatur = false, vonSelbstZu = false;
    int stufeDabei = -1;
    // One timer taps the name once the dialog shows; another watches the keyboard, as the
    // tap's own timer waits inside the keyboard's loop.
    QTimer takt, wache;
    QObject::connect(&takt, &QTimer::timeout, [&] {
        auto* rezepte = qobject_cast<host::Rezeptdialog*>(QApplication::activeModalWidget());
        // The tap waits until the dialog's window is really on the screen. While another dialog or
        // none is on top the cast gives null, and the timer tries again 20 ms later.
        if (rezepte == nullptr || !rezepte->windowHandle() || !rezepte->windowHandle()->isExposed())
            return;
        QTest::mouseClick(rezepte->findChild<QLineEdit*>("Rezeptname"), Qt::LeftButton);
    });
    QObject::connect(&wache, &QTimer::timeout, [&] {
        auto* eingabe = qobject_cast<plattform::Texteingabe*>(QApplication::activeModalWidget());
        // The flag lets the watch run once only, so a later tick does not overwrite what the first
        // one found.
        if (eingabe == nullptr || tastatur) return;
        tastatur = true;
        stufeDabei = steuerung->stufe();
        vonSelbstZu = QTest::qWaitFor([&] { return !eingabe->isVisible(); }, 5000);
        if (!vonSelbstZu) eingabe->reject();  // the test goes on, and tells
    });
    // Both timers must run before rezepteZeigen(), which returns only when the dialog has closed;
    // nothing after it could still tap or watch.
    wache.start(20);
    takt.start(20);
    steuerung->rezepteZeigen();
    // Stopped as soon as the dialog is gone, so that neither timer acts during the wait for the
    // level below.
    takt.stop();
    wache.stop();
    EXPECT_TRUE(tastatur) << "the keyboard opened";
    EXPECT_EQ(stufeDabei, 5);
    EXPECT_TRUE(vonSelbstZu) << "the keyboard ended by the log-out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 5000));
    EXPECT_TRUE(notiert("logged out after 1 s without input"));
}

}  // namespace
}  // namespace zyklora::test
