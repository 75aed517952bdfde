/*
 * Checks how IniSchreiben carries limits changed in the page's rows back into the preset table and
 * on to the setpoint fields. vorbereiten() builds a table with the records of two machines, starts
 * the page and fills its rows. A test then edits ZeilenDef, sometimes changes the table by SQL
 * while the page is open, calls IniSchreiben and compares table text, field limits and error
 * reports. The last test covers LimitStr, which formats a number as limit text.
 */
#include <gtest/gtest.h>

#include "config/PresetDatenbank.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

class Rueckschreiben : public Seitentest {
  protected:
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};

    // The panel file and the table must exist before starten(), since the page reads its settings
    // while it initializes. `weitere` adds [Panel] lines, for instance to select another machine.
    void vorbereiten(const std::string& weitere = "") {
        panel.panelIni(1280, weitere);
        auto zeilen = Presettabelle::maschine("X7");
        for (const Presetzeile& z : Presettabelle::maschine("AB")) zeilen.push_back(z);
        tabelle.anlegen(zeilen);
        starten();
        // As the page build does: the machine's records into the rows.
        INI_Datenbank_Einlesen(seite->sitzung().PresetDatenbank(), seite->sitzung().MaschinenBez, "alle");
        for (int zeile = 1; zeile <= Zeilentabelle::MaxZeile; ++zeile) {
            auto schluessel = seite->sitzung().Zeilenschluessel(zeile);
            if (!schluessel) continue;
            // A position of 0 or less means no record for this row; its ZeilenDef then stays as
            // the page created it.
            int16_t position = INI_Daten_Lesen(schluessel->first, schluessel->second);
            if (position > 0)
                Seitenzugang(*seite).zeilen().ZeilenDef[zeile] = MService::PresetDefs[static_cast<std::size_t>(position)];
        }
    }
    // The one X7 record of a variable and offset as text, which ends in Min, Max and Pass. Offsets
    // count from 0 within a variable: page row 5 is offset 4 of _zeiten, row 25 is offset 4 of
    // _zaehler.
    std::string zeile(const std::string& suffix, int offset) {
        auto z = tabelle.inhalt("var_name = 'Ch1.X7_T_zeiten<.mX7" + suffix +
                                "' AND offset_or_bitno = " + std::to_string(offset) +
                                " AND machine_type = 'X7'");
        // No match and several matches both give "", so a lost or doubled record fails the
        // comparison with the expected text.
        return z.size() == 1 ? z[0] : "";
    }
};

TEST_F(Rueckschreiben, NeueGrenzenLandenInIhrerZeileUndImFeld) {
    vorbereiten();
    const auto ab = tabelle.inhalt("machine_type = 'AB'");
    // Has offset 0 just like the _ddzaehler_3 record changed below, so it shows that the write
    // picks its record by variable as well as by offset.
    const std::string dd1 = zeile("_ddzaehler_1>", 0);
    Seitenzugang(*seite).zeilen().ZeilenDef[5].Max = 42.5;
    Seitenzugang(*seite).zeilen().ZeilenDef[33].Min = 7;
    Seitenzugang(*seite).zeilen().ZeilenDef[33].Pass = 4;
    seite->IniSchreiben();
    EXPECT_TRUE(berichte().empty());
    EXPECT_EQ(zeile("_zeiten>", 4), "5|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|4|0.0|600.0|5.0|42.5|4");
    EXPECT_EQ(zeile("_ddzaehler_3>", 0),
              "26|'Ch1.X7_T_zeiten<.mX7_ddzaehler_3>'|'X7'|0|0.0|99999.0|7.0|5003.0|4");
    EXPECT_EQ(zeile("_ddzaehler_1>", 0), dd1);
    EXPECT_EQ(seite->kinder().Sollwert[5]->obereGrenze(), "42.500");
    EXPECT_EQ(seite->kinder().Sollwert[5]->untereGrenze(), "5.000");
    EXPECT_EQ(seite->kinder().Sollwert[33]->untereGrenze(), "7.000");
    EXPECT_EQ(tabelle.inhalt("machine_type = 'AB'"), ab)
        << "the other machine's rows stay as they were";
}

TEST_F(Rueckschreiben, EinGrenzenOkLaesstDieAenderungEinesAnderenProgrammsStehen) {
    vorbereiten();
    // While the page is open, a database tool changes a row the operator does not touch.
    tabelle.sql("UPDATE PRESET_DEFS SET Max = 333, Pass = 5 WHERE id = 8");
    // Taken after the foreign update and before the write. The page still holds the old limits of
    // row 8; writing all rows back instead of the changed one would overwrite 333 and 5 here.
    const std::string fremd = zeile("_zeiten>", 7);
    Seitenzugang(*seite).zeilen().ZeilenDef[5].Max = 42.5;
    seite->IniSchreiben();
    EXPECT_TRUE(berichte().empty());
    EXPECT_EQ(zeile("_zeiten>", 7), fremd);
    // Pins the text itself, because two empty results would also compare equal above.
    EXPECT_EQ(fremd, "8|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|7|0.0|600.0|8.0|333.0|5");
    EXPECT_EQ(zeile("_zeiten>", 4), "5|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|4|0.0|600.0|5.0|42.5|4");
}

TEST_F(Rueckschreiben, DieSeitenstufeEinerGesperrtenZeileErreichtDieDatenbankNicht) {
    vorbereiten();
    const std::string vorher = zeile("_zaehler>", 4);
    // The page build locks an unused right row with level 10.
    Seitenzugang(*seite).zeilen().ZeilenDef[25].Pass = 10;
    // Marks the 10 as a level of the page alone: the record keeps its Pass 0, while the new Max
    // 999 of the same row is still written.
    Seitenzugang(*seite).zeilen().ZeilenDef[25].nurSeitenstufe = true;
    Seitenzugang(*seite).zeilen().ZeilenDef[25].Max = 999;
    seite->IniSchreiben();
    EXPECT_EQ(zeile("_zaehler>", 4),
              "21|'Ch1.X7_T_zeiten<.mX7_zaehler>'|'X7'|4|0.0|32767.0|0.0|999.0|0");
    EXPECT_NE(vorher, zeile("_zaehler>", 4));
    EXPECT_EQ(seite->zeilen().ZeilenDef[25].Pass, 10) << "the page keeps its lock";
}

TEST_F(Rueckschreiben, OhneDatensaetzeBleibenDieFelderOhneGrenzen) {
    vorbereiten("CurrentMachine=3\nMachines=3");  // machine 3, "M3", has no records
    ASSERT_EQ(seite->sitzung().MaschinenBez, "M3");
    // The case rests on this: with no records read, the edits below have nothing to be written to,
    // and the fields get empty limits instead of 1.25 and 2.5.
    ASSERT_EQ(MService::PresetDefAnzahl, 0);
    const auto vorher = tabelle.inhalt();
    Seitenzugang(*seite).zeilen().ZeilenDef[7].Min = 1.25;
    Seitenzugang(*seite).zeilen().ZeilenDef[7].Max = 2.5;
    seite->IniSchreiben();
    EXPECT_EQ(tabelle.inhalt(), vorher);
    EXPECT_EQ(seite->kinder().Sollwert[7]->untereGrenze(), "") << "nothing of the row is known";
    EXPECT_EQ(seite->kinder().Sollwert[7]->obereGrenze(), "");
    EXPECT_TRUE(berichte().empty());
}

TEST_F(Rueckschreiben, EineAbgewieseneAenderungLaesstDieGrenzenDerDatei) {
    vorbereiten();
    // Another program lowers the limits of row 5 and removes row 6 while the page is open.
    tabelle.sql("UPDATE PRESET_DEFS SET Min = 6, Max = 60 WHERE id = 5");
    tabelle.sql("DELETE FROM PRESET_DEFS WHERE id = 6");
    Seitenzugang(*seite).zeilen().ZeilenDef[5].Max = 100;
    Seitenzugang(*seite).zeilen().ZeilenDef[6].Max = 100;
    seite->IniSchreiben();
    // Row 5 fails with 3197 because its record changed since it was read, row 6 with 3021 because
    // its record is gone. The first failure does not keep the second row from being tried.
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3197",
                                                    "INI_Datenbank_Schreiben:3021"}));
    EXPECT_EQ(zeile("_zeiten>", 4), "5|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|4|0.0|600.0|6.0|60.0|4");
    // The row enforces what the file holds now, not the limits read before.
    EXPECT_EQ(seite->kinder().Sollwert[5]->obereGrenze(), "60.000");
    EXPECT_EQ(seite->kinder().Sollwert[5]->untereGrenze(), "6.000");
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[5].Max, 60);
    // A row whose record is gone knows no limits.
    EXPECT_EQ(seite->kinder().Sollwert[6]->obereGrenze(), "");
    EXPECT_FALSE(seite->zeilen().ZeilenDef[6].grenzenBekannt());
}

TEST_F(Rueckschreiben, LimitStrSchreibtDreiStellenMitPunkt) {
    vorbereiten();
    // Rounds to three places, so -12.3456 gives -12.346 and 2.0005 gives 2.001. A negative number
    // that rounds to zero loses its sign: -0.0004 gives 0.000.
    const std::pair<double, const char*> faelle[] = {
        {1.5, "1.500"},    {0, "0.000"},         {-12.3456, "-12.346"}, {1234.5, "1234.500"},
        {0.0004, "0.000"}, {99999, "99999.000"}, {-0.0004, "0.000"},    {2.0005, "2.001"},
    };
    for (const auto& [zahl, text] : faelle) EXPECT_EQ(seite->LimitStr(zahl), text) << zahl;
    EXPECT_EQ(seite->LimitStr(std::numeric_limits<double>::infinity()), "");
    // The single report belongs to infinity, which has no limit text and counts as an overflow;
    // the finite numbers above reported nothing.
    EXPECT_EQ(berichte(), (std::vector<std::string>{"LimitStr:6"}));
}

}  // namespace
}  // namespace zyklora::test
