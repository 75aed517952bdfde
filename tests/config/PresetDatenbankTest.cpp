/*
 * Tests how the table PRESET_DEFS of an SQLite file is read into the static array
 * MService::PresetDefs, counted from 1, and how changed records are written back. A test lays the
 * table, reads it with INI_Datenbank_Einlesen, edits records in place and calls
 * INI_Datenbank_Schreiben; then it compares rows as text and reports as procedure and number. The
 * write-back judges a change against what the page last took from the file, so a read has to come
 * first. A second fixture compares the read with a reference that judges all rows itself, and
 * watches the SQL through hooks of SQLite.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <sqlite3.h>

#include "config/PresetDatenbank.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::LaufzeitFehler;
using plattform::SqliteAnweisung;
using plattform::SqliteDatenbank;

// The page names the file by a path with a backslash; the fixture reaches the same file through
// panel.pfad. Despite its ending it is an SQLite database here, and an Access file under this name
// is one of the failure cases.
const char* const Datenbank = "Zyklora\\Zyklora.mdb";
const std::string X7Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";
const std::string ABZeiten = "Ch1.AB_T_zeiten<.mAB_zeiten>";

class PresetDatenbank : public Seitentest {
  protected:
    PresetDatenbank() {
        plattform = std::make_unique<TestPlattform>(panel);
        // The records, their count and the lock wait are static and outlast a test. A count of 0
        // makes INI_Daten_Lesen find nothing before the first read, and the wait is put back
        // because some tests change it.
        MService::PresetDefAnzahl = 0;
        MService::PresetDefs = {};
        MService::SperrWartezeitMs = 2000;
    }
    ~PresetDatenbank() override { MService::PresetDefAnzahl = 0; }

    std::string datei() const { return panel.pfad("Zyklora/Zyklora.mdb"); }

    // The initializer uses `panel`, which the base class has built by then.
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};
    void anlegen(const std::vector<Presetzeile>& zeilen,
                 const std::string& spalten = Presettabelle::StandardSpalten) {
        tabelle.anlegen(zeilen, spalten);
    }
    void sql(const std::string& anweisung) { tabelle.sql(anweisung); }
    // `wo` is an SQL condition, and 1 takes all rows. A row comes as one text, its values written
    // as SQL literals and joined by `|` in the order id, var_name, machine_type, offset_or_bitno,
    // abs_min, abs_max, Min, Max, Pass. The stored type therefore shows as well: 0 is an integer,
    // 0.0 a real, and NULL or X'0102' cannot be taken for a text.
    std::vector<std::string> inhalt(const std::string& wo = "1") { return tabelle.inhalt(wo); }
    std::string pruefen() { return tabelle.pruefen(); }
    // The rows get the ids 1 to 6 in this order. A read of X7 fills record 1 from row 1, record 2
    // from row 3 and record 3 from row 4, the counter; many tests below rely on this mapping. Row
    // 6 differs from X7 only in case and must stay out.
    static std::vector<Presetzeile> zweiMaschinen() {
        return {
            {X7Zeiten, "X7", 0, 0, 100, 1, 50, 0},
            {ABZeiten, "AB", 0, 0, 200, 2, 60, 1},
            {X7Zeiten, "X7", 1, 0, 100, 3, 70, 2},
            {"Ch1.X7_T_zeiten<.mX7_zaehler>", "X7", 0, 0, 32767, 0, 1000, 3},
            {ABZeiten, "AB", 1, 0, 300, 4, 80, 4},
            {X7Zeiten, "x7", 2, 0, 100, 5, 90, 5},
        };
    }
};

TEST_F(PresetDatenbank, LiestNurDieZeilenDerMaschineInIhrerReihenfolge) {
    anlegen(zweiMaschinen());
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3)
        << "machine_type is compared with its case";
    EXPECT_EQ(MService::PresetDefAnzahl, 3);
    // Records count from 1, so this is the second X7 row, id 3; the AB row before it takes no
    // place in the array.
    const PresetDef& r = MService::PresetDefs[2];
    EXPECT_EQ(r.var_name, X7Zeiten);
    EXPECT_EQ(r.offset_or_bitno, 1);
    EXPECT_DOUBLE_EQ(r.Min, 3);
    EXPECT_DOUBLE_EQ(r.Max, 70);
    EXPECT_DOUBLE_EQ(r.abs_max, 100);
    EXPECT_EQ(r.Pass, 2);
    EXPECT_EQ(MService::PresetDefs[3].var_name, "Ch1.X7_T_zeiten<.mX7_zaehler>");

    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "AB", ABZeiten), 2);
    // `Alle` is taken as the name of a variable, and no row has it, so the result is 0 without a
    // report.
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "Alle"), 0)
        << "only \"alle\" is the filter word";
    EXPECT_TRUE(berichte().empty());
}

TEST_F(PresetDatenbank, FindetDenSchluesselOhneGrossKleinUndDenLetztenVonZweien) {
    auto zeilen = zweiMaschinen();
    // Row 7 repeats the key of row 3, name and offset 1. The records are then rows 1, 3, 4 and 7,
    // and the lookup for offset 1 gives 4 rather than 2.
    zeilen.push_back({X7Zeiten, "X7", 1, 0, 100, 9, 99, 0});
    anlegen(zeilen);
    EXPECT_EQ(INI_Daten_Lesen(X7Zeiten, 0), -1) << "before any read";
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 4);
    EXPECT_EQ(INI_Daten_Lesen("ch1.x7_t_zeiten<.mx7_zeiten>", 0), 1);
    EXPECT_EQ(INI_Daten_Lesen(X7Zeiten, 1), 4) << "the later of two equal keys";
    EXPECT_EQ(INI_Daten_Lesen(X7Zeiten, 7), -1);
}

TEST_F(PresetDatenbank, EinGeaendertesMinLandetGenauInSeinerZeile) {
    anlegen(zweiMaschinen());
    const std::vector<std::string> andere = inhalt("machine_type <> 'X7'");
    const std::vector<std::string> vorher = inhalt();
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    MService::PresetDefs[2].Min = 4.25;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_TRUE(berichte().empty());
    std::vector<std::string> nachher = inhalt();
    ASSERT_EQ(nachher.size(), vorher.size());
    for (std::size_t i = 0; i < vorher.size(); ++i) {
        // Index 2 counts from 0 in the list of all rows and is row 3; PresetDefs[2] counts from 1
        // among the X7 records and is the same row. It must show 4.25 in place of the 3.0 read and
        // keep its other fields.
        if (i == 2) {
            EXPECT_EQ(nachher[i], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|4.25|70.0|2");
        } else {
            EXPECT_EQ(nachher[i], vorher[i]) << i;
        }
    }
    EXPECT_EQ(inhalt("machine_type <> 'X7'"), andere);
}

TEST_F(PresetDatenbank, OhneGelesenenDatensatzWirdNichtsGeschrieben) {
    anlegen(zweiMaschinen());
    const auto vorher = inhalt();
    // Two ways to have no record: here nothing was read yet, below the machine QQ has no rows. In
    // both the file must stay as it was.
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "QQ", "alle"), 0);
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(inhalt(), vorher);
}

TEST_F(PresetDatenbank, JedesFeldWirdVorDerUmwandlungGeprueft) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    // The file changes after a first good read, so the records hold values such as Max 50 that the
    // second read must clear where it fails: a NULL, a text in a number field, 40000 beyond a
    // 16-bit word and a fraction as an offset.
    sql("UPDATE PRESET_DEFS SET Min = NULL WHERE id = 1");
    sql("UPDATE PRESET_DEFS SET Max = 'lots' WHERE id = 1");
    sql("UPDATE PRESET_DEFS SET Pass = 40000 WHERE id = 3");
    sql("UPDATE PRESET_DEFS SET offset_or_bitno = 2.5 WHERE id = 4");
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    EXPECT_TRUE(MService::DatenbankGelesen) << "the table was read to its end";
    const PresetDef& r1 = MService::PresetDefs[1];
    EXPECT_FALSE(r1.bekannt(PresetDef::Feld::Min)) << "unknown, not the value read before";
    EXPECT_DOUBLE_EQ(r1.Min, 0);
    EXPECT_FALSE(r1.bekannt(PresetDef::Feld::Max));
    EXPECT_DOUBLE_EQ(r1.Max, 0);
    EXPECT_FALSE(r1.grenzenBekannt());
    // 16 and 32 are the bits of Min and Max. A failed field costs its own bit and no other, so the
    // rest of `gelesen` must be set.
    EXPECT_EQ(r1.gelesen, PresetDef::Alle & ~(16 | 32)) << "the other fields are read";
    EXPECT_DOUBLE_EQ(r1.abs_max, 100);
    EXPECT_FALSE(MService::PresetDefs[2].bekannt(PresetDef::Feld::Pass));
    EXPECT_EQ(MService::PresetDefs[2].Pass, 0);
    EXPECT_TRUE(MService::PresetDefs[2].grenzenBekannt());
    EXPECT_FALSE(MService::PresetDefs[3].bekannt(PresetDef::Feld::offset_or_bitno))
        << "2.5 is no element: not rounded";
    EXPECT_EQ(MService::PresetDefs[3].gelesen, PresetDef::Alle & ~2);
    // Reports come in the order in which the read takes the fields, not in that of the statements
    // above: row 1 gives 13 for the text in Max before 94 for the NULL in Min, then row 3 gives 6
    // and row 4 gives 13.
    EXPECT_EQ(berichte(),
              (std::vector<std::string>{"INI_Datenbank_Einlesen:13", "INI_Datenbank_Einlesen:94",
                                        "INI_Datenbank_Einlesen:6", "INI_Datenbank_Einlesen:13"}));
}

TEST_F(PresetDatenbank, NachEinerAnderenMaschineBleibtKeinFeldVonIhrStehen) {
    anlegen(zweiMaschinen());
    // Each field of the first X7 row unreadable in another way.
    sql("UPDATE PRESET_DEFS SET abs_min = x'00', abs_max = 'abc', Min = NULL, Max = '', "
        "Pass = 'x' WHERE id = 1");
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "AB", "alle"), 2);
    // AB leaves 60 in record 1. The X7 read that follows cannot read Max of row 1, so it would
    // show this 60 if it merely skipped the field instead of setting it to 0.
    ASSERT_DOUBLE_EQ(MService::PresetDefs[1].Max, 60);
    ASSERT_EQ(MService::PresetDefs[1].gelesen, PresetDef::Alle);
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    const PresetDef& r = MService::PresetDefs[1];
    EXPECT_EQ(r.var_name, X7Zeiten);
    EXPECT_EQ(r.gelesen, static_cast<uint8_t>(PresetDef::Feld::var_name) |
                             static_cast<uint8_t>(PresetDef::Feld::offset_or_bitno));
    for (double feld : {r.abs_min, r.abs_max, r.Min, r.Max}) EXPECT_DOUBLE_EQ(feld, 0);
    EXPECT_EQ(r.Pass, 0);
    EXPECT_EQ(berichte().size(), 5u) << "each unreadable field is reported";

    // A read that finds fewer records leaves none of the longer one behind.
    sql("UPDATE PRESET_DEFS SET machine_type = 'AB' WHERE id IN (3, 4)");
    // Rows 3 and 4 now belong to AB, so X7 has one record left. Lowering the count is not enough:
    // record 2 of the read before must be emptied as well.
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 1);
    EXPECT_EQ(MService::PresetDefs[2].gelesen, 0);
    EXPECT_TRUE(MService::PresetDefs[2].var_name.empty());
}

TEST_F(PresetDatenbank, EineFehlendeSpalteWirdJeFeldGemeldet) {
    anlegen({},
            "id INTEGER PRIMARY KEY, var_name TEXT, machine_type TEXT, offset_or_bitno INTEGER, "
            "abs_max REAL, "
            "Min REAL, Max REAL, Pass INTEGER");
    // Eight values for a table without abs_min. The read reports 3265 for that field, yet the
    // record counts and its other fields are filled.
    sql("INSERT INTO PRESET_DEFS VALUES (1, 'v', 'X7', 0, 10, 1, 5, 0)");
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 1);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Max, 5);
    EXPECT_FALSE(MService::PresetDefs[1].bekannt(PresetDef::Feld::abs_min));
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Einlesen:3265"}));
    MService::PresetDefs[1].Max = 6;
    // An UPDATE that named abs_min would fail in SQLite. Leaving out the field that was not read
    // lets the change of Max through.
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(berichte().size(), 1u) << "the column abs_min, never read, is not written";
    SqliteDatenbank db(datei(), SqliteDatenbank::Modus::Lesen, 1000);
    SqliteAnweisung a(db, "SELECT Max FROM PRESET_DEFS WHERE id = 1");
    ASSERT_TRUE(a.schritt());
    EXPECT_DOUBLE_EQ(a.zahl(0), 6) << "the changed column is written";
    EXPECT_FALSE(MService::PresetDefs[1].bekannt(PresetDef::Feld::abs_min));
}

TEST_F(PresetDatenbank, EinDatensatzOhneZeileWirdGemeldetUndNichtGeschrieben) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    sql("DELETE FROM PRESET_DEFS WHERE id = 3");
    // Record 1 is row 1 and record 2 is the deleted row 3. The first must be stored although the
    // second fails with 3021, and row 2, whose id equals the number of the failing record, must
    // not be hit in its place.
    MService::PresetDefs[1].Max = 55;
    MService::PresetDefs[2].Max = 77;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3021"}));
    EXPECT_EQ(inhalt("id = 3").size(), 0u) << "the gone row is not written anywhere";
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|1.0|55.0|0");
    EXPECT_EQ(inhalt("id = 2")[0], "2|'" + ABZeiten + "'|'AB'|0|0.0|200.0|2.0|60.0|1");
}

TEST_F(PresetDatenbank, EineGrenzaenderungLaesstDieAenderungEinesAnderenProgrammsStehen) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    // Meanwhile another program changes an untouched row and a field the page leaves alone.
    sql("UPDATE PRESET_DEFS SET Max = 77, Pass = 4 WHERE id = 3");
    sql("UPDATE PRESET_DEFS SET Min = 2 WHERE id = 1");
    // Max alone differs from what the page read, so Max alone goes to the file: row 1 ends with
    // the other program's Min 2 beside the page's Max 44. The record takes over that Min 2 as
    // well, on which the refusal further down depends.
    MService::PresetDefs[1].Max = 44;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_TRUE(berichte().empty());
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|2.0|44.0|0");
    EXPECT_EQ(inhalt("id = 3")[0], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|3.0|77.0|4");
    // The page's copy of the untouched row, as read, is no change: a second write-back with
    // it leaves the other program's values too.
    EXPECT_DOUBLE_EQ(MService::PresetDefs[2].Max, 70);
    MService::PresetDefs[1].Max = 45;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id = 3")[0], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|3.0|77.0|4");
    // Brings page and file back to 44, the value from which the conflict below starts.
    MService::PresetDefs[1].Max = 44;
    ASSERT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));

    // A field another program changed after the page read it is not overwritten.
    sql("UPDATE PRESET_DEFS SET Max = 66 WHERE id = 1");
    // The page holds 44 as read and wants 55, but the file now has 66, so the record is refused
    // with 3197 and its Min 1.5 falls with it. Record 2 is judged on its own: its Min 3.5 is
    // stored, and the Max 77 in the file stays although the page read 70.
    MService::PresetDefs[1].Max = 55;
    MService::PresetDefs[1].Min = 1.5;
    MService::PresetDefs[2].Min = 3.5;
    EXPECT_FALSE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    ASSERT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3197"}));
    const std::string text = plattform->protokoll().fehlerberichte()[0].beschreibung;
    // Min 2 is what the page holds since its last write-back took the row as stored.
    EXPECT_NE(text.find("row 1 ('" + X7Zeiten + "' offset 0) changed since it was read (Max 66 "
                        "there, 44 read)"),
              std::string::npos)
        << text;
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|2.0|66.0|0")
        << "nothing of the refused row is written";
    EXPECT_EQ(inhalt("id = 3")[0], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|3.5|77.0|4")
        << "the other record is stored";
    // The refused record is what the file holds now: the page never holds a change the file
    // has not, nor a limit the file no longer holds.
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Max, 66);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Min, 2);
    EXPECT_EQ(MService::PresetDefs[1].gelesen, PresetDef::Alle);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[2].Min, 3.5);
    // A change made against the row as it is now is stored.
    MService::PresetDefs[1].Max = 55;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|2.0|55.0|0");
}

TEST_F(PresetDatenbank, NachEinemImportWirdKeineNichtGeleseneZeileGeschrieben) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    // An importer that gives ids again: row 3 goes, its id goes to another preset; row 4 goes
    // and a new row 7 comes.
    sql("DELETE FROM PRESET_DEFS WHERE id IN (3, 4)");
    sql("INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, abs_min, abs_max, "
        "Min, Max, Pass) VALUES (3, '" + X7Zeiten + "', 'X7', 5, 0, 100, 3, 70, 2), "
        "(7, 'Ch1.X7_T_zeiten<.mX7_zaehler>', 'X7', 0, 0, 32767, 0, 1000, 3)");
    const auto neu = inhalt("id IN (3, 7)");
    // Record 1 still fits row 1. Record 2 came from row 3 with offset 1, but row 3 now has offset
    // 5, so a matching rowid is not enough and the key has to agree too. Record 3 lost row 4 and
    // gives no report yet, because it has no change to write.
    MService::PresetDefs[1].Max = 45;
    MService::PresetDefs[2].Max = 88;
    EXPECT_FALSE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id IN (3, 7)"), neu) << "no row the page did not read is written";
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|1.0|45.0|0");
    ASSERT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3021"}));
    const std::string text = plattform->protokoll().fehlerberichte()[0].beschreibung;
    EXPECT_NE(text.find("row 3 ('" + X7Zeiten + "' offset 1) changed since it was read"),
              std::string::npos)
        << text;
    // The row is another preset now: the record knows only its key, so its row stays locked.
    const PresetDef& weg = MService::PresetDefs[2];
    EXPECT_EQ(weg.gelesen, static_cast<uint8_t>(PresetDef::Feld::var_name) |
                               static_cast<uint8_t>(PresetDef::Feld::offset_or_bitno));
    EXPECT_FALSE(weg.grenzenBekannt());
    EXPECT_DOUBLE_EQ(weg.Max, 0) << "not the refused 88, nor the 70 the file no longer holds";
    EXPECT_EQ(INI_Daten_Lesen(X7Zeiten, 1), 2) << "the page still finds it by its key";
    const auto jetzt = inhalt();
    // Row 4 is gone, and row 7 carries the same name and offset. The write-back does not look for
    // a substitute by key, so Max 5 reaches no row.
    MService::PresetDefs[3].Max = 5;
    EXPECT_FALSE(INI_Datenbank_Schreiben(Datenbank, "alle")) << "a later write-back neither";
    EXPECT_EQ(inhalt(), jetzt);
}

TEST_F(PresetDatenbank, EinUnlesbaresFeldBleibtInDerDateiWieEsIst) {
    anlegen(zweiMaschinen());
    // Three fields of row 1 become unreadable in three ways: a NULL, a blob and a text. The read
    // gives one report for each, and the row text must go on showing NULL, X'0102' and 'five'
    // through all write-backs below.
    sql("UPDATE PRESET_DEFS SET Min = NULL, abs_max = x'0102', Pass = 'five' WHERE id = 1");
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    ASSERT_EQ(berichte().size(), 3u);
    const std::string unlesbar = "1|'" + X7Zeiten + "'|'X7'|0|0.0|X'0102'|NULL|50.0|'five'";
    ASSERT_EQ(inhalt("id = 1")[0], unlesbar);
    // A limits change on another row, and a page copy of the whole record back.
    PresetDef kopie = MService::PresetDefs[1];
    MService::PresetDefs[2].Max = 71;
    // The unknown fields are 0 in the copy. Assigning it back is no change, so these zeros must
    // not replace what the file holds.
    MService::PresetDefs[1] = kopie;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id = 1")[0], unlesbar) << "no unknown field is written";
    EXPECT_EQ(inhalt("id = 3")[0], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|3.0|71.0|2");
    EXPECT_EQ(berichte().size(), 3u);

    // A value the page puts into a field it could not read is refused, with its whole record.
    MService::PresetDefs[1].Min = 2;
    MService::PresetDefs[1].setzeBekannt(PresetDef::Feld::Min);
    MService::PresetDefs[1].Max = 40;
    MService::PresetDefs[1].Pass = 3;
    EXPECT_FALSE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id = 1")[0], unlesbar);
    ASSERT_EQ(berichte().size(), 5u);
    EXPECT_EQ(berichte()[3], "INI_Datenbank_Schreiben:94");
    EXPECT_NE(plattform->protokoll().fehlerberichte()[3].beschreibung.find(
                  "column Min of row 1 ('" + X7Zeiten + "' offset 0) could not be read"),
              std::string::npos);
    EXPECT_FALSE(MService::PresetDefs[1].bekannt(PresetDef::Feld::Min)) << "put back: unknown";
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Max, 50);
}

TEST_F(PresetDatenbank, DieSeitenstufeBleibtAufDemDatensatzUndNieInDerDatei) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    PresetDef& r = MService::PresetDefs[3];
    // 10 is beyond the 0 to 5 that a stored Pass may have; the flag keeps it out of the file. The
    // first write-back has nothing to store. The second stores Max 999, with Pass still 3 in the
    // file and 10 on the record, so taking the row back after a write must not touch such a Pass.
    r.Pass = 10;
    r.nurSeitenstufe = true;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    r.Max = 999;
    EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
    EXPECT_EQ(inhalt("id = 4")[0], "4|'Ch1.X7_T_zeiten<.mX7_zaehler>'|'X7'|0|0.0|32767.0|0.0|999.0|3");
    EXPECT_EQ(r.Pass, 10);
    EXPECT_TRUE(r.nurSeitenstufe);
    EXPECT_TRUE(berichte().empty());
}

TEST_F(PresetDatenbank, GelesenIstDieDatenbankNurWennDieTabelleBisZuEndeGelesenWurde) {
    // 64 zero bytes with the 15 characters of the Jet file mark from offset 4 on.
    std::string jet(64, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    std::unique_ptr<SqliteDatenbank> halter;
    const std::pair<const char*, std::function<void()>> faelle[] = {
        {"missing", [&] { std::filesystem::remove(datei()); }},
        {"empty", [&] { panel.schreiben("Zyklora/Zyklora.mdb", ""); }},
        {"random bytes", [&] { panel.schreiben("Zyklora/Zyklora.mdb", std::string(4096, '\x9c')); }},
        {"old Access file", [&] { panel.schreiben("Zyklora/Zyklora.mdb", jet); }},
        {"no table", [&] { sql("ALTER TABLE PRESET_DEFS RENAME TO ANDERE"); }},
        {"locked",
         [&] {
             // A second connection takes the exclusive lock, which keeps readers out as well. The
             // shorter wait of 100 ms lets the read give up soon.
             halter = std::make_unique<SqliteDatenbank>(datei(), SqliteDatenbank::Modus::Schreiben, 0);
             halter->ausfuehren("BEGIN EXCLUSIVE");
             MService::SperrWartezeitMs = 100;
         }},
    };
    // Each round lays a fresh table and reads it well first, so that records and a set
    // DatenbankGelesen are there for the failing read to clear. The file is removed before, as the
    // previous round may have left bytes that are no database.
    for (const auto& [name, vorbereiten] : faelle) {
        SCOPED_TRACE(name);
        std::filesystem::remove(datei());
        anlegen(zweiMaschinen());
        MService::SperrWartezeitMs = 2000;
        ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
        ASSERT_TRUE(MService::DatenbankGelesen);
        vorbereiten();
        const std::size_t vorher = berichte().size();
        EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 0);
        EXPECT_FALSE(MService::DatenbankGelesen);
        EXPECT_EQ(MService::PresetDefs[1].gelesen, 0) << "no record of the earlier read is left";
        EXPECT_GT(berichte().size(), vorher) << "the failure is reported";
        EXPECT_NE(plattform->protokoll().fehlerberichte().back().beschreibung.find(datei()),
                  std::string::npos)
            << "and names the file: " << plattform->protokoll().fehlerberichte().back().beschreibung;
        // Ends the lock of the last case; with it still held, the table for the check below could
        // not be laid.
        if (halter) {
            halter->ausfuehren("COMMIT");
            halter.reset();
        }
    }
    anlegen(zweiMaschinen());
    // A count of 0 has two meanings, and DatenbankGelesen tells them apart: true here, where the
    // table was read and no row fits, and false in the cases above.
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "QQ", "alle"), 0);
    EXPECT_TRUE(MService::DatenbankGelesen) << "a machine without rows is read all the same";
}

// `grund` is text that the report must contain besides the path. For the damaged file it is just
// the file name, so that case asks for no particular reason.
struct Kaputt {
    const char* name;
    std::string inhalt;
    const char* grund;
};

TEST_F(PresetDatenbank, EineDatenbankDieNichtAufgehtNenntDateiUndGrund) {
    std::string jet(64, '\0');
    jet[1] = 1;
    jet.replace(4, 15, "Standard Jet DB");
    // The 16-byte header mark of SQLite is right; its closing zero is added on its own, since
    // appending a literal stops at the first zero. What follows is filler, so a check of the mark
    // alone would let this file through.
    std::string kaputt = "SQLite format 3";
    kaputt += '\0';
    kaputt += std::string(200, 'x');
    const Kaputt faelle[] = {
        {"jet", jet, "Microsoft Access (Jet)"},
        {"text", "this is no database at all, just some text of a file", "not a SQLite database"},
        {"damaged", kaputt, "Zyklora.mdb"},
    };
    for (const Kaputt& f : faelle) {
        SCOPED_TRACE(f.name);
        panel.schreiben("Zyklora/Zyklora.mdb", f.inhalt);
        // A count set by hand, so that the 0 expected after the read can only come from the
        // failing read itself.
        MService::PresetDefAnzahl = 5;
        std::size_t vorher = plattform->protokoll().fehlerberichte().size();
        EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 0);
        EXPECT_EQ(MService::PresetDefAnzahl, 0);
        auto liste = plattform->protokoll().fehlerberichte();
        ASSERT_EQ(liste.size(), vorher + 1);
        EXPECT_NE(liste.back().beschreibung.find(datei()), std::string::npos)
            << liste.back().beschreibung;
        EXPECT_NE(liste.back().beschreibung.find(f.grund), std::string::npos)
            << liste.back().beschreibung;
        // Count 1 pretends that a record was read. With 0 the write-back has nothing to write, and
        // comparing the bytes afterwards would prove little.
        MService::PresetDefAnzahl = 1;
        INI_Datenbank_Schreiben(Datenbank, "alle");
        EXPECT_EQ(panel.lesen("Zyklora/Zyklora.mdb"), f.inhalt) << "the write changes nothing";
    }
    std::filesystem::remove(datei());
    // A missing file goes another way than a broken one: its text is looked for among the
    // messages, not among the error reports.
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 0);
    EXPECT_EQ(plattform->protokoll().meldungen().back(),
              "File '" + datei() + "' can not be loaded !");
}

TEST_F(PresetDatenbank, EineSchreibgeschuetzteDatenbankWirdGemeldetUndBleibt) {
    anlegen(zweiMaschinen());
    // Readable for the user the child becomes, writable for nobody but root.
    namespace fs = std::filesystem;
    // Directories need the execute bit to be entered. Group and others get read and execute but no
    // write on both folders, so the child can open the file but cannot create a journal beside it.
    const auto lesbar = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(panel.ordner(), lesbar);
    fs::permissions(fs::path(datei()).parent_path(), lesbar);
    fs::permissions(datei(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto vorher = inhalt();
    // Records, reports and expectations in a child process do not reach this one, so the child
    // sums up what it saw in one string: the result of the write-back, whether Max is back at the
    // 50 in the file, the reports, and `named` if the first text holds both `read-only` and the
    // path.
    const std::string ergebnis = alsGewoehnlicherBenutzer([&] {
        std::string e;
        if (INI_Datenbank_Einlesen(Datenbank, "X7", "alle") != 3) return std::string("not read");
        MService::PresetDefs[1].Max = 12;
        e += INI_Datenbank_Schreiben(Datenbank, "alle") ? "true" : "false";
        e += MService::PresetDefs[1].Max == 50 ? " as read" : " changed";
        for (const std::string& b : berichte()) e += " " + b;
        const auto liste = plattform->protokoll().fehlerberichte();
        if (!liste.empty() && liste[0].beschreibung.find("read-only") != std::string::npos &&
            liste[0].beschreibung.find(datei()) != std::string::npos)
            e += " named";
        return e;
    });
    fs::permissions(datei(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ergebnis, "false as read INI_Datenbank_Schreiben:3027 named")
        << "reading a write-protected file works, writing it fails and says why";
    EXPECT_EQ(inhalt(), vorher);
}

TEST_F(PresetDatenbank, EinKurzGehaltenesSchlossWirdAbgewartetEinLangesGemeldet) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    MService::PresetDefs[1].Max = 66;

    auto halter = std::make_unique<SqliteDatenbank>(datei(), SqliteDatenbank::Modus::Schreiben, 0);
    // BEGIN IMMEDIATE reserves the write: others may still read, but another writer waits. The
    // thread commits after 300 ms, well within the 5000 ms the write-back may wait, so the write
    // is delayed and nothing is reported.
    halter->ausfuehren("BEGIN IMMEDIATE");
    std::thread loesen([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        halter->ausfuehren("COMMIT");
    });
    MService::SperrWartezeitMs = 5000;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    // The thread uses `halter` until it ends, so the join has to come before this thread uses the
    // connection again below.
    loesen.join();
    EXPECT_TRUE(berichte().empty());
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|1.0|66.0|0");

    const auto vorher = inhalt();
    MService::PresetDefs[1].Max = 11;
    // Now nothing can release the lock while the write-back runs, since the COMMIT stands after it
    // in the same thread. After 200 ms it has to give up with 3260 and leave the file unchanged.
    halter->ausfuehren("BEGIN IMMEDIATE");
    MService::SperrWartezeitMs = 200;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    halter->ausfuehren("COMMIT");
    halter.reset();
    ASSERT_EQ(berichte().size(), 1u);
    EXPECT_EQ(berichte()[0], "INI_Datenbank_Schreiben:3260");
    EXPECT_NE(plattform->protokoll().fehlerberichte()[0].beschreibung.find("locked"),
              std::string::npos);
    EXPECT_EQ(inhalt(), vorher);
}

TEST_F(PresetDatenbank, EinAbbruchMittenImSchreibenLaesstAltOderNeu) {
    std::vector<Presetzeile> zeilen;
    // One write-back gives all 300 rows the same Min, so a write that was stored only in part
    // shows as more than one value of Min.
    for (int i = 0; i < 300; ++i) zeilen.push_back({X7Zeiten, "X7", i, 0, 1e6, 0, 100, 0});
    anlegen(zeilen);
    for (int lauf = 0; lauf < 4; ++lauf) {
        ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 300);
        int rohr[2];
        ASSERT_EQ(pipe(rohr), 0);
        pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // The child writes generation after generation until it is killed, and says when
            // the first one is in the file: a slow machine kills it no earlier than that.
            close(rohr[0]);
            // The loop has no end of its own: a child that returned would carry on with the test
            // runner as a second process. Min takes the number of the generation, which marks the
            // rows that were written together.
            for (int generation = 1;; ++generation) {
                for (int i = 1; i <= 300; ++i)
                    MService::PresetDefs[static_cast<std::size_t>(i)].Min = generation;
                INI_Datenbank_Schreiben(Datenbank, "alle");
                // `_exit` leaves without running the exit handlers and flushing the buffers that
                // the child inherited.
                if (generation == 1 && write(rohr[1], "1", 1) != 1) _exit(1);
            }
        }
        // The parent gives up its copy of the write end. If the child dies before it sends its
        // byte, no writer is left and the read returns 0; with this copy open it would block for
        // ever.
        close(rohr[1]);
        char erste = 0;
        ASSERT_EQ(read(rohr[0], &erste, 1), 1) << "the first write-back did not finish";
        close(rohr[0]);
        // 3, 14, 25 and 36 ms, so that the kill can fall at different points of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 11 * lauf));
        kill(kind, SIGKILL);
        int status = 0;
        waitpid(kind, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        // The page's own read comes first: it must get past the dead writer's journal.
        EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 300);
        EXPECT_TRUE(berichte().empty());
        EXPECT_EQ(pruefen(), "ok");
        SqliteDatenbank db(datei(), SqliteDatenbank::Modus::Lesen, 1000);
        SqliteAnweisung a(db, "SELECT count(DISTINCT Min), max(Min) FROM PRESET_DEFS");
        ASSERT_TRUE(a.schritt());
        EXPECT_EQ(a.ganzzahl(0), 1) << "all rows of one generation";
        EXPECT_GT(a.zahl(1), 0) << "at least one write-back had finished";
    }
}

// One stored value for one column of row 1. With `bericht` 0 the value is read and must equal
// `gelesen`; otherwise `bericht` is the number reported, and `gelesen` is not looked at.
struct Gespeichert {
    const char* spalte;
    const char* wert;  // as SQL
    PresetDef::Feld feld;
    int32_t bericht;  // 0: read as `gelesen`
    double gelesen;
};

TEST_F(PresetDatenbank, EinGespeicherterWertWirdWederGerundetNochGedehnt) {
    using F = PresetDef::Feld;
    // A whole number is accepted however it is written: 3.0 reads as 3. A fraction gives 13 and is
    // rounded neither down from 0.4 nor up from 0.6. A whole number out of range gives 6: Pass
    // goes from 0 to 5, so -1 and 6 fail. 1e999 is too large for a double and is stored as
    // infinity, which gives 6 too.
    const Gespeichert faelle[] = {
        {"Pass", "0.4", F::Pass, 13, 0},           {"Pass", "2.5", F::Pass, 13, 0},
        {"Pass", "3.0", F::Pass, 0, 3},            {"Pass", "5", F::Pass, 0, 5},
        {"Pass", "0", F::Pass, 0, 0},              {"Pass", "-1", F::Pass, 6, 0},
        {"Pass", "6", F::Pass, 6, 0},              {"Pass", "1e999", F::Pass, 6, 0},
        {"offset_or_bitno", "0.4", F::offset_or_bitno, 13, 0},
        {"offset_or_bitno", "0.6", F::offset_or_bitno, 13, 0},
        {"offset_or_bitno", "4.0", F::offset_or_bitno, 0, 4},
        {"Min", "-1e999", F::Min, 6, 0},           {"Max", "1e999", F::Max, 6, 0},
        {"abs_max", "1e999", F::abs_max, 6, 0},    {"abs_min", "0.25", F::abs_min, 0, 0.25},
    };
    for (const Gespeichert& f : faelle) {
        SCOPED_TRACE(std::string(f.spalte) + " = " + f.wert);
        anlegen(zweiMaschinen());
        sql(std::string("UPDATE PRESET_DEFS SET ") + f.spalte + " = " + f.wert + " WHERE id = 1");
        const std::size_t vorher = berichte().size();
        ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
        const PresetDef& r = MService::PresetDefs[1];
        if (f.bericht == 0) {
            EXPECT_EQ(berichte().size(), vorher);
            EXPECT_EQ(r.gelesen, PresetDef::Alle);
            // Pass and offset_or_bitno are picked by name, and the last branch takes abs_min, the
            // one other field with a readable case in the table. A new case with `bericht` 0 for
            // another field needs a branch of its own.
            const double wert = f.feld == F::Pass              ? r.Pass
                                : f.feld == F::offset_or_bitno ? r.offset_or_bitno
                                                               : r.abs_min;
            EXPECT_DOUBLE_EQ(wert, f.gelesen);
            continue;
        }
        ASSERT_EQ(berichte().size(), vorher + 1);
        EXPECT_EQ(berichte().back(), "INI_Datenbank_Einlesen:" + std::to_string(f.bericht));
        EXPECT_NE(plattform->protokoll().fehlerberichte().back().beschreibung.find(
                      std::string("column ") + f.spalte + " of row 1"),
                  std::string::npos);
        EXPECT_EQ(r.gelesen, PresetDef::Alle & ~static_cast<uint8_t>(f.feld)) << "unknown";
        // A record whose element is unknown belongs to no row: not to the one of offset 0.
        if (f.feld == F::offset_or_bitno) {
            // The unread offset is 0 in the record, so a lookup that did not ask for the known bit
            // would return 1 here.
            EXPECT_EQ(INI_Daten_Lesen(X7Zeiten, 0), -1);
        }
    }
}

TEST_F(PresetDatenbank, EineAenderungDieDieZeileUnmoeglichMachtWirdAbgewiesen) {
    const std::string zaehler = "4|'Ch1.X7_T_zeiten<.mX7_zaehler>'|'X7'|0|0.0|32767.0|0.0|1000.0|3";
    // `fremd` runs after the page's read, `seite` then changes the record, and `meldung` is text
    // that the report must contain. An empty `fremd` means that the page's change breaks a rule by
    // itself.
    struct Fall {
        const char* fremd;  // another program's change of id 1, or of id 4
        std::function<void()> seite;
        const char* meldung;
    };
    // The row is judged as it would stand after the write: the page's changed fields together with
    // what the file holds now. In the first case Max 90 fits the abs_max 100 the page read, but
    // not the 60 in the file. In the last case Max and abs_max rise to 70000 together, so their
    // order holds and the 65535 of the counter word decides.
    const Fall faelle[] = {
        {"UPDATE PRESET_DEFS SET abs_max = 60 WHERE id = 1",
         [] { MService::PresetDefs[1].Max = 90; }, "Max 90 is above abs_max 60"},
        {"UPDATE PRESET_DEFS SET Max = 3 WHERE id = 1", [] { MService::PresetDefs[1].Min = 5; },
         "Min 5 is above Max 3"},
        {"UPDATE PRESET_DEFS SET abs_min = 10 WHERE id = 1",
         [] { MService::PresetDefs[1].Min = 4; }, "Min 4 is below abs_min 10"},
        {"", [] { MService::PresetDefs[1].abs_max = 40; }, "Max 50 is above abs_max 40"},
        {"", [] { MService::PresetDefs[3].abs_max = MService::PresetDefs[3].Max = 70000; },
         "Max 70000 is outside 0 ... 65535, what a counter word holds"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.meldung);
        anlegen(zweiMaschinen());
        ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
        if (*f.fremd) sql(f.fremd);
        // Taken after the other program's change, so it is what the row must still be once the
        // page's change is refused.
        const auto eins = inhalt("id = 1");
        f.seite();
        MService::PresetDefs[2].Min = 3.5;  // a change of another record that can be stored
        const std::size_t vorher = berichte().size();
        EXPECT_FALSE(INI_Datenbank_Schreiben(Datenbank, "alle"));
        ASSERT_EQ(berichte().size(), vorher + 1);
        EXPECT_EQ(berichte().back(), "INI_Datenbank_Schreiben:3197");
        const std::string text = plattform->protokoll().fehlerberichte().back().beschreibung;
        EXPECT_NE(text.find(f.meldung), std::string::npos) << text;
        EXPECT_NE(text.find("nothing of the row is written"), std::string::npos) << text;
        EXPECT_EQ(inhalt("id = 1"), eins);
        EXPECT_EQ(inhalt("id = 4")[0], zaehler);
        EXPECT_EQ(inhalt("id = 3")[0], "3|'" + X7Zeiten + "'|'X7'|1|0.0|100.0|3.5|70.0|2");
    }
    // The page's record of the refused row is the row as the file holds it.
    EXPECT_DOUBLE_EQ(MService::PresetDefs[3].Max, 1000);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[3].abs_max, 32767);
}

// A process-wide hook of SQLite that runs on every connection opened while it is set: it
// holds the file to the pages it has, as a full disk would.
int volleSeiten = 0;
int festeGroesse(sqlite3* db, char**, const void*) {
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(volleSeiten);
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

TEST_F(PresetDatenbank, EinVonSqliteBeendeterSchreibvorgangLaesstNichtsZurueck) {
    std::vector<Presetzeile> zeilen;
    for (int i = 0; i < 300; ++i) zeilen.push_back({X7Zeiten, "X7", i, 0, 100, 0, 50, 0});
    anlegen(zeilen);
    {
        // The block closes this connection before the write-back. The number of pages the file has
        // now becomes the limit, so not one page can be added.
        SqliteDatenbank db(datei(), SqliteDatenbank::Modus::Lesen, 1000);
        SqliteAnweisung a(db, "PRAGMA page_count");
        ASSERT_TRUE(a.schritt());
        volleSeiten = static_cast<int>(a.ganzzahl(0));
    }
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 300);
    const auto vorher = inhalt();
    // The first records grow (a fraction takes 8 bytes where 50 took one) until their page
    // must split, which the full file refuses; the later ones fit where they are.
    for (int i = 1; i <= 300; ++i)
        MService::PresetDefs[static_cast<std::size_t>(i)].Max = i <= 150 ? 50.5 : 60;
    // The hook is set just around the write-back, whose result waits in a variable, so that the
    // checks below open their connections without the limit. The cast is needed because the
    // function takes a pointer of type void (*)().
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(festeGroesse));
    const bool gespeichert = INI_Datenbank_Schreiben(Datenbank, "alle");
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(festeGroesse));
    EXPECT_FALSE(gespeichert);
    // On a full file SQLite can end the whole transaction by itself. Later UPDATEs would then run
    // outside it and be stored one by one: records 151 to 300, which need no more room, would get
    // their 60.
    EXPECT_EQ(inhalt(), vorher) << "no record after the failed one is stored on its own";
    ASSERT_FALSE(berichte().empty());
    const auto liste = plattform->protokoll().fehlerberichte();
    EXPECT_NE(liste.back().beschreibung.find("nothing of the write-back is stored"),
              std::string::npos)
        << liste.back().beschreibung;
    EXPECT_LE(liste.size(), 3u) << "the write-back stops at the lost transaction";
    // Record 1 needs more room and record 300 does not. Both must hold 50 again, whether or not
    // their own UPDATE went through.
    for (int i : {1, 300})
        EXPECT_DOUBLE_EQ(MService::PresetDefs[static_cast<std::size_t>(i)].Max, 50)
            << "the page holds what the file holds";
}

TEST_F(PresetDatenbank, MehrAls350ZeilenWerdenEinmalGemeldet) {
    std::vector<Presetzeile> zeilen;
    // Max carries the position of the row, so the last record kept, number 350, must hold 349. The
    // ten rows left over make one report with 9, not ten.
    for (int i = 0; i < 360; ++i)
        zeilen.push_back({X7Zeiten, "X7", i % 16, 0, 100, 0, static_cast<double>(i), 0});
    anlegen(zeilen);
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 350);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[350].Max, 349);
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Einlesen:9"}));
}

// One report as the error display got it.
struct Bericht {
    double nummer;
    std::string beschreibung, quelle, prozedur;
    // Compares all four fields, so two reports are equal only if the wording of the description
    // agrees too, not just the number.
    bool operator==(const Bericht&) const = default;
};
// googletest prints a report through this when a comparison fails; without it the output would
// show the bytes of the object.
std::ostream& operator<<(std::ostream& o, const Bericht& b) {
    return o << b.prozedur << ":" << b.nummer << " [" << b.quelle << "] " << b.beschreibung;
}

// What a read gives: its records and its reports, each in its order.
struct Lesung {
    std::vector<PresetDef> datensaetze;
    std::vector<Bericht> berichte;
};

// The read as the page made it while it took every row of the table from SQLite: all rows in
// the order of their rowids, each judged here, by the rules of that read, field by field.
Lesung bisherigeLesung(const std::string& datei, const std::string& maschine,
                       const std::string& variable) {
    namespace f = plattform::fehler;
    using plattform::Presetregeln;
    using Feld = PresetDef::Feld;
    SqliteDatenbank db(datei, SqliteDatenbank::Modus::Lesen, 1000);
    // The rowid is put in front as column 0, where `falsch` and the bookmark take it, under an
    // alias that sets it apart from the table's own columns. The ORDER BY fixes the order of the
    // records and of the reports.
    SqliteAnweisung a(db, "SELECT rowid AS zyklora_zeile, * FROM PRESET_DEFS ORDER BY rowid");
    Lesung l;
    auto melden = [&](const LaufzeitFehler& e) {
        l.berichte.push_back({static_cast<double>(e.nummer()), e.beschreibung(), e.quelle(),
                              "INI_Datenbank_Einlesen"});
    };
    auto falsch = [&](int32_t nummer, const char* name, const std::string& was) {
        return LaufzeitFehler(nummer,
                              LaufzeitFehler::beschreibungVon(nummer) + ": column " + name +
                                  " of row " + std::to_string(a.ganzzahl(0)) + " " + was,
                              "PRESET_DEFS");
    };
    // The column is looked up at each use, so a table that lacks one gives 3265 again for each row
    // that asks for it instead of failing as a whole.
    auto stelle = [&](const char* name) {
        const std::optional<int> s = a.spalte(name);
        if (!s)
            throw LaufzeitFehler(3265, std::string("the table has no column ") + name,
                                 "PRESET_DEFS");
        return *s;
    };
    auto istNull = [&](const char* name) { return a.typ(stelle(name)) == SQLITE_NULL; };
    // A number is no error here: SQLite gives it as text, 7 as `7` and 7.0 as `7.0`, so a machine
    // named 7 can match a row that stores a number. NULL and blobs are refused.
    auto text = [&](const char* name) {
        const int s = stelle(name);
        if (a.typ(s) == SQLITE_NULL) throw falsch(f::NullUngueltig, name, "is empty");
        if (a.typ(s) == SQLITE_BLOB) throw falsch(f::TypenUnvertraeglich, name, "holds no text");
        return a.text(s);
    };
    // The first test that fails decides the number: NULL, then a text or blob, then an infinity,
    // which is stored as a float and so passes the test of the type.
    auto zahl = [&](const char* name) {
        const int s = stelle(name);
        if (a.typ(s) == SQLITE_NULL) throw falsch(f::NullUngueltig, name, "is empty");
        if (a.typ(s) != SQLITE_INTEGER && a.typ(s) != SQLITE_FLOAT)
            throw falsch(f::TypenUnvertraeglich, name, "holds no number");
        if (!std::isfinite(a.zahl(s))) throw falsch(f::Ueberlauf, name, "is not a finite number");
        return a.zahl(s);
    };
    // The fraction is tested before the range: 40000.5 is reported as no whole number, 40000 as
    // outside the word. The cast comes last, since converting a double that does not fit int16_t
    // is undefined.
    auto wort = [&](const char* name) {
        const double d = zahl(name);
        if (d != std::trunc(d)) throw falsch(f::TypenUnvertraeglich, name, "holds no whole number");
        if (d < -32768 || d > 32767)
            throw falsch(f::Ueberlauf, name, "is outside " + Presetregeln::Wort.text());
        return static_cast<int16_t>(d);
    };
    int uebrig = 0;
    while (a.schritt()) {
        bool gilt = true;  // a test that fails takes the row
        try {
            // A NULL in machine_type, or in var_name when one is asked for, drops the row without
            // a report. A blob makes `text` throw before `gilt` is assigned, so it stays true:
            // such a machine_type is reported and its row taken, whatever machine is asked for. A
            // table without the column gives this for all its rows.
            gilt = !istNull("machine_type") && text("machine_type") == maschine &&
                   (variable == "alle" || (!istNull("var_name") && text("var_name") == variable));
        } catch (const LaufzeitFehler& e) {
            melden(e);
        }
        if (!gilt) continue;
        // The limit is checked after the match, so the count of rows left out holds only rows that
        // would have been taken, and a failed test above is reported even for a row that no longer
        // fits.
        if (l.datensaetze.size() == MService::PresetDefsMax) {
            ++uebrig;
            continue;
        }
        PresetDef r;
        // The bit is set only once `lesen` has come through. If it throws, the error is reported
        // and the next field is read all the same.
        auto feld = [&](Feld bit, auto&& lesen) {
            try {
                lesen();
                r.setzeBekannt(bit);
            } catch (const LaufzeitFehler& e) {
                melden(e);
            }
        };
        const int64_t zeile = a.ganzzahl(0);
        r.Bookmark.resize(sizeof zeile);
        std::memcpy(r.Bookmark.data(), &zeile, sizeof zeile);
        // This order is part of the result: reports are compared in sequence, so moving one of
        // these lines would change what is expected for a row with two bad fields.
        feld(Feld::abs_max, [&] { r.abs_max = zahl("abs_max"); });
        feld(Feld::abs_min, [&] { r.abs_min = zahl("abs_min"); });
        feld(Feld::offset_or_bitno, [&] { r.offset_or_bitno = wort("offset_or_bitno"); });
        feld(Feld::Max, [&] { r.Max = zahl("Max"); });
        feld(Feld::Min, [&] { r.Min = zahl("Min"); });
        feld(Feld::Pass, [&] {
            r.Pass = wort("Pass");
            if (r.Pass < 0 || r.Pass > Presetregeln::StufeMax)
                throw falsch(f::Ueberlauf, "Pass", "is outside " + Presetregeln::stufenText());
        });
        feld(Feld::var_name, [&] { r.var_name = text("var_name"); });
        l.datensaetze.push_back(r);
    }
    // Made after the last row, so it closes the list of reports and stands there once, whatever
    // the number of rows left out.
    if (uebrig > 0)
        l.berichte.push_back({static_cast<double>(f::IndexAusserhalb),
                              "'" + datei + "': " + std::to_string(uebrig) +
                                  " further rows of machine '" + maschine +
                                  "' are left out: the page holds 350",
                              "PRESET_DEFS", "INI_Datenbank_Einlesen"});
    return l;
}

// One line for a record, so that a difference shows as readable text. It begins with the rowid
// from the bookmark, or -1 if that has another size than eight bytes, and the bits of `gelesen`.
// std::to_string writes six decimals, enough for the values used here.
std::string alsText(const PresetDef& r) {
    int64_t zeile = -1;
    if (r.Bookmark.size() == sizeof zeile) std::memcpy(&zeile, r.Bookmark.data(), sizeof zeile);
    return "row " + std::to_string(zeile) + " known " + std::to_string(r.gelesen) + " '" +
           r.var_name + "' " + std::to_string(r.offset_or_bitno) + " " + std::to_string(r.abs_min) +
           " " + std::to_string(r.abs_max) + " " + std::to_string(r.Min) + " " +
           std::to_string(r.Max) + " " + std::to_string(r.Pass) +
           (r.nurSeitenstufe ? " page level" : "");
}

// Statements SQLite ran on every connection opened while a `Beobachtung` lives: each one's
// text and how many rows it stepped through in full scans of a table.
struct Gelaufen {
    std::string sql;
    int vollSchritte;
};
std::vector<Gelaufen> gelaufen;
// SQLite calls this when a statement has finished, so the counter of scan steps is complete. The
// text is copied into a std::string because SQLite's own goes with the statement. The 0 as last
// argument reads the counter without resetting it.
int nachLauf(unsigned, void*, void* anweisung, void*) {
    auto* a = static_cast<sqlite3_stmt*>(anweisung);
    gelaufen.push_back(
        {sqlite3_sql(a), sqlite3_stmt_status(a, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0)});
    return 0;
}
int beobachten(sqlite3* db, char**, const void*) {
    return sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, nachLauf, nullptr);
}
// The destructor takes the hook away however the scope is left; otherwise it would act on the
// connections of later tests too. `gelaufen` is emptied at the start only, so it can still be read
// after the object is gone.
struct Beobachtung {
    Beobachtung() {
        gelaufen.clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(beobachten));
    }
    ~Beobachtung() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(beobachten)); }
};

// The read on tables of many machines, against the read of every row.
class Maschinenauswahl : public PresetDatenbank {
  protected:
    // The page's read of `maschine` and `variable`, with the reports it gave.
    Lesung lesen(const std::string& maschine, const std::string& variable) {
        // A fresh log and error display for each read: thousands of reports are slow to keep.
        modulZuruecksetzen();
        // The old platform goes first: the assignment alone would build the new one while the old
        // one still exists.
        plattform.reset();
        plattform = std::make_unique<TestPlattform>(panel);
        const int16_t n = INI_Datenbank_Einlesen(Datenbank, maschine, variable);
        Lesung l;
        // The value returned and the static count must agree, as the loop below takes its end from
        // the count.
        EXPECT_EQ(n, MService::PresetDefAnzahl);
        EXPECT_TRUE(MService::DatenbankGelesen);
        for (int i = 1; i <= MService::PresetDefAnzahl; ++i)
            l.datensaetze.push_back(MService::PresetDefs[static_cast<std::size_t>(i)]);
        for (const auto& b : plattform->protokoll().fehlerberichte())
            l.berichte.push_back({b.nummer, b.beschreibung, b.quelle, b.prozedur});
        return l;
    }

    // The plan SQLite makes for `sql` on the file, one line a step.
    std::vector<std::string> plan(const std::string& sql) const {
        SqliteDatenbank db(datei(), SqliteDatenbank::Modus::Lesen, 1000);
        // `sql` may still contain parameters: unbound ones count as NULL and do not hinder a plan.
        // Column 3 is the text of the step, such as a SCAN or a SEARCH.
        SqliteAnweisung a(db, "EXPLAIN QUERY PLAN " + sql);
        std::vector<std::string> zeilen;
        while (a.schritt()) zeilen.push_back(a.text(3));
        return zeilen;
    }

    // The read of the page's machine, watched: the statement it ran on PRESET_DEFS.
    Gelaufen lesenBeobachtet(const std::string& maschine) {
        // Has to stand before the read, so that the hook is set when the read opens its
        // connection.
        Beobachtung b;
        INI_Datenbank_Einlesen(Datenbank, maschine, "alle");
        std::vector<Gelaufen> lesungen;
        for (const Gelaufen& g : gelaufen)
            if (g.sql.find("PRESET_DEFS") != std::string::npos) lesungen.push_back(g);
        // EXPECT instead of ASSERT, because a fatal assertion needs a function that returns void;
        // hence the test for an empty list in the return.
        EXPECT_EQ(lesungen.size(), 1u);
        return lesungen.empty() ? Gelaufen{} : lesungen[0];
    }
};

// A row of the table of cases, its values as SQL.
struct Fallzeile {
    // The fields go into the INSERT as they stand, so the text '7', the number 7 and a blob are
    // different values.
    const char* machine_type;
    const char* var_name;
    const char* Min;
};

TEST_F(Maschinenauswahl, LiestGenauDieZeilenUndBerichteDerLesungAllerZeilen) {
    // Near misses of X7 in case and blanks, numbers and texts that look like numbers, NULLs,
    // blobs, an infinity, and rows whose other fields cannot be read. What is stored depends on
    // the declared type too: '1e3' stays a text in a TEXT column, becomes 1000 under NUMERIC and
    // 1000.0 under REAL, so the machines asked for include all three.
    const Fallzeile zeilen[] = {
        {"'X7'", "'v1'", "1"},
        {"'x7'", "'v1'", "1"},
        {"' X7'", "'v1'", "1"},
        {"'X7 '", "'v1'", "1"},
        {"NULL", "'v1'", "1"},
        {"7", "'v2'", "1"},
        {"7.0", "'v2'", "1"},
        {"7.5", "'v2'", "1"},
        {"'7'", "'v2'", "1"},
        {"x'5837'", "'v1'", "1"},
        {"'X7'", "NULL", "1"},
        {"'X7'", "x'01'", "1"},
        {"'X7'", "17", "1"},
        {"'AB'", "'v1'", "1"},
        {"''", "'v1'", "1"},
        {"'1e3'", "'v3'", "1"},
        {"9223372036854775807", "'v3'", "1"},
        {"-0.5", "'v3'", "1"},
        {"1e999", "'v3'", "1"},
        {"x''", "'v1'", "1"},
        {"'X7'", "'v2'", "NULL"},
        {"'X7'", "'v1'", "'many'"},
        {"'ab'", "'v2'", "1"},
        {"'X7'", "'v2'", "2.5"},
    };
    const char* const maschinen[] = {"X7",
                                     "x7",
                                     " X7",
                                     "X7 ",
                                     "7",
                                     "7.0",
                                     "7.5",
                                     "",
                                     "1e3",
                                     "1000",
                                     "1000.0",
                                     "Inf",
                                     "-0.5",
                                     "AB",
                                     "VIEL",
                                     "QQ",
                                     "9223372036854775807"};
    // Declared types of machine_type; nullptr: a table without the column.
    const char* const spalten[] = {"TEXT", "TEXT COLLATE NOCASE", "NUMERIC", "", "INTEGER", "REAL",
                                   nullptr};
    // NOCASE would let SQLite match x7 for X7, and a numeric type changes what is stored. Under
    // each declaration the read has to give what a comparison of the texts with their case gives.
    for (const char* typ : spalten) {
        const bool mitSpalte = typ != nullptr;
        tabelle.anlegen({}, std::string("id INTEGER PRIMARY KEY, var_name TEXT, ") +
                                (mitSpalte ? std::string("machine_type ") + typ + ", " : "") +
                                "offset_or_bitno INTEGER, abs_min REAL, abs_max REAL, Min "
                                "REAL, Max REAL, Pass INTEGER");
        // The rows go in as one transaction; a commit for each of several hundred INSERTs would be
        // slow.
        std::string einfuegungen = "BEGIN;";
        auto einfuegen = [&](const Fallzeile& z, int offset) {
            einfuegungen +=
                std::string("INSERT INTO PRESET_DEFS (var_name, ") +
                (mitSpalte ? "machine_type, " : "") +
                "offset_or_bitno, abs_min, abs_max, Min, Max, Pass) VALUES (" + z.var_name + ", " +
                (mitSpalte ? std::string(z.machine_type) + ", " : "") + std::to_string(offset) +
                ", 0, 100, " + z.Min + ", 50, " + std::to_string(offset % 6) + ");";
        };
        // The position becomes the offset, so rows that are otherwise alike can be told apart, and
        // offset % 6 keeps Pass within 0 to 5.
        for (int i = 0; i < static_cast<int>(std::size(zeilen)); ++i) einfuegen(zeilen[i], i);
        // More rows of one machine than the page holds, among other rows, some of which come
        // after the last of them.
        for (int i = 0; i < MService::PresetDefsMax + 3; ++i) {
            einfuegen({"'VIEL'", "'v1'", "1"}, i % 100);
            if (i % 40 == 0) einfuegen({"'AB'", "'v2'", "1"}, i % 100);
        }
        // Comes after the last row of VIEL that fits, and is still reported, so a read must not
        // stop at the limit.
        einfuegen({"x'5649454C'", "'v1'", "1"}, 0);
        einfuegen({"'X7'", "'v1'", "1"}, 99);
        tabelle.sql(einfuegungen + "COMMIT");
        // The index is added to the same table for the second pass. It must change neither the
        // records nor their order, which stays that of the rowids even if SQLite meets the rows in
        // another one.
        for (bool index : {false, true}) {
            if (index && !mitSpalte) continue;
            if (index) tabelle.maschinenIndex();
            for (const char* maschine : maschinen)
                for (const char* variable : {"alle", "v1", "v2"}) {
                    // Without the column every row reports it, whichever the machine.
                    if (!mitSpalte && maschine != maschinen[0]) continue;
                    SCOPED_TRACE(std::string("machine_type ") + (typ ? typ : "missing") +
                                 (index ? ", indexed" : "") + "; machine '" + maschine +
                                 "', variable " + variable);
                    const Lesung erwartet = bisherigeLesung(datei(), maschine, variable);
                    const Lesung gelesen = lesen(maschine, variable);
                    // Fatal, because the loop below uses the size of one list to index both.
                    ASSERT_EQ(gelesen.datensaetze.size(), erwartet.datensaetze.size());
                    for (std::size_t i = 0; i < erwartet.datensaetze.size(); ++i)
                        EXPECT_EQ(alsText(gelesen.datensaetze[i]), alsText(erwartet.datensaetze[i]))
                            << "record " << i + 1;
                    EXPECT_EQ(gelesen.berichte, erwartet.berichte);
                }
        }
    }
}

TEST_F(Maschinenauswahl, DieLesungFindetDieMaschineUeberDenIndexDesWerkzeugs) {
    // The path of the tool comes from the build as a macro. Running the tool itself ties the index
    // it creates to the statement that the read sends.
    const std::string werkzeug = ZYKLORA_PRESETS_BINARY;
    // A table the tool imports into a new file, and an older one declared NOCASE that the
    // tool's create gives the index.
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "older table, NOCASE" : "imported");
        std::filesystem::remove(datei());
        panel.schreiben("Zyklora/.keep", "");
        // Four machines with 40 rows each, so X7 has the ids 41 to 80 and x7 the 40 after them.
        // Record 3 of X7 is then row 43 with offset 2, which the write-back below relies on.
        std::vector<Presetzeile> zeilen;
        for (const char* bez : {"AB", "X7", "x7", "QQ"})
            for (int i = 0; i < 40; ++i)
                zeilen.push_back({std::string("Ch1.") + bez + "_T_zeiten<.m" + bez + "_zeiten>",
                                  bez, i, 0, 600, 1, 100.0 + i, i % 6});
        if (alt) {
            std::string spalten = Presettabelle::StandardSpalten;
            // 17 is the length of `machine_type TEXT`. With the column declared NOCASE a plain
            // comparison in SQL would bring in the 40 rows of x7 as well.
            spalten.replace(spalten.find("machine_type TEXT"), 17,
                            "machine_type TEXT COLLATE NOCASE");
            tabelle.anlegen(zeilen, spalten);
            ASSERT_EQ(
                std::system(("'" + werkzeug + "' create '" + datei() + "' >/dev/null").c_str()), 0);
        } else {
            std::string csv =
                "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n";
            // The id is left empty in each line; the check of row 43 below expects the ids in the
            // order of the lines.
            for (const Presetzeile& z : zeilen)
                csv += "," + z.var_name + "," + z.machine_type + "," + std::to_string(z.offset) +
                       ",0,600,1," + std::to_string(static_cast<int>(z.max)) + "," +
                       std::to_string(z.pass) + "\n";
            panel.schreiben("presets.csv", csv);
            ASSERT_EQ(std::system(("'" + werkzeug + "' import '" + datei() + "' '" +
                                   panel.pfad("presets.csv") + "' >/dev/null")
                                      .c_str()),
                      0);
        }
        const Gelaufen lesung = lesenBeobachtet("X7");
        ASSERT_EQ(MService::PresetDefAnzahl, 40) << "X7 only, not x7";
        EXPECT_EQ(MService::PresetDefs[40].var_name, "Ch1.X7_T_zeiten<.mX7_zeiten>");
        // Two views of one statement: the counter says that this run stepped through no table
        // scan, and the plan, made for the very text the read sent, names the index used.
        EXPECT_EQ(lesung.vollSchritte, 0) << "no row stepped over in a scan of the table";
        bool ueberIndex = false;
        for (const std::string& schritt : plan(lesung.sql)) {
            EXPECT_EQ(schritt.find("SCAN PRESET_DEFS"), std::string::npos) << schritt;
            if (schritt.find("USING INDEX PRESET_DEFS_MASCHINE") != std::string::npos)
                ueberIndex = true;
        }
        EXPECT_TRUE(ueberIndex) << lesung.sql;

        // The write-back still finds its row by the rowid read.
        MService::PresetDefs[3].Max = 77;
        EXPECT_TRUE(INI_Datenbank_Schreiben(Datenbank, "alle"));
        EXPECT_EQ(tabelle.inhalt("id = 43")[0],
                  "43|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|2|0.0|600.0|1.0|77.0|2");

        // Without the index SQLite scans the table, to the same records.
        const std::vector<PresetDef> mitIndex(MService::PresetDefs.begin() + 1,
                                              MService::PresetDefs.begin() + 41);
        tabelle.sql("DROP INDEX PRESET_DEFS_MASCHINE");
        // Shows as well that the counter responds to a scan, without which the 0 above would prove
        // nothing.
        EXPECT_GT(lesenBeobachtet("X7").vollSchritte, 0);
        ASSERT_EQ(MService::PresetDefAnzahl, 40);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(alsText(MService::PresetDefs[static_cast<std::size_t>(i + 1)]),
                      alsText(mitIndex[static_cast<std::size_t>(i)]));
        EXPECT_TRUE(berichte().empty());
    }
}

}  // namespace
}  // namespace zyklora::test
