/*
 * Shows the page of preset rows on a test panel and checks what each row ends up with: caption and
 * unit keys, limits, lock state and colours. The tests write the ini file, the preset table and,
 * where needed, the language texts first and then call zeigen(), which starts the page if there is
 * none and shows it. Results are read from the child widgets, found by object name. Two tests stop
 * at starten() and set row definitions, level or field values by hand, so that they cover drawing
 * and number texts without a preset table.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "config/PresetDatenbank.h"
#include "page/Zeilendarstellung.h"
#include "platform/VWSIndex.h"
#include "platform/VWSVarIn.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenansicht.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

// Texts for the caption and unit keys `nummern` of machine `bez`.
std::string texte(const std::string& bez, const std::vector<int>& nummern) {
    // For "X7" and {31, 32} the result is the two lines "@Zyklora.X7.31=Text 31" and
    // "@Zyklora.X7.32=Text 32"; an empty list gives an empty text.
    std::string t;
    for (int n : nummern)
        t += "@Zyklora." + bez + "." + std::to_string(n) + "=Text " + std::to_string(n) + "\n";
    return t;
}

class Seitenaufbau : public Seitentest {
  protected:
    // The initializer uses the inherited panel, which is constructed before the members of this
    // class.
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};

    void zeigen() {
        // A page that already exists is shown again instead of being built anew;
        // ZweimalGezeigtGibtDieselbeSeite depends on that.
        if (!seite) starten();
        seite->UserControl_Show();
    }
    // Rows 1 … 16, the counter rows `rechts` (21 …) and the DD setpoints of X7 in the table.
    void datenbank(const std::vector<int>& rechts) {
        // Rows whose variable name lacks "_zaehler>" are kept unconditionally. A counter row is
        // kept if 21 plus its offset is listed: {21, 23} keeps offsets 0 and 2 and leaves row 22
        // without a record.
        std::vector<Presetzeile> zeilen;
        for (const Presetzeile& z : Presettabelle::maschine("X7"))
            if (z.var_name.find("_zaehler>") == std::string::npos ||
                std::ranges::find(rechts, 21 + z.offset) != rechts.end())
                zeilen.push_back(z);
        tabelle.anlegen(zeilen);
    }

    // The page's children, found by their object names.
    plattform::VWSIndex& label(const char* art, int zeile) const {
        return element<plattform::VWSIndex>(*container, zeilenname(art, zeile));
    }
    std::string schluessel(const char* art, int zeile) const {
        return label(art, zeile).textSchluessel();
    }
    plattform::VWSVarIn& feld(int zeile) const {
        return element<plattform::VWSVarIn>(*container, zeilenname("Sollwert", zeile));
    }
    /// The row's setpoint field takes a tap.
    bool offen(int zeile) const {
        // A widget also counts as disabled when one of its parents is, so a true answer covers the
        // chain of parents too.
        return kind(*container, zeilenname("Sollwert", zeile)).isEnabled();
    }
    int16_t anzahlRechts() const { return seite->zeilen().AnzahlRechts; }

    // The page's own members, where a test must reach them directly: only here.
    PresetDef& zeilenDef(int zeile) {
        // The reference leads into the page's own array, so an assignment in a test changes the
        // page itself. Row numbers are used as indices unchanged: row 22 is element 22. The page
        // must have been started before.
        return Seitenzugang(*seite).zeilen().ZeilenDef[static_cast<std::size_t>(zeile)];
    }
    void stufeSetzen(int16_t stufe) { Seitenzugang(*seite).sitzung().PasswortStufe = stufe; }
    void definitionenGelesen() { Seitenzugang(*seite).zeilen().DefinitionenGelesen = true; }
    void darstellen(bool mitGruen) { seite->EingabeDarstellen(mitGruen); }
    void grenzenSpeichern() { seite->IniSchreiben(); }
    std::string grenzText(double zahl) { return seite->LimitStr(zahl); }
};

struct Rechtsfall {
    const char* was;
    /// The counter rows whose record is in the database.
    std::vector<int> mitDatensatz;
    /// The numbers of the X7 language texts in the text file.
    std::vector<int> texte;
    // This is the expected AnzahlRechts; rows 21 to 20 + inGebrauch are then expected to carry a
    // caption.
    int16_t inGebrauch;
};

TEST_F(Seitenaufbau, RechteZeilenMitDatensatzUndTextWerdenGezaehltDieUebrigenGesperrt) {
    // The count says how many rows have both record and text, not which ones. In the first case
    // 21, 22 and 24 give 3, so rows 21 to 23 are in use: row 23 is captioned but locked for want
    // of a record, while row 24 has a record yet shows "-" and is locked. In the last case only
    // row 22 counts, which puts row 21 in use.
    const Rechtsfall faelle[] = {
        {"records for rows 21, 22, 24: counted, not located", {21, 22, 24}, {31, 32, 34, 39}, 3},
        {"records and texts for rows 21 … 24",
         {21, 22, 23, 24},
         {31, 32, 33, 34, 35, 36, 37, 38},
         4},
        {"row 21 without a caption text", {21, 22}, {32}, 1},
    };
    for (const Rechtsfall& f : faelle) {
        SCOPED_TRACE(f.was);
        beenden();
        // At level 5 the rows in use with a record are open, so a locked row here is locked by its
        // missing record or by the count.
        panel.panelIni(1280, "StartLevel=5");
        datenbank(f.mitDatensatz);
        panel.schreiben("Texte/de.txt", texte("X7", f.texte));
        zeigen();
        EXPECT_EQ(anzahlRechts(), f.inGebrauch);
        for (int zeile = 21; zeile <= 28; ++zeile) {
            SCOPED_TRACE(zeile);
            // The first rows count as in use, each captioned whether it has a record or not.
            const bool inGebrauch = zeile <= 20 + f.inGebrauch;
            // The caption's number is the row plus ten, so row 21 asks for text 31.
            EXPECT_EQ(schluessel("Beschriftung", zeile),
                      inGebrauch ? "@Zyklora.X7." + std::to_string(zeile + 10) : "-");
            EXPECT_EQ(schluessel("Einheit", zeile), "@Zyklora.X7.39");
            if (!inGebrauch) {
                // Level 5 does not reach 10; the drawing test further down finds Pass 10 locked at
                // level 9 as well.
                EXPECT_EQ(zeilenDef(zeile).Pass, 10);
            }
            // Open only in use and with its record: the others locked even at level 5.
            const bool mitDatensatz =
                std::ranges::find(f.mitDatensatz, zeile) != f.mitDatensatz.end();
            EXPECT_EQ(offen(zeile), inGebrauch && mitDatensatz);
        }
    }
}

TEST_F(Seitenaufbau, StundenzeilenWerdenAuf595Begrenzt) {
    panel.panelIni();
    panel.schreiben("Parameter/Program.ini",
                    "[Machine1]\nZykloraFormat3=3\nZykloraFormat4=3\nZykloraFormat5=2\n");
    std::vector<Presetzeile> zeilen = Presettabelle::maschine("X7");
    // The vector counts from 0 and the page from 1, so zeilen[2] is row 3. Rows 3 and 4 are in
    // hours, one above 595 and one exactly on it; row 5 is in minutes and above it.
    zeilen[2].max = 600;
    zeilen[2].abs_max = 1000;
    zeilen[3].max = 595;
    zeilen[4].max = 600;
    tabelle.anlegen(zeilen);
    zeigen();
    // Offset 2 in the array is row 3 again. The assertion stops the test before a zero or negative
    // result is used as an index.
    const int16_t p3 = INI_Daten_Lesen("Ch1.X7_T_zeiten<.mX7_zeiten>", 2);
    ASSERT_GT(p3, 0);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[static_cast<std::size_t>(p3)].Max, 600)
        << "the record keeps what the database holds";
    EXPECT_DOUBLE_EQ(zeilenDef(3).abs_max, 595);
    EXPECT_DOUBLE_EQ(zeilenDef(3).Max, 595);
    EXPECT_EQ(feld(3).obereGrenze(), "595.000");
    EXPECT_DOUBLE_EQ(zeilenDef(4).Max, 595);
    EXPECT_DOUBLE_EQ(zeilenDef(5).Max, 600) << "minutes are not limited";
    // The unit key ends in the format number from the ini file: 3 for row 3, 2 for row 5. Row 6
    // has no format entry there and gets 29.
    EXPECT_EQ(schluessel("Einheit", 3), "@Zyklora.X7.3");
    EXPECT_EQ(schluessel("Einheit", 5), "@Zyklora.X7.2");
    EXPECT_EQ(schluessel("Einheit", 6), "@Zyklora.X7.29");
    // New limits of another row leave the hours row's record as the database holds it.
    zeilenDef(7).Max = 50;
    grenzenSpeichern();
    // The tail from the last "|1000.0|" on holds the 1000 and 600 set above. Had the page saved
    // its own working limits, 595 would stand here.
    EXPECT_EQ(tabelle.inhalt("id = 3")[0].substr(tabelle.inhalt("id = 3")[0].rfind("|1000.0|")),
              "|1000.0|3.0|600.0|2");
    EXPECT_DOUBLE_EQ(zeilenDef(3).Max, 595) << "still within what the machine holds";
    // Four characters before the last separator begin the text "50.0", the limit just given to row
    // 7.
    EXPECT_EQ(tabelle.inhalt("id = 7")[0].substr(tabelle.inhalt("id = 7")[0].rfind('|') - 4),
              "50.0|0");
}

TEST_F(Seitenaufbau, ZweimalGezeigtGibtDieselbeSeite) {
    panel.panelIni();
    datenbank({21, 22, 23});
    panel.schreiben("Texte/de.txt", texte("X7", {31, 32, 33}));
    zeigen();
    // The sample takes rows from the left, counter rows in use (21, 23) and out of use (24, 28),
    // and setpoint rows. The count is added last: if a second show counted on from the first, 3
    // would become 6.
    auto bild = [this] {
        std::vector<std::string> z;
        for (int i : {1, 5, 16, 21, 23, 24, 28, 31, 33, 35})
            z.push_back(schluessel("Beschriftung", i) + feld(i).untereGrenze() +
                        feld(i).obereGrenze() + std::to_string(zeilenDef(i).Pass));
        z.push_back(std::to_string(anzahlRechts()));
        return z;
    };
    const auto erstes = bild();
    zeigen();
    EXPECT_EQ(bild(), erstes);
    EXPECT_TRUE(berichte().empty());
}

TEST_F(Seitenaufbau, EineLeereDatenbankSperrtJedeZeile) {
    panel.panelIni();
    tabelle.anlegen({});
    zeigen();
    for (int i : {1, 16, 31}) {
        // An unknown limit is an empty text; "0.000" would read as a real limit of zero.
        EXPECT_EQ(feld(i).untereGrenze(), "") << "no limits known";
        EXPECT_FALSE(offen(i)) << i;
    }
    for (int i = 21; i <= 28; ++i) {
        EXPECT_EQ(schluessel("Beschriftung", i), "-");
        EXPECT_FALSE(offen(i));
    }
}

TEST_F(Seitenaufbau, SchluesselDerBezeichnungAB) {
    panel.panelIni(1280, "CurrentMachine=2");
    tabelle.anlegen(Presettabelle::maschine("AB"));
    zeigen();
    // The numbering is the same as for X7, with only the machine's part of the key changed: row 5
    // gives 15, row 34 gives 44.
    EXPECT_EQ(schluessel("Beschriftung", 5), "@Zyklora.AB.15");
    EXPECT_EQ(schluessel("Einheit", 5), "@Zyklora.AB.29");
    EXPECT_EQ(schluessel("DDBeschriftung", 34), "@Zyklora.AB.44");
    EXPECT_EQ(schluessel("DDEinheit", 36), "@Zyklora.AB.49");
    EXPECT_EQ(schluessel("Beschriftung", 35), "@Zyklora.AB.45");
    EXPECT_EQ(feld(33).obereGrenze(), "5003.000");
}

// gruen is the field's colour before the call and mitGruen the argument of the call; offen and
// feldfarbe are what must come out. By default gelesen has all its parts set, and the last three
// cases each take one away.
struct Darstellungsfall {
    int16_t pass, stufe;
    bool gruen, mitGruen;
    bool offen;
    int32_t feldfarbe;
    uint8_t gelesen = PresetDef::Alle;
};

TEST_F(Seitenaufbau, GesperrteZeilenGrauOffeneSchwarzGruenNurMitGruen) {
    panel.panelIni();
    starten();
    // A row is open when its pass is not above the level: 3 at level 3 opens, 4 at level 3 does
    // not, and -1 opens at level 0. Green survives only if the row is open and mitGruen is true;
    // otherwise an open field turns black and a locked one grey.
    const Darstellungsfall faelle[] = {
        {3, 3, false, false, true, 0x000000},
        {4, 3, false, false, false, 0x808080},
        {0, 0, false, false, true, 0x000000},
        {10, 9, false, false, false, 0x808080},
        {2, 5, true, true, true, 0x008000},
        {2, 5, true, false, true, 0x000000},
        {6, 5, true, true, false, 0x808080},
        {-1, 0, false, true, true, 0x000000},
        // A level or a limit that could not be read locks the row at any level.
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~64},
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~32},
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~4},
    };
    // The page has been started but not shown, so the flag is set by hand before the rows are
    // drawn.
    definitionenGelesen();
    for (const Darstellungsfall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.pass) + " at level " + std::to_string(f.stufe));
        stufeSetzen(f.stufe);
        zeilenDef(22).Pass = f.pass;
        zeilenDef(22).gelesen = f.gelesen;
        // No case expects 0x123456, so a field that the call failed to colour would be noticed.
        feld(22).setForeColor(f.gruen ? 0x008000 : 0x123456);
        label("DDBeschriftung", 32).setTextFarbe(0x00FF00);
        darstellen(f.mitGruen);
        EXPECT_EQ(offen(22), f.offen);
        EXPECT_EQ(feld(22).ForeColor(), f.feldfarbe);
        EXPECT_EQ(label("Beschriftung", 22).textFarbe(), f.offen ? 0x000000 : 0x808080);
        EXPECT_EQ(label("Einheit", 22).textFarbe(), f.offen ? 0x000000 : 0x808080);
        EXPECT_EQ(label("DDBeschriftung", 32).textFarbe(), 0x00FF00)
            << "actual-value rows are not touched";
    }
}

// A comma as the decimal separator, as a German panel's locale has it.
struct Komma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// The decimal separator can come from three places: the C library, the global C++ locale and Qt's
// default locale. All three are switched to a comma before the texts are checked.
TEST_F(Seitenaufbau, ZahlenTexteHabenEinenPunktAuchBeiKommaGebietsschema) {
    panel.panelIni();
    starten();
    // A real German locale, made for this test from the system's locale sources.
    const std::string ordner = panel.pfad("locale");
    std::filesystem::create_directories(ordner);
    const std::string befehl =
        "localedef -i de_DE -f UTF-8 '" + ordner + "/de_DE.UTF-8' >/dev/null 2>&1";
    // Skipping here leaves nothing to restore, since no process-wide setting has been changed yet.
    if (std::system(befehl.c_str()) != 0)
        GTEST_SKIP() << "no locale sources (Debian package locales)";
    // The C library looks for locales in this folder, so the variable has to be set before
    // setlocale() asks for the German one.
    setenv("LOCPATH", ordner.c_str(), 1);
    // The returned text may be overwritten by the next setlocale() call, hence the copy.
    const std::string cAlt = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the C library now writes a comma";
    // The locale takes ownership of the new facet and deletes it. A locale combined in this way
    // has no name, so global() leaves the C library's German setting in place.
    const std::locale vorher = std::locale::global(std::locale(std::locale::classic(), new Komma));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Limits have three decimals and are rounded, -12.3456 to -12.346, while a Wert shows only the
    // decimals it needs.
    EXPECT_EQ(grenzText(1.5), "1.500");
    EXPECT_EQ(grenzText(-12.3456), "-12.346");
    EXPECT_EQ(plattform::Wert(1.5).alsString(), "1.5");
    EXPECT_DOUBLE_EQ(plattform::Wert("2.25").alsDouble(), 2.25);
    feld(3).setAnzeigeSkalierung(0);
    feld(3).setValue(plattform::Wert(1.5));
    EXPECT_EQ(dynamic_cast<QLabel&>(kind(*container, "Sollwert_3")).text(), "1.5");

    // These settings hold for the whole process and would otherwise carry over into later tests.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, cAlt.c_str());
    std::locale::global(vorher);
    unsetenv("LOCPATH");
}

}  // namespace
}  // namespace zyklora::test
