/*
 * Operator work on the parameter page is played through here, from a key or tap to what the
 * machine, the preset database and the line's file hold afterwards. Settings such as zeilen,
 * programm and mitTabelle are made first, because showing the page reads them; then values are
 * typed, F10 or key 10 is OK and F11 is ESC. Faults are put in on the way: damaged or locked
 * databases, refused writes, a second panel, a changed value while a question is open, a killed
 * process. Times are held in ms with row 1 at element 0, counters as 16-bit words with row 21 at
 * element 0.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "config/PresetDatenbank.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/services/ProfilDatei.h"
#include "tests/editing/Bedienung.h"
#include "tests/fixtures/Neudateien.h"
#include "tests/fixtures/OhneRechte.h"

namespace zyklora::test {
namespace {

using plattform::Wert;

class Schreiben : public Bedienung {
  protected:
    // Looks for a part of one text, so a message is pinned by its telling words and not by its
    // full wording. An empty part is found in any text.
    bool enthaelt(const std::string& text, const std::string& teil) {
        return text.find(teil) != std::string::npos;
    }
};

// A preset database the page cannot read, in the ways a panel folder meets one.
struct Datenbankfall {
    const char* name;
    // Runs before the page is shown and leaves the folder in the state under test: the panel
    // writes raw files, the table runs SQL on the same database.
    std::function<void(const Testpanel&, const Presettabelle&)> anlegen;
};

TEST_F(Schreiben, OhneLesbareDatenbankNimmtKeineZeileEinenWertUndDieSeiteSagtEs) {
    const Datenbankfall faelle[] = {
        {"missing", [](const Testpanel&, const Presettabelle&) {}},
        {"empty file", [](const Testpanel& p, const Presettabelle&) { p.schreiben("Zyklora/Zyklora.mdb", ""); }},
        {"random bytes",
         [](const Testpanel& p, const Presettabelle&) { p.schreiben("Zyklora/Zyklora.mdb", std::string(4096, '\x5a')); }},
        {"an Access file",
         [](const Testpanel& p, const Presettabelle&) {
             // The length is given because the text starts with a zero byte, where a plain C
             // string would end. The 19 are 4 bytes and the 15 characters up to "DB"; the zeros
             // after it come from the second string.
             p.schreiben("Zyklora/Zyklora.mdb",
                               std::string("\0\1\0\0Standard Jet DB\0", 19) + std::string(2000, 0));
         }},
        {"no table",
         [](const Testpanel& p, const Presettabelle& t) {
             // SQLite takes a file of zero length for an empty database, so the statement that
             // follows can create its table in it. The file then opens without error and still
             // lacks the presets.
             p.schreiben("Zyklora/Zyklora.mdb", "");
             t.sql("CREATE TABLE andere (x INTEGER)");
         }},
        {"no records of this machine",
         [](const Testpanel& p, const Presettabelle& t) {
             // Structure and values are in order here, but the records belong to AB. A read that
             // succeeds and finds nothing for the machine in use has to lock the rows just as a
             // failed one does.
             p.schreiben("Zyklora/Zyklora.mdb", "");
             t.anlegen(Presettabelle::maschine("AB"));
         }},
    };
    for (const Datenbankfall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Turned off so that the page meets what anlegen leaves and not a good table.
        mitTabelle = false;
        f.anlegen(panel, tabelle);
        zeigen(1280, "StartLevel=0");
        EXPECT_FALSE(seite->zeilen().DefinitionenGelesen);
        for (int zeile : {1, 16, 21, 31})
            EXPECT_FALSE(seite->kinder().Sollwert[zeile]->Enabled()) << "row " << zeile;
        EXPECT_EQ(hinweis(),
                  "The preset definitions could not be read: no value can be entered.");
        // Even a tap that reaches the page opens a keypad that takes nothing.
        seite->Sollwert_MouseDown(1);
        ASSERT_TRUE(maske().isVisible());
        tippen("99999");
        EXPECT_FALSE(maske().findChild<QToolButton*>("OK")->isEnabled());
        EXPECT_EQ(meldungstext().toStdString(), plattform::Eingabemodell::keineGrenzen());
        // Return is pressed although OK is disabled, to show that the key is no way round the
        // button. Escape then closes the keypad, and the time must still be the 1000 ms it started
        // with.
        QTest::keyClick(&maske(), Qt::Key_Return);
        QTest::keyClick(&maske(), Qt::Key_Escape);
        EXPECT_FALSE(seite->eingabe().Geaendert);
        EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1000}));
        // The page ends before its database is removed, so each case starts with a new page and
        // without a file. In the case "missing" there is nothing to remove, and remove() then just
        // returns false.
        beenden();
        std::filesystem::remove(panel.pfad("Zyklora/Zyklora.mdb"));
    }
}

TEST_F(Schreiben, EineVonAnderenGesperrteDatenbankBeimStartSperrtDieSeite) {
    tabelle.anlegen(zeilen);
    mitTabelle = false;
    sqlite3* sperre = nullptr;
    ASSERT_EQ(sqlite3_open(panel.pfad("Zyklora/Zyklora.mdb").c_str(), &sperre), SQLITE_OK);
    // The exclusive transaction takes its lock at once and not at the first write, so the page's
    // read finds the database busy. The table itself is good, which makes the lock the one reason
    // for the failure.
    ASSERT_EQ(sqlite3_exec(sperre, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // How long the page waits for a lock is a static value. It is cut to 100 ms to keep the test
    // short and put back to 2000 below, or later tests would run with the short wait.
    MService::SperrWartezeitMs = 100;
    zeigen(1280, "StartLevel=5");
    sqlite3_exec(sperre, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(sperre);
    MService::SperrWartezeitMs = 2000;
    EXPECT_FALSE(seite->zeilen().DefinitionenGelesen);
    EXPECT_FALSE(seite->kinder().Sollwert[1]->Enabled());
    EXPECT_FALSE(hinweis().empty());
    // Showing the page again is enough to read the definitions anew; no restart is needed once the
    // lock is gone.
    seite->UserControl_Show();
    EXPECT_TRUE(seite->zeilen().DefinitionenGelesen) << "free again: the next build reads it";
    EXPECT_TRUE(seite->kinder().Sollwert[1]->Enabled());
    EXPECT_EQ(hinweis(), "");
}

TEST_F(Schreiben, EinUnlesbaresFeldSperrtSeineZeileUndDasGrenzpanelBleibtZu) {
    zeigen();
    // SQLite stores a text, a NULL or a blob in a number column without complaint, so each of the
    // three statements leaves a field that is there but is no number. Ids are not row numbers
    // throughout: 2 and 3 are rows 2 and 3, but 17 is row 21.
    tabelle.sql("UPDATE PRESET_DEFS SET Max = 'abc' WHERE id = 2");
    tabelle.sql("UPDATE PRESET_DEFS SET Pass = NULL WHERE id = 3");
    tabelle.sql("UPDATE PRESET_DEFS SET abs_max = x'00ff' WHERE id = 17");
    seite->UserControl_Show();
    for (int zeile : {2, 3, 21}) {
        SCOPED_TRACE(zeile);
        EXPECT_FALSE(seite->kinder().Sollwert[zeile]->Enabled());
        // Row 3 lost its level and not its limits, so its 102.000 is still shown though the row is
        // locked. Rows 2 and 21 each lost a limit and show none.
        EXPECT_EQ(seite->kinder().Sollwert[zeile]->obereGrenze(), zeile == 3 ? "102.000" : "")
            << "limits only where they are known";
    }
    EXPECT_TRUE(seite->kinder().Sollwert[1]->Enabled()) << "the other rows stay open";
    taste(Qt::Key_F4);
    seite->Sollwert_MouseDown(2);
    EXPECT_FALSE(ini().isVisible()) << "no limits of another row are offered";
    EXPECT_EQ(seite->eingabe().AktZeile, 0);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "no readable limits or level"));
    EXPECT_TRUE(seite->kinder().Sollwert[1]->Enabled()) << "the rows are open again";
    // A confirmation without a row changes nothing and is reported.
    const auto vorher = tabelle.inhalt();
    // The panel never opened, so its confirmation is called directly while AktZeile is 0, which
    // stands for no row. The report joins the method's name and the error number, and the table is
    // compared as a whole to show that no other row was hit instead.
    seite->IniEingabe_EingabeFertig();
    EXPECT_EQ(tabelle.inhalt(), vorher);
    EXPECT_EQ(berichte().back(), "IniEingabe_EingabeFertig:9");
}

TEST_F(Schreiben, NachEinemMaschinenwechselGiltKeineGrenzeDerVorigenMaschine) {
    // Both machines share one table and differ in machine_type. AB gets 240 for its maximum in
    // every row, a value X7 has nowhere in this test, so a limit carried over from AB would be
    // recognised.
    std::vector<Presetzeile> beide = Presettabelle::maschine("X7");
    for (Presetzeile z : Presettabelle::maschine("AB")) {
        z.max = 240;
        beide.push_back(z);
    }
    zeilen = beide;
    zeigen(1280, "StartLevel=5\nCurrentMachine=2");
    ASSERT_EQ(seite->sitzung().MaschinenBez, "AB");
    EXPECT_EQ(seite->kinder().Sollwert[1]->obereGrenze(), "240.000");
    // X7's row 1 is damaged while AB is shown. After the restart with mitTabelle off the page has
    // no readable maximum for that row, and must show an empty one and not keep 240.
    tabelle.sql("UPDATE PRESET_DEFS SET Max = 'abc' WHERE machine_type = 'X7' AND id = 1");
    beenden();
    mitTabelle = false;
    zeigen(1280, "StartLevel=5\nCurrentMachine=1");
    ASSERT_EQ(seite->sitzung().MaschinenBez, "X7");
    EXPECT_EQ(seite->kinder().Sollwert[1]->obereGrenze(), "") << "not AB's 240";
    EXPECT_FALSE(seite->kinder().Sollwert[1]->Enabled());
    EXPECT_EQ(seite->kinder().Sollwert[2]->obereGrenze(), "101.000") << "X7's own limits";
}

// The limits panel with named failure modes: its active flag or its upper limit fails.
class StoerbareIniEingabe : public plattform::QtIniEingabe {
  public:
    using QtIniEingabe::QtIniEingabe;
    // With both flags off the panel behaves as its base class. A test turns one on just for the
    // call that is to fail.
    bool aktivFehlt = false, maxFehlt = false;
    bool IniAktiv() const override {
        if (aktivFehlt) throw plattform::LaufzeitFehler::klassisch(438, "Teststoerung");
        return QtIniEingabe::IniAktiv();
    }
    void setIniMax(double wert) override {
        // Thrown before the base class is called, so the panel keeps the maximum it had. That is
        // the dangerous state: the limit of the row opened before is still in it.
        if (maxFehlt) throw plattform::LaufzeitFehler::klassisch(438, "Teststoerung");
        QtIniEingabe::setIniMax(wert);
    }
};

class MitStoerbarerIniEingabe : public plattform::QtSeitenContainer {
  public:
    // Null until the page has asked the container for its limits panel.
    StoerbareIniEingabe* ini = nullptr;
    plattform::IniEingabe* erzeugeIniEingabe(const plattform::Entwurf& e) override {
        ini = merken(new StoerbareIniEingabe(e, twipsProPixelX(), twipsProPixelY(), this));
        return ini;
    }
};

TEST_F(Schreiben, DasGrenzpanelOeffnetNurMitAllenGrenzenSeinerZeile) {
    panel.panelIni(1280, "StartLevel=5");
    tabelle.anlegen(zeilen);
    auto eigener = std::make_unique<MitStoerbarerIniEingabe>();
    StoerbareIniEingabe* stoerbar = nullptr;
    {
        // The plain pointer is taken before the move, since eigener is empty afterwards. The panel
        // can be fetched only after starten(), because the page has it made while it is being
        // built.
        MitStoerbarerIniEingabe* c = eigener.get();
        starten(std::move(eigener));
        stoerbar = c->ini;
    }
    container->show();
    seite->UserControl_Show();
    seite->Fußzeile_TasteClick(4);
    ASSERT_TRUE(seite->eingabe().GrenzModus);
    seite->Sollwert_MouseDown(5);
    ASSERT_TRUE(stoerbar->isVisible());
    // Row 5's maximum is kept for comparison: after the failed load for row 6 the panel still
    // holds this number, so staying closed is what keeps it from the operator.
    const double max5 = stoerbar->IniMax();
    QTest::mouseClick(stoerbar->findChild<QToolButton*>("IniESC"), Qt::LeftButton);

    stoerbar->maxFehlt = true;
    // Limits mode outlasts both the ESC and this failed load, so no further key 4 is needed here.
    // The next key 4 therefore turns the mode off, and a tap then opens the keypad.
    seite->Sollwert_MouseDown(6);
    EXPECT_FALSE(stoerbar->isVisible()) << "row 5's upper limit is never offered for row 6";
    EXPECT_DOUBLE_EQ(stoerbar->IniMax(), max5);
    EXPECT_EQ(seite->eingabe().AktZeile, 0);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "could not be loaded")) << letzteMeldung();
    EXPECT_EQ(berichte().back(), "Sollwert_MouseDown:438");
    EXPECT_TRUE(seite->kinder().Sollwert[1]->Enabled()) << "the rows are open again";
    stoerbar->maxFehlt = false;

    // Both panel flags are read before a tap is decided, also with the keypad open: the second
    // one's failure is told.
    seite->Fußzeile_TasteClick(4);
    ASSERT_FALSE(seite->eingabe().GrenzModus);
    seite->Sollwert_MouseDown(5);
    ASSERT_TRUE(seite->kinder().Eingabemaske->MaskeAktiv());
    const std::size_t vorher = berichte().size();
    stoerbar->aktivFehlt = true;
    seite->Sollwert_MouseDown(7);
    stoerbar->aktivFehlt = false;
    // The new report is looked up by the count taken before the tap, so the failure of row 6,
    // which has the same text, cannot be mistaken for it. The check on the size keeps the index in
    // range.
    ASSERT_GT(berichte().size(), vorher);
    EXPECT_EQ(berichte()[vorher], "Sollwert_MouseDown:438");
}

struct Rundungsfall {
    // The typed text is in the unit the row shows; ms is what the machine must hold after OK.
    int zeile;
    const char* getippt;
    std::optional<int32_t> ms;  // nothing: refused
};

TEST_F(Schreiben, EinEintragWirdGeprueftUndGeschriebenWieDieZeileIhnZeigt) {
    // Format 2 makes row 3 minutes and format 3 makes row 4 hours, while rows 1 and 16 stay in
    // seconds. So 240 in row 3 is 240 * 60000 = 14400000 ms, and 48 in row 4 is 48 * 3600000 =
    // 172800000 ms.
    programm = "[Machine1]\nZykloraFormat3=2\nZykloraFormat4=3\n";
    zeilen[2].max = 240;  // row 3, minutes: 3 … 240
    zeilen[3].max = 48;   // row 4, hours: 4 … 48
    zeigen();
    // An entry is rounded to the three decimals shown before it is checked and written. 240.0004
    // becomes 240.000 and passes, 240.001 stays above the limit and is refused. 3.9999 hours
    // become 4.000 and meet the minimum of 4, but 0.9994 becomes 0.999 and misses the minimum of
    // 1.
    const Rundungsfall faelle[] = {
        {3, "240.0004", 14400000}, {3, "240", 14400000}, {3, "3", 180000},
        {3, "240.001", {}},        {4, "48.0004", 172800000}, {4, "3.9999", 14400000},
        {4, "48.001", {}},         {1, "100", 100000},        {1, "1", 1000},
        {1, "100.0004", 100000},   {1, "0.9994", {}},         {16, "115", 115000},
    };
    for (const Rundungsfall& f : faelle) {
        SCOPED_TRACE(std::string("row ") + std::to_string(f.zeile) + ": " + f.getippt);
        tap(f.zeile);
        tippen(f.getippt);
        EXPECT_EQ(maske().findChild<QToolButton*>("OK")->isEnabled(), f.ms.has_value());
        QTest::keyClick(&maske(), Qt::Key_Return);
        if (!f.ms) {
            QTest::keyClick(&maske(), Qt::Key_Escape);
            EXPECT_FALSE(seite->eingabe().Geaendert);
            continue;
        }
        taste(Qt::Key_F10);
        EXPECT_EQ(maschine(Zeiten).element(static_cast<std::size_t>(f.zeile - 1)).alsLong(),
                  *f.ms);
    }
}

struct Zaehlerfall {
    // wort is the signed 16-bit value in the machine, gezeigt the number the row shows for it;
    // both are empty when the entry is refused. They differ above 32767: 65535 is held as -1.
    const char* getippt;
    std::optional<int16_t> wort;
    std::optional<int32_t> gezeigt;
};

TEST_F(Schreiben, EinZaehlerNimmtNurWasSeinWortHaelt) {
    // The limits alone would let 70000 through, so the refusal has to come from the size of the
    // word. Row 21 starts at 0 and can use it up to 65535; row 22 allows negative values, which
    // leaves it 32767 at the top.
    zeilen[16].abs_max = zeilen[16].max = 70000;  // row 21, as an old database may hold it
    zeilen[17].abs_min = zeilen[17].min = -100;   // row 22 can be negative
    zeilen[17].abs_max = zeilen[17].max = 40000;
    zeigen();
    // 65535 and 65536 lie on both sides of row 21's edge, and 40000 is within row 22's limits but
    // beyond its signed word. 12.5 gives 13: a counter is whole, and the half goes up and not to
    // the even 12.
    const std::pair<int, Zaehlerfall> faelle[] = {
        {21, {"70000", {}, {}}},          {21, {"65536", {}, {}}},
        {21, {"65535", -1, 65535}},       {21, {"0", 0, 0}},
        {22, {"40000", {}, {}}},          {22, {"32767", 32767, 32767}},
        {21, {"12.5", 13, 13}},
    };
    for (const auto& [zeile, f] : faelle) {
        SCOPED_TRACE(std::string("row ") + std::to_string(zeile) + ": " + f.getippt);
        tap(zeile);
        tippen(f.getippt);
        EXPECT_EQ(maske().findChild<QToolButton*>("OK")->isEnabled(), f.wort.has_value())
            << meldungstext().toStdString();
        if (!f.wort) {
            EXPECT_NE(meldungstext().indexOf(zeile == 21 ? "65535" : "32767"), -1)
                << "the real range: " << meldungstext().toStdString();
            QTest::keyClick(&maske(), Qt::Key_Escape);
            continue;
        }
        QTest::keyClick(&maske(), Qt::Key_Return);
        taste(Qt::Key_F10);
        EXPECT_EQ(maschine(Zaehler).element(static_cast<std::size_t>(zeile - 21)), Wert(*f.wort));
        EXPECT_EQ(seite->kinder().Sollwert[zeile]->value().alsLong(), *f.gezeigt);
    }

    // The limits panel keeps a counter's limits within the word as well.
    taste(Qt::Key_F4);
    tap(21);
    ASSERT_TRUE(ini().isVisible());
    ini().findChild<QLineEdit*>("Untere")->setText("0");
    ini().findChild<QLineEdit*>("Obere")->setText("70000");
    ini().findChild<QLineEdit*>("Stufe")->setText("5");
    // A refused confirmation leaves the panel open with its fields as typed, so only the upper
    // limit has to be corrected for the second try.
    EXPECT_FALSE(ini().bestaetigen());
    EXPECT_NE(ini().findChild<QLabel*>("IniMeldung")->text().indexOf("what the machine holds"), -1);
    ini().findChild<QLineEdit*>("Obere")->setText("65535");
    EXPECT_TRUE(ini().bestaetigen()) << "the absolute minimum and level 5 are allowed";
    EXPECT_EQ(seite->kinder().Sollwert[21]->obereGrenze(), "65535.000");
    EXPECT_EQ(seite->zeilen().ZeilenDef[21].Pass, 5);
}

TEST_F(Schreiben, NachOkZeigtDieSeiteWasDieMaschineHaelt) {
    zeigen();
    // The machine takes a counter but holds at most 500 of it.
    plattform->variablen().andersUebernommen[Zaehler] = [](const Wert& w) {
        Wert neu = w;
        for (std::size_t i = 0; i < neu.anzahl(); ++i)
            if (neu.element(i).alsLong() > 500) neu.setzeElement(i, Wert(int16_t{500}));
        return neu;
    };
    eingeben(21, "900");
    eingeben(1, "2.5");
    taste(Qt::Key_F10);
    EXPECT_EQ(seite->kinder().Sollwert[21]->value().alsLong(), 500) << "what the machine holds";
    EXPECT_EQ(seite->kinder().Sollwert[21]->ForeColor(), 0x0000C0) << "marked";
    EXPECT_EQ(seite->kinder().Sollwert[1]->value().alsLong(), 2500);
    EXPECT_EQ(seite->kinder().Sollwert[1]->ForeColor(), 0x000000) << "held as entered";
    EXPECT_TRUE(enthaelt(letzteMeldung(), "other values than entered"));
    EXPECT_TRUE(enthaelt(letzteMeldung(), "Counter 31: 500"));
    EXPECT_FALSE(seite->eingabe().Geaendert);
    // The change log confirms what the machine gave back, not what was written.
    const std::vector<plattform::Aenderung>& log = plattform->aenderungen().abgeschlossen;
    // The log has an entry for each changed element and not for each element of the arrays
    // written. For row 21 it keeps both sides: 900 as the new value and 500 as the confirmed one.
    ASSERT_EQ(log.size(), 2u);
    for (const plattform::Aenderung& a : log) {
        SCOPED_TRACE(a.element);
        EXPECT_EQ(a.bestaetigt, a.element == Zaehler + "[0]" ? "500" : "2500");
        EXPECT_EQ(a.neu, a.element == Zaehler + "[0]" ? "900" : "2500");
    }
}

TEST_F(Schreiben, ZweiPanelsAnEinerLinieBehaltenBeideAenderungen) {
    zeigen();
    // The other panel: a page of its own on the same line, opened at the same time.
    auto andererContainer = std::make_unique<plattform::QtSeitenContainer>();
    auto andere = std::make_unique<Zyklora>(*andererContainer);
    andere->UserControl_Initialize();
    andere->UserControl_Show();
    // An entry on the other panel's keypad: a tap on the row, one digit, OK.
    auto andereGibtEin = [&](int16_t zeile, const char* ziffer) {
        andere->Sollwert_MouseDown(zeile);
        auto* tasten = andererContainer->findChild<plattform::QtEingabemaske*>("Eingabemaske");
        tasten->findChild<QToolButton*>(ziffer)->click();
        tasten->findChild<QToolButton*>("OK")->click();
    };
    // Both pages have read the times before either writes. The first page's OK must put its row 1
    // into the array as the machine holds it then; with the array from its own start it would set
    // row 2 back and lose the 7000.
    andereGibtEin(2, "Ziffer7");
    eingeben(1, "3");
    andere->Fußzeile_TasteClick(10);
    ASSERT_EQ(maschine(Zeiten).element(1), Wert(int32_t{7000}));
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{3000}));
    EXPECT_EQ(maschine(Zeiten).element(1), Wert(int32_t{7000})) << "the other panel's change";
    EXPECT_EQ(seite->kinder().Sollwert[2]->value(), Wert(int32_t{7000})) << "shown after OK";

    // A row both entered: the operator is asked, with both values and the entry.
    andereGibtEin(1, "Ziffer9");
    eingeben(1, "4");
    auto* meldungen =
        dynamic_cast<plattform::QtMeldungen*>(&plattform::Plattform::instanz().meldungen());
    ASSERT_NE(meldungen, nullptr);
    // The other page last read row 1 before the 3 was written, so its OK meets a conflict too and
    // needs a yes. The answer is turned to no before this page's F10, which must then leave the 9
    // alone.
    meldungen->setAntwortOhneBediener(true);
    andere->Fußzeile_TasteClick(10);  // the other panel agrees to overwrite row 1 with 9
    meldungen->setAntwortOhneBediener(false);
    taste(Qt::Key_F10);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "changed on the machine"));
    EXPECT_TRUE(enthaelt(letzteMeldung(), "3 read, 9 on the machine now, 4 entered"))
        << letzteMeldung();
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{9000})) << "not overwritten";
    EXPECT_TRUE(seite->eingabe().Geaendert) << "the entry stays pending";
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    // The entry of 4 is still pending after the no, so a second OK with a yes writes it without
    // typing it again.
    meldungen->setAntwortOhneBediener(true);
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{4000})) << "overwritten when agreed";

    // A row only tapped is no entry: it keeps what the other panel writes meanwhile.
    eingeben(1, "5");
    tap(3);
    QTest::keyClick(&maske(), Qt::Key_Escape);
    tap(4);
    tippen("4");  // the value it has: no change
    QTest::keyClick(&maske(), Qt::Key_Return);
    andere->UserControl_Show();
    andereGibtEin(3, "Ziffer8");
    andere->Fußzeile_TasteClick(10);
    ASSERT_EQ(maschine(Zeiten).element(2), Wert(int32_t{8000}));
    // With no as the standing answer, a question about row 3 or 4 would add a message and also
    // keep the 5 of row 1 from being written, so the checks below would both notice it.
    meldungen->setAntwortOhneBediener(false);
    const std::size_t fragen = plattform->protokoll().meldungen().size();
    taste(Qt::Key_F10);
    EXPECT_EQ(plattform->protokoll().meldungen().size(), fragen) << "nothing to ask";
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{5000}));
    EXPECT_EQ(maschine(Zeiten).element(2), Wert(int32_t{8000})) << "the other panel's row 3";
    EXPECT_EQ(maschine(Zeiten).element(3), Wert(int32_t{4000}));
    andere.reset();
}

// Questions that run something while they are open, as a machine line runs on meanwhile.
class FragenMitFolgen : public plattform::Meldungen {
  public:
    std::vector<std::string> texte;
    // Called inside frage(), when the text is already recorded and the answer not yet given; left
    // empty, it is skipped. Each question is answered with yes, and shown messages land in the
    // same list of texts.
    std::function<void()> waehrendDerFrage;
    void zeige(const std::string& text) override { texte.push_back(text); }
    bool frage(const std::string& text) override {
        texte.push_back(text);
        if (waehrendDerFrage) waehrendDerFrage();
        return true;
    }
};

TEST_F(Schreiben, WasSichWaehrendDerFrageAendertWirdNeuGelesen) {
    zeigen();
    auto fragen = std::make_shared<FragenMitFolgen>();
    plattform::Plattform::instanz().setzeMeldungen(fragen);
    eingeben(1, "3");
    // Writes as another panel would: it reads the times, changes one element and writes the whole
    // array back, past the page under test.
    auto linieSetzt = [&](std::size_t element, int32_t ms) {
        Wert zeiten = maschine(Zeiten);
        zeiten.setzeElement(element, Wert(ms));
        int16_t status = 0;
        plattform->laufzeit().schreiben(Zeiten, zeiten, status);
    };
    linieSetzt(0, 9000);  // row 1 changed on the machine: OK asks
    int gefragt = 0;
    fragen->waehrendDerFrage = [&] {
        // While the question is open another panel writes row 2, and once more row 1.
        if (++gefragt == 1) {
            linieSetzt(1, 7000);
            linieSetzt(0, 9500);
        }
    };
    taste(Qt::Key_F10);
    EXPECT_EQ(gefragt, 2) << "asked again about row 1's newer value";
    ASSERT_EQ(fragen->texte.size(), 2u);
    EXPECT_TRUE(enthaelt(fragen->texte[1], "9 read, 9.5 on the machine now, 3 entered"))
        << fragen->texte[1];
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{3000}));
    EXPECT_EQ(maschine(Zeiten).element(1), Wert(int32_t{7000})) << "not written from a stale read";
}

// The review list runs the event loop as a question does: what another panel writes while it
// is open is neither overwritten nor logged from the read before it.
struct AenderungWaehrendDerPruefung {
    const char* name;
    // Counts from 0, so 0 is row 1, the row the operator has entered, and 1 is row 2.
    std::size_t element;  // changed by another panel while the first list is open
    int32_t ms;
    int fragen;           // lists and questions the operator sees
    const char* alt;      // row 1's old value in the log
};

class SchreibenNachPruefung : public Schreiben,
                              public ::testing::WithParamInterface<AenderungWaehrendDerPruefung> {};

TEST_P(SchreibenNachPruefung, WasSichWaehrendDerPruefungAendertWirdNeuGelesenUndNeuGezeigt) {
    const AenderungWaehrendDerPruefung& f = GetParam();
    zeigen();
    auto fragen = std::make_shared<FragenMitFolgen>();
    plattform::Plattform::instanz().setzeMeldungen(fragen);
    // With this on, OK shows the list of changes before it writes. The list is put through frage()
    // like a question, so both are counted in gefragt.
    plattform->vorSchreibenPruefen(true);
    eingeben(1, "3");
    const Wert vorher = maschine(Zeiten);
    int gefragt = 0;
    fragen->waehrendDerFrage = [&] {
        if (++gefragt != 1) return;
        Wert zeiten = maschine(Zeiten);
        zeiten.setzeElement(f.element, Wert(f.ms));
        int16_t status = 0;
        plattform->laufzeit().schreiben(Zeiten, zeiten, status);
    };
    taste(Qt::Key_F10);
    EXPECT_EQ(gefragt, f.fragen) << "the list shown again after the machine changed";
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{3000}));
    // When the other panel changed row 1, row 2 must be as it was before OK; when it changed row
    // 2, its new value must have survived.
    EXPECT_EQ(maschine(Zeiten).element(1).alsLong(), f.element == 1 ? f.ms : vorher.element(1).alsLong())
        << "another panel's value not overwritten";
    const auto& log = plattform->aenderungen().abgeschlossen;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].alt, f.alt) << "the old value as the machine held it when written";
    EXPECT_EQ(log[0].bestaetigt, "3000");
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SchreibenNachPruefung,
    ::testing::Values(AenderungWaehrendDerPruefung{"eine_nicht_eingegebene_Zeile", 1, 7000, 2, "1000"},
                      AenderungWaehrendDerPruefung{"die_eingegebene_Zeile", 0, 9500, 3, "9500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Schreiben, EinAbgewiesenerZaehlerLaesstDieMaschineWieSieWar) {
    zeigen();
    eingeben(1, "2.5");
    eingeben(21, "9");
    const std::string datei = panel.lesen("Parameter/Line.ini");
    const std::string tasten = freieTasten();
    ASSERT_EQ(tasten, "10 11");
    // The times are written before the counters, so a refusal of the counters comes when the new
    // time is already in the machine and has to be taken back.
    plattform->variablen().schreibenVerweigert = {Zaehler};
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1000})) << "the times put back";
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), datei) << "the line's file as before";
    EXPECT_NE(maschine(Aenderung), Wert(int16_t{1})) << "no change notice";
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Sollwert[1]->ForeColor(), 0x008000) << "the green marks stay";
    EXPECT_EQ(seite->kinder().Sollwert[21]->ForeColor(), 0x008000);
    EXPECT_EQ(seite->kinder().Sollwert[1]->value(), Wert(2500.0)) << "the entry stays";
    EXPECT_EQ(freieTasten(), tasten) << "only OK and ESC, as before OK";
    EXPECT_TRUE(enthaelt(letzteMeldung(), "could not be written"));

    // Putting back fails too: the operator hears that the machine may hold part of it.
    plattform->variablen().nochSchreibbar[Zeiten] = 1;
    taste(Qt::Key_F10);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "may hold part of the entries")) << letzteMeldung();
    EXPECT_TRUE(seite->eingabe().Geaendert);
    plattform->variablen().nochSchreibbar.clear();
    plattform->variablen().schreibenVerweigert.clear();
    taste(Qt::Key_F11);
    EXPECT_FALSE(seite->eingabe().Geaendert) << "ESC reads what the machine holds";
    // Compared with the machine and not with a fixed number, since the failed OK may have left the
    // new time there.
    EXPECT_EQ(seite->kinder().Sollwert[1]->value(), maschine(Zeiten).element(0));
    eingeben(1, "2.5");
    eingeben(21, "9");
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{9}));
    EXPECT_EQ(maschine(Aenderung), Wert(int16_t{1}));
}

TEST_F(Schreiben, NeueGrenzenDieDieDatenbankNichtNimmtGeltenNicht) {
    zeigen();
    taste(Qt::Key_F4);
    tap(22);
    ini().findChild<QLineEdit*>("Untere")->setText("5");
    ini().findChild<QLineEdit*>("Obere")->setText("20");
    // The lock is taken only after the panel has opened and its fields are filled, so storing is
    // the step that fails.
    sqlite3* sperre = nullptr;
    ASSERT_EQ(sqlite3_open(panel.pfad("Zyklora/Zyklora.mdb").c_str(), &sperre), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(sperre, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    MService::SperrWartezeitMs = 100;
    // True says that the panel accepted the entries and closes, not that they were stored. The
    // failed storing is told in a message, and the row and ZeilenDef keep 1001.
    EXPECT_TRUE(ini().bestaetigen());
    sqlite3_exec(sperre, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(sperre);
    MService::SperrWartezeitMs = 2000;
    EXPECT_TRUE(enthaelt(letzteMeldung(), "could not be stored")) << letzteMeldung();
    EXPECT_EQ(seite->kinder().Sollwert[22]->obereGrenze(), "1001.000") << "the database's limits hold";
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[22].Max, 1001);
    EXPECT_FALSE(ini().isVisible());
}

TEST_F(Schreiben, EineSchreibgeschuetzteDatenbankBehaeltIhreGrenzenUndDerBedienerHoertEs) {
    zeigen();
    taste(Qt::Key_F4);
    tap(22);
    ASSERT_TRUE(ini().isVisible());
    namespace fs = std::filesystem;
    const fs::perms lesbar = fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
    fs::permissions(panel.ordner(), lesbar);
    // The folder is closed to writing as well as the file, because SQLite puts its journal beside
    // the database and needs to create it there.
    fs::permissions(panel.pfad("Zyklora"), lesbar);
    fs::permissions(panel.pfad("Zyklora/Zyklora.mdb"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto vorher = tabelle.inhalt();
    // The operator confirms new limits on a panel whose user may not write the database.
    const std::string ergebnis = alsGewoehnlicherBenutzer([&] {
        ini().findChild<QLineEdit*>("Untere")->setText("5");
        ini().findChild<QLineEdit*>("Obere")->setText("20");
        const bool zu = ini().bestaetigen();
        // All that is judged afterwards is packed into the one string the call gives back: panel
        // state, limit shown and last message, with bars between them.
        return std::string(zu ? "closed" : "open") + "|" + seite->kinder().Sollwert[22]->obereGrenze() +
               "|" + letzteMeldung();
    });
    // "closed|" is 7 characters long, so the search from 7 finds the second bar, at 15 when the
    // limit is 1001.000. The first two parts are compared exactly, the message behind them only by
    // its telling words.
    EXPECT_EQ(ergebnis.substr(0, ergebnis.find('|', 7) + 1), "closed|1001.000|")
        << "the database's limits hold: " << ergebnis;
    EXPECT_TRUE(enthaelt(ergebnis, "could not be stored")) << ergebnis;
    EXPECT_EQ(tabelle.inhalt(), vorher);
}

// OK killed at any moment leaves the line's file with all of one OK or none of it.
TEST_F(Schreiben, EinAbbruchMittenImOkLaesstAllesAltOderAllesNeu) {
    zeigen();
    // The fixed seed makes the pauses the same in each run of the test; where in an OK the kill
    // falls still depends on the machine.
    std::mt19937 zufall(20261223);
    int alt = 0, neu = 0;
    for (int lauf = 0; lauf < 100; ++lauf) {
        const std::string vorher = panel.lesen("Parameter/Line.ini");
        pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // Every OK writes one generation: time 1 = 100000 + g ms, counter 1 = g.
            for (int g = 1;; ++g) {
                seite->kinder().Sollwert[1]->setValue(Wert(int32_t{100000 + g}));
                // The remainder keeps the counter within its signed word however far g runs, and
                // the check below takes the same remainder of the time.
                seite->kinder().Sollwert[21]->setValue(Wert(int16_t(g % 30000)));
                // The marks an entry by keypad would leave are set directly, so that OK takes both
                // rows for changed and writes them.
                Seitenzugang(*seite).eingabe().Eingegeben[1] = Seitenzugang(*seite).eingabe().Eingegeben[21] = true;
                Seitenzugang(*seite).eingabe().Geaendert = true;
                seite->Fußzeile_TasteClick(10);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(zufall() % 20000));
        kill(kind, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing writes to the file while it is
        // read.
        waitpid(kind, &status, 0);
        // Read before a new line is started, so the file is judged as the kill left it and not
        // after a clean-up.
        plattform::ProfilDatei linie =
            plattform::ProfilDatei::ausDatei(panel.pfad("Parameter/Line.ini"));
        ASSERT_TRUE(linie.gelesen()) << "run " << lauf;
        const std::string zeiten = linie.text("X7", "Times").value_or("");
        const std::string zaehler = linie.text("X7", "Counters").value_or("");
        ASSERT_FALSE(zeiten.empty() || zaehler.empty()) << "run " << lauf;
        const long zeit = std::stol(zeiten.substr(0, zeiten.find(',')));
        const long wort = std::stol(zaehler.substr(0, zaehler.find(',')));
        if (panel.lesen("Parameter/Line.ini") == vorher) {
            ++alt;
        } else {
            // Checked only when the file has changed, because the values from before the first OK
            // follow no generation. A time of 100042 ms asks for a counter of 42; any other would
            // mix two OKs.
            EXPECT_EQ((zeit - 100000) % 30000, wort) << "run " << lauf << ": one generation";
            ++neu;
        }
        // A new start cleans up what the kill left.
        plattform::SimulierteLinie({"X7"}, panel.pfad("Parameter/Line.ini"));
        EXPECT_EQ(neueDateienVon(panel.pfad("Parameter/Line.ini")), std::vector<std::string>{})
            << "run " << lauf;
    }
    // The two counts are printed and not checked, since they depend on how fast the machine is.
    std::cout << "[          ] kill -9 during OK: " << alt << " all old, " << neu << " all new\n";
}

}  // namespace
}  // namespace zyklora::test
