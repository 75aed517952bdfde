/*
 * Runs the zyklora-presets binary as a child process: create, import and export of the table
 * PRESET_DEFS, then export and import of recipes. A test writes a CSV into a temporary panel
 * folder, calls the tool through werkzeug() and checks its exit code and messages; what was stored
 * is mostly read back by other means, through Presettabelle, Rezeptbuch or plain SQLite. Tests of
 * refused input take a snapshot first and demand the same content afterwards, since an import is
 * done whole or not at all. Exit code 1 stands for a file or content that is refused, 2 for a bad
 * command line.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/Zeilentabelle.h"
#include "platform/services/Rezeptbuch.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

struct Lauf {
    int code;
    std::string ausgabe, fehler;
};

Lauf werkzeug(const QStringList& argumente) {
    QProcess p;
    p.start(ZYKLORA_PRESETS_BINARY, argumente);
    p.waitForFinished(30000);
    // -1 marks a process that did not end normally, so that a crash can not pass for one of the
    // tool's own exit codes.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The header in the order that export writes it. It ends with its newline, so rows are appended to
// it directly.
const std::string Kopf = "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n";
// The ids leave a gap after 2, which tells "one above the highest" (6) from "the lowest free one"
// (3). The quotes in the last row are not needed, and the export is expected to drop them.
const std::string Gut = Kopf +
                        "1,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n"
                        "2,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,1,0,600,0.25,119.5,3\n"
                        "5,\"Ch1.AB_T_zeiten<.mAB_zaehler>\",AB,0,-10,32767,-5,30000,5\n";

// The members build on each other in the order of their declaration: the folder, the database path
// in it, and the table helper on that path. The database file does not exist until a test or the
// tool makes it.
class Werkzeug : public ::testing::Test {
  protected:
    // The tool refuses a database whose folder is missing. Writing a file into Zyklora brings the
    // folder into being and leaves the database absent.
    Werkzeug() { ordner.schreiben("Zyklora/.keep", ""); }
    Testpanel ordner;
    std::string db = ordner.pfad("Zyklora/Zyklora.mdb");
    Presettabelle tabelle{db};
};

TEST_F(Werkzeug, AnlegenGibtDieTabelleMitIhrenSpalten) {
    // The tool does not create folders: a path with a mistake in it has to fail and not open a new
    // place.
    Lauf l = werkzeug({"create", q(ordner.pfad("Missing/Zyklora.mdb"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("does not exist"), std::string::npos) << l.fehler;
    l = werkzeug({"create", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // Opened for reading, so the check itself can not add what it looks for.
    plattform::SqliteDatenbank d(db, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung a(
        d,
        "SELECT id, var_name, machine_type, offset_or_bitno, abs_min, abs_max, Min, Max, "
        "Pass FROM PRESET_DEFS");
    // The statement names the nine columns, so it could not run if one were missing. No step means
    // no row.
    EXPECT_FALSE(a.schritt()) << "an empty table";
}

// The columns of the index the page's read finds a machine's rows by, as "name collation"; empty
// when the file has no such index.
std::vector<std::string> maschinenIndex(const std::string& datei) {
    // The name alone is not enough: the index has to belong to PRESET_DEFS, otherwise the result
    // is empty as if there were none.
    plattform::SqliteDatenbank d(datei, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung tabelle(
        d,
        "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = "
        "'PRESET_DEFS_MASCHINE'");
    if (!tabelle.schritt() || tabelle.text(0) != "PRESET_DEFS") return {};
    // index_xinfo also lists the rowid that SQLite appends to an index, with key = 0. The
    // condition leaves it out, so the result holds the declared columns in their order.
    plattform::SqliteAnweisung a(
        d,
        "SELECT name, coll FROM pragma_index_xinfo('PRESET_DEFS_MASCHINE') "
        "WHERE key = 1 ORDER BY seqno");
    std::vector<std::string> spalten;
    while (a.schritt()) spalten.push_back(a.text(0) + " " + a.text(1));
    return spalten;
}

TEST_F(Werkzeug, AnlegenUndImportGebenDerTabelleDenIndexDerMaschinen) {
    // The page compares a machine type with its case, so the index has to be ordered byte for
    // byte, whatever the column itself declares.
    const std::vector<std::string> binaer = {"machine_type BINARY"};
    ASSERT_EQ(werkzeug({"create", q(db)}).code, 0);
    EXPECT_EQ(maschinenIndex(db), binaer);
    ordner.schreiben("presets.csv", Gut);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))}).code, 0);
    EXPECT_EQ(maschinenIndex(db), binaer);

    // An older table, its machine types declared without regard to case: create adds the index,
    // byte for byte all the same, and leaves the rows.
    std::string spalten = Presettabelle::StandardSpalten;
    // 17 is the length of "machine_type TEXT"; the collation is added behind it and the rest of
    // the column list stays.
    spalten.replace(spalten.find("machine_type TEXT"), 17, "machine_type TEXT COLLATE NOCASE");
    // "X7" and "x7" are equal under NOCASE but two values byte for byte, so the table shows
    // whether create keeps both rows.
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "x7", 0, 0, 10, 1, 5, 0}}, spalten);
    const auto zeilen = tabelle.inhalt();
    // Without this the checks below could pass on an index left from the import above.
    ASSERT_TRUE(maschinenIndex(db).empty());
    Lauf l = werkzeug({"create", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("index PRESET_DEFS_MASCHINE"), std::string::npos) << l.ausgabe;
    EXPECT_EQ(maschinenIndex(db), binaer);
    EXPECT_EQ(tabelle.inhalt(), zeilen);

    // An import into an older table gives it the index with the rows, or neither.
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "X7", 1, 0, 10, 1, 5, 0}});
    // Leaves id 2 as the highest. The CSV below brings id 1, which is not in the table and not
    // above 2 either, so the import is refused. The index must then be missing as well, as it
    // belongs to the same transaction as the rows.
    tabelle.sql("DELETE FROM PRESET_DEFS WHERE id = 1");
    ordner.schreiben("alt.csv", Kopf + "1,v,X7,0,0,10,1,5,0\n");
    EXPECT_EQ(werkzeug({"import", q(db), q(ordner.pfad("alt.csv"))}).code, 1);
    EXPECT_TRUE(maschinenIndex(db).empty()) << "nothing of a refused import";
    // Row 2 is known and the row without an id is new, so this import goes through and brings the
    // index along.
    ordner.schreiben("neu.csv", Kopf + "2,w,X7,1,0,10,1,5,0\n,x,AB,0,0,10,1,5,0\n");
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("neu.csv"))}).code, 0);
    EXPECT_EQ(maschinenIndex(db), binaer);
    EXPECT_EQ(tabelle.inhalt().size(), 2u);
}

TEST_F(Werkzeug, ExportUndImportGebenDieselbeTabelle) {
    ordner.schreiben("presets.csv", Gut);
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("3 presets imported"), std::string::npos) << l.ausgabe;
    // The limits come back with ".0" because they are stored as floating point; offset and Pass
    // stay whole numbers.
    EXPECT_EQ(tabelle.inhalt()[2],
              "5|'Ch1.AB_T_zeiten<.mAB_zaehler>'|'AB'|0|-10.0|32767.0|-5.0|30000.0|5");

    l = werkzeug({"export", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // None of the fields in Gut holds a comma or a quote, so the export equals the input once the
    // quotes are gone.
    std::string ohneAnfuehrung = Gut;
    std::erase(ohneAnfuehrung, '"');
    EXPECT_EQ(l.ausgabe, ohneAnfuehrung) << "quotes only where a field needs them";

    const auto vorher = tabelle.inhalt();
    ordner.schreiben("export.csv", l.ausgabe);
    // A second database that does not exist yet: the import has to create it and take over the ids
    // 1, 2 and 5 from the CSV.
    const std::string zweite = ordner.pfad("second.mdb");
    ASSERT_EQ(werkzeug({"import", q(zweite), q(ordner.pfad("export.csv"))}).code, 0);
    EXPECT_EQ(Presettabelle(zweite).inhalt(), vorher);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("export.csv"))}).code, 0);
    EXPECT_EQ(tabelle.inhalt(), vorher) << "importing its own export changes nothing";
}

TEST_F(Werkzeug, EinImportErsetztDieZeilenUndLaesstWeitereSpaltenStehen) {
    // The rows get the ids 1 and 2 in this order. The table also has a column note, which the CSV
    // does not know.
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "X7", 0, 0, 10, 1, 5, 0}});
    tabelle.sql("UPDATE PRESET_DEFS SET note = 'keep me' WHERE id = 1");
    // Row 1 changes, row 2 is missing and therefore removed, and the row without an id is new. It
    // gets 3, although 2 has just become free.
    ordner.schreiben("neu.csv", Kopf + "1,v,X7,0,0,10,2,6,1\n,x,AB,3,0,10,0,1,0\n");
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("neu.csv"))}).code, 0);
    EXPECT_EQ(tabelle.inhalt(), (std::vector<std::string>{"1|'v'|'X7'|0|0.0|10.0|2.0|6.0|1",
                                                          "3|'x'|'AB'|3|0.0|10.0|0.0|1.0|0"}))
        << "the new row does not get the id of the removed one";
    // The note survives only if the import updates row 1 in place. Deleting the rows and inserting
    // them again would lose it.
    plattform::SqliteDatenbank d(db, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung a(d, "SELECT note FROM PRESET_DEFS WHERE id = 1");
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.text(0), "keep me");
}

// A row that breaks a rule and the part of the message expected on standard error.
struct SchlechteZeile {
    const char* zeile;
    const char* meldung;
};

TEST_F(Werkzeug, EineSchlechteZeileAendertNichtsUndWirdGenannt) {
    ordner.schreiben("presets.csv", Gut);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))}).code, 0);
    const auto vorher = tabelle.inhalt();
    const SchlechteZeile faelle[] = {
        {"7,v,X7,0,0,100,50,40,0", "line 3: Min 50 is above Max 40"},
        {"7,v,X7,0,0,100,-1,40,0", "line 3: Min -1 is below abs_min 0"},
        {"7,v,X7,0,0,100,1,140,0", "line 3: Max 140 is above abs_max 100"},
        {"7,v,X7,0,10,5,1,4,0", "line 3: abs_min 10 is above abs_max 5"},
        {"7,v,X7,40000,0,100,1,40,0", "line 3: offset_or_bitno 40000 is outside -32768 ... 32767"},
        {"7,v,X7,0,0,100,1,40,-40000", "line 3: Pass -40000 is outside -32768 ... 32767"},
        {"7,v,X7,0,0,100,one,40,0", "line 3: Min 'one' is not a number"},
        {"7,v,X7,0.5,0,100,1,40,0", "line 3: offset_or_bitno '0.5' is not a whole number"},
        {"7,v,X7,0,0,100,1,40", "line 3: 8 fields, 9 expected"},
        {"7,,X7,0,0,100,1,40,0", "line 3: var_name is empty"},
        {"1,v,X7,5,0,100,1,40,0", "line 3: id 1 is used on line 2 already"},
        {"7,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,100,1,40,0", "is on line 2 already"},
        {"-3,v,X7,0,0,100,1,40,0", "line 3: id '-3' is not a positive whole number"},
    };
    for (const SchlechteZeile& f : faelle) {
        SCOPED_TRACE(f.zeile);
        ordner.schreiben("bad.csv", Kopf + "1,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n" +
                                        f.zeile + "\n8,w,X7,0,0,100,1,40,0\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("bad.csv"))});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos);
        EXPECT_EQ(tabelle.inhalt(), vorher);
    }
    // Two columns of nine. The error names a missing column and also states what the header must
    // hold, both in the same run.
    ordner.schreiben("bad.csv", "id,var_name\n1,v\n");
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("bad.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 1: the column machine_type is missing"), std::string::npos)
        << l.fehler;
    EXPECT_NE(l.fehler.find("line 1: the header must name each of the columns"), std::string::npos)
        << l.fehler;
    EXPECT_EQ(tabelle.inhalt(), vorher);
}

// A row at or just past a limit. It is shared by the test of what the variables hold and the test
// of the highest id.
struct Grenzfall {
    const char* zeile;
    const char* meldung;  // nullptr: the row is imported
};

TEST_F(Werkzeug, GrenzenDieDieVariableDerMaschineNichtHaeltWerdenAbgewiesen) {
    // The range of a counter follows from the sign of its bounds. With abs_min 0 it reaches 65535;
    // with abs_min -1 it is signed, so 32768 is refused although an unsigned word would hold it.
    // Times are given in seconds and held in milliseconds: 2147483.647 s is 2^31 - 1 ms and fits,
    // 2147483.648 s is one too many. The name of the variable is recognised in any case, as the
    // row with mx7_ZAEHLER shows.
    const Grenzfall faelle[] = {
        // A counter that cannot be negative is an unsigned word.
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,65535,0,65535,0", nullptr},
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,65536,0,100,0",
         "line 2: abs_max 65536 is outside 0 ... 65535, what a counter word holds"},
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,70000,0,70000,0",
         "line 2: Max 70000 is outside 0 ... 65535"},
        {",ch1.x7_t_zeiten<.mx7_ZAEHLER>,X7,0,0,70000,0,100,0", "abs_max 70000 is outside"},
        // One that can be negative is a signed one.
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,-32768,32767,-32768,32767,0", nullptr},
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,-1,32768,0,100,0",
         "line 2: abs_max 32768 is outside -32768 ... 32767, what a counter word that can be "
         "negative holds"},
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,-32769,100,0,100,0",
         "line 2: abs_min -32769 is outside -32768 ... 32767"},
        // A time is a signed 32-bit count of milliseconds.
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,-2147483.648,2147483.647,0,2147483.647,0", nullptr},
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,2147483.648,0,100,0",
         "line 2: abs_max 2147483.648 is outside -2147483.648 ... 2147483.647, the seconds the "
         "machine's millisecond time holds"},
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,1e9,0,1e9,0", "line 2: Max 1e9 is outside"},
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,-2147483.649,0,0,0,0",
         "abs_min -2147483.649 is outside"},
        // Other rows are held in wider variables.
        {",Ch1.X7_T_zeiten<.mX7_ddzaehler_1>,X7,0,0,9999999,0,999999,0", nullptr},
        // The levels are 0 ... 5.
        {",v,X7,0,0,100,1,40,5", nullptr},
        {",v,X7,0,0,100,1,40,0", nullptr},
        {",v,X7,0,0,100,1,40,6", "line 2: Pass 6 is outside the levels 0 ... 5"},
        {",v,X7,0,0,100,1,40,-1", "line 2: Pass -1 is outside the levels 0 ... 5"},
        // Bounds the wrong way round are refused on every kind of row.
        {",Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,10,5,5,5,0", "line 2: abs_min 10 is above abs_max 5"},
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,100,50,40,0", "line 2: Min 50 is above Max 40"},
    };
    for (const Grenzfall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // Each case starts from one known row. A refused import must leave it, an accepted one
        // must replace it.
        tabelle.anlegen({{"alt", "X7", 0, 0, 10, 1, 5, 0}});
        const auto vorher = tabelle.inhalt();
        ordner.schreiben("grenzen.csv", Kopf + f.zeile + "\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("grenzen.csv"))});
        if (f.meldung == nullptr) {
            EXPECT_EQ(l.code, 0) << l.fehler;
            // The size alone would also fit an import that did nothing, so the content has to
            // differ as well.
            EXPECT_EQ(tabelle.inhalt().size(), 1u);
            EXPECT_NE(tabelle.inhalt(), vorher);
        } else {
            EXPECT_EQ(l.code, 1);
            EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
            EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos);
            EXPECT_EQ(tabelle.inhalt(), vorher);
        }
    }
}

// Each row as "id|'var_name'".
std::vector<std::string> ids(const Presettabelle& t) {
    // Cuts before the second '|': "1|'a'|'X7'|0..." becomes "1|'a'". This works as long as the
    // variable names hold no '|' themselves.
    std::vector<std::string> ergebnis;
    for (const std::string& z : t.inhalt())
        ergebnis.push_back(z.substr(0, z.find('|', z.find('|') + 1)));
    return ergebnis;
}

// A removed preset's id must not come back for another one. The same steps run on both kinds of
// table, since the tool has to reach the same ids with SQLite's own counter and without it.
TEST_F(Werkzeug, EineIdWirdNieEinZweitesMalVergeben) {
    // A table the tool made and an old one without AUTOINCREMENT, from another tool.
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "old table" : "table of the tool");
        // The second round starts without the file, so no mark of used ids is carried over from
        // the first.
        std::filesystem::remove(db);
        if (alt) {
            tabelle.anlegen({});
        } else {
            ASSERT_EQ(werkzeug({"create", q(db)}).code, 0);
        }
        {
            // SQLite itself never gives an id twice in a table made with AUTOINCREMENT; beside
            // an old one the tool keeps its own mark.
            plattform::SqliteDatenbank d(db, plattform::SqliteDatenbank::Modus::Lesen, 100);
            plattform::SqliteAnweisung a(
                d, "SELECT sql FROM sqlite_master WHERE name = 'PRESET_DEFS'");
            ASSERT_TRUE(a.schritt());
            // Confirms that the two rounds really differ, otherwise the old table would not be
            // tested at all.
            EXPECT_EQ(a.text(0).find("AUTOINCREMENT") != std::string::npos, !alt) << a.text(0);
        }
        // Three rows without ids on an empty table: they are numbered in the order of the file.
        ordner.schreiben("a.csv",
                         Kopf + ",a,X7,0,0,10,1,5,0\n,b,X7,0,0,10,1,5,0\n,c,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("a.csv"))}).code, 0);
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "2|'b'", "3|'c'"}));
        // The highest row goes; a new one must not take its id, in a later run of the tool.
        ordner.schreiben("b.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n2,b,X7,0,0,10,1,5,0\n");
        // Drops id 3, the highest. The highest id in the table is now 2, so counting on from the
        // rows alone would give 3 again.
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("b.csv"))}).code, 0);
        ordner.schreiben("c.csv",
                         Kopf + "1,a,X7,0,0,10,1,5,0\n2,b,X7,0,0,10,1,5,0\n,d,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("c.csv"))}).code, 0);
        // The new row gets 4: the 3 given out earlier is remembered across separate runs of the
        // tool.
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "2|'b'", "4|'d'"}));
        // Nor may the CSV give it back by hand.
        const auto vorher = tabelle.inhalt();
        // Id 3 is written out in the CSV here. It is not in the table and lies below the mark of
        // 4, so it counts as a removed preset's id. An unknown id above the mark would be
        // accepted.
        ordner.schreiben("d.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n3,e,X7,0,0,10,1,5,0\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("d.csv"))});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find("line 3: id 3 is not in the table but not above the highest id "
                                "given out (4)"),
                  std::string::npos)
            << l.fehler;
        EXPECT_EQ(tabelle.inhalt(), vorher);
        // A row another program added counts as given out as well.
        tabelle.sql(
            "INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, "
            "abs_min, abs_max, Min, Max, Pass) VALUES (9, 'f', 'X7', 0, 0, 10, 1, 5, 0)");
        // Rows 2, 4 and 9 are absent and go. The new row gets 10, because the foreign row's 9 has
        // been counted before it was removed.
        ordner.schreiben("e.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n,g,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("e.csv"))}).code, 0);
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "10|'g'"}));
    }
}

TEST_F(Werkzeug, EineIdJenseits2Hoch53WirdAbgewiesen) {
    // 2^53 is the limit up to which a double holds each whole number exactly. The value itself is
    // still accepted, as the message below calls it the highest id a preset can have.
    ordner.schreiben("a.csv", Kopf + "9007199254740992,a,X7,0,0,10,1,5,0\n");
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("a.csv"))}).code, 0) << "2^53 itself";
    const auto vorher = tabelle.inhalt();
    // These rows bring their own newlines, as some cases need two rows. In the third the preset is
    // already stored with the highest id, so the fault lies with the new row: it would need 2^53 +
    // 1.
    const Grenzfall faelle[] = {
        {"9007199254740993,b,X7,0,0,10,1,5,0\n",
         "line 2: id 9007199254740993 is above 9007199254740992, the highest id a preset can have"},
        {"9223372036854775807,b,X7,0,0,10,1,5,0\n,c,X7,0,0,10,1,5,0\n",
         "line 2: id 9223372036854775807 is above 9007199254740992"},
        // The highest id is given out: a new row has none left.
        {"9007199254740992,a,X7,0,0,10,1,5,0\n,c,X7,0,0,10,1,5,0\n",
         "the highest id given out (9007199254740992) leaves no id up to 9007199254740992 for "
         "the 1 new row(s)"},
    };
    for (const Grenzfall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        ordner.schreiben("b.csv", Kopf + f.zeile);
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("b.csv"))});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
        EXPECT_EQ(tabelle.inhalt(), vorher);
    }
    // Nor does a row another program added at the end of SQLite's range make an id wrap.
    tabelle.sql(
        "INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, abs_min, "
        "abs_max, Min, Max, Pass) VALUES (9223372036854775807, 'f', 'X7', 0, 0, 10, 1, 5, 0)");
    // A new snapshot, since the inserted row is now part of what must stay. One more than 2^63 - 1
    // would overflow a 64-bit id, so the tool has to refuse before it counts on.
    const auto mitFremder = tabelle.inhalt();
    ordner.schreiben("c.csv", Kopf + ",c,X7,0,0,10,1,5,0\n");
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("c.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("the highest id given out (9223372036854775807) leaves no id"),
              std::string::npos)
        << l.fehler;
    EXPECT_EQ(tabelle.inhalt(), mitFremder);
}

TEST_F(Werkzeug, FalscheAufrufeUndDateien) {
    // No command and a missing CSV path are mistakes in the call; asking for help is not.
    EXPECT_EQ(werkzeug({}).code, 2);
    EXPECT_EQ(werkzeug({"import", q(db)}).code, 2);
    EXPECT_EQ(werkzeug({"--help"}).code, 0);
    ordner.schreiben("presets.csv", Gut);
    const QString csv = q(ordner.pfad("presets.csv"));
    // The separators x and tab are not offered, the two decimal options contradict each other, and
    // --separator at the end has no value. --panel takes the next argument as its folder, so the
    // database path is used up and one path is left where two are needed.
    for (const QStringList& falsch :
         {QStringList{"import", "--separator", "x", q(db), csv},
          QStringList{"import", "--separator=\t", q(db), csv},
          QStringList{"import", "--decimal-comma", "--decimal-point", q(db), csv},
          QStringList{"import", "--panel", q(db), csv},
          QStringList{"import", q(db), csv, "--bogus"},
          QStringList{"import", q(db), csv, "--separator"}}) {
        SCOPED_TRACE(falsch.join(' ').toStdString());
        Lauf l = werkzeug(falsch);
        EXPECT_EQ(l.code, 2);
        EXPECT_NE(l.fehler.find("usage:"), std::string::npos) << l.fehler;
        // Nothing before this has created the database, so its absence shows that the arguments
        // are checked before the file is opened or made.
        EXPECT_FALSE(std::filesystem::exists(db)) << "a bad command line touches nothing";
    }
    // The command line is in order here, so a CSV that is not there gives 1 and no usage text.
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("missing.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("can not be read"), std::string::npos);
    // The name is right but the content is not: the tool has to tell by what the file holds.
    ordner.schreiben("Zyklora/Zyklora.mdb",
                     "not a database, just text that is long enough to look at");
    l = werkzeug({"export", q(db)});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("not a SQLite database"), std::string::npos) << l.fehler;
}

// The rows of the plain file `Gut` and one more, in the forms people's files come in.
const std::string Schlicht = Kopf +
                             "1,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n"
                             "2,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,1,0,600.5,0.25,119.5,3\n"
                             "5,\"Ch1.AB_T_zeiten<.mAB_zaehler>\",AB,0,-10,32767,-5,30000,5\n"
                             ",Ch1.X7_T_zeiten<.mX7_ddzaehler_1>,X7,0,0,9999999,0,1234567.5,2\n";

// One way to write the rows of Schlicht, with the options the tool needs to read it.
struct Dateiform {
    const char* name;
    std::string inhalt;
    QStringList optionen;
};

TEST_F(Werkzeug, EineDateiEinerDeutschenTabelleGibtDieselbeDatenbankWieDieSchlichte) {
    ordner.schreiben("schlicht.csv", Schlicht);
    // The plain file goes into a database of its own, and its content is the measure for the other
    // forms.
    const std::string schlicht = ordner.pfad("schlicht.mdb");
    Lauf l = werkzeug({"import", q(schlicht), q(ordner.pfad("schlicht.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto erwartet = Presettabelle(schlicht).inhalt();
    ASSERT_EQ(erwartet.size(), 4u);
    // One row is checked by its text, because a mistake in reading decimals could otherwise sit in
    // the measure and in the result alike.
    ASSERT_EQ(erwartet[1], "2|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|1|0.0|600.5|0.25|119.5|3");

    // The same four rows three times. Without options the ';' in the header also makes the decimal
    // comma the rule, so the third form needs --decimal-point. In the second the comma separates
    // fields, so a decimal comma must be quoted and asked for.
    const Dateiform formen[] = {
        // As a German spreadsheet saves it: byte-order mark, ';', decimal commas, CR LF, a
        // quoted field, blanks and other case in the header, the columns in its own order, and
        // the empty rows below the table as separators alone.
        {"German spreadsheet",
         "\xEF\xBB\xBF Pass ;MIN;max;var_name;Machine_Type;ID;abs_max;abs_min;Offset_or_Bitno\r\n"
         "0;0,1;120;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;1;600;0;0\r\n"
         "3;\"0,25\";119,5;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;2;600,5;0;1\r\n"
         "5;-5;30000;\"Ch1.AB_T_zeiten<.mAB_zaehler>\";AB;5;32767;-10;0\r\n"
         "2;0;1234567,5;Ch1.X7_T_zeiten<.mX7_ddzaehler_1>;X7;;9999999;0;0\r\n"
         ";;;;;;;;\r\n;;;;;;;;\r\n",
         {}},
        // Separator and decimal comma named: commas between fields, decimal commas quoted.
        {"--decimal-comma",
         "Max,Min,abs_max,abs_min,Pass,offset_or_bitno,machine_type,var_name,id\n"
         "120,\"0,1\",600,0,0,0,X7,Ch1.X7_T_zeiten<.mX7_zeiten>,1\n"
         "\"119,5\",\"0,25\",\"600,5\",0,3,1,X7,Ch1.X7_T_zeiten<.mX7_zeiten>,2\n"
         "30000,-5,32767,-10,5,0,AB,Ch1.AB_T_zeiten<.mAB_zaehler>,5\n"
         "\"1234567,5\",0,9999999,0,2,0,X7,Ch1.X7_T_zeiten<.mX7_ddzaehler_1>,\n",
         {"--decimal-comma", "--separator", ","}},
        // ';' between fields but decimal points, as some programs write it.
        {"--decimal-point",
         "id;var_name;machine_type;offset_or_bitno;abs_min;abs_max;Min;Max;Pass\n"
         "1;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;0;0;600;0.1;120;0\n"
         "2;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;1;0;600.5;0.25;119.5;3\n"
         "5;Ch1.AB_T_zeiten<.mAB_zaehler>;AB;0;-10;32767;-5;30000;5\n"
         ";Ch1.X7_T_zeiten<.mX7_ddzaehler_1>;X7;0;0;9999999;0;1234567.5;2\n",
         {"--separator=semicolon", "--decimal-point"}},
    };
    int nummer = 0;
    for (const Dateiform& f : formen) {
        SCOPED_TRACE(f.name);
        ordner.schreiben("form.csv", f.inhalt);
        // A new database for each form: the row without an id then gets the same number as in the
        // measure, and no result is left over from the form before.
        const std::string ziel = ordner.pfad("form" + std::to_string(++nummer) + ".mdb");
        QStringList argumente{"import"};
        argumente << f.optionen << q(ziel) << q(ordner.pfad("form.csv"));
        Lauf l = werkzeug(argumente);
        ASSERT_EQ(l.code, 0) << l.fehler;
        // Empty rows of separators, blanks and other case in the header are ordinary in such files
        // and must not draw a warning.
        EXPECT_EQ(l.fehler, "") << "no warning for any of it";
        EXPECT_NE(l.ausgabe.find("4 presets imported"), std::string::npos) << l.ausgabe;
        EXPECT_EQ(Presettabelle(ziel).inhalt(), erwartet);
    }
}

// Holds two kinds of expectation in one field; the test tells them apart by the start of the text.
struct Zahlfall {
    const char* zeile;
    const char* ergebnis;  // the row as stored, or the message that refuses it
};

TEST_F(Werkzeug, EineZahlWirdNurGelesenWennIhreFormKlarIst) {
    const std::string kopf =
        "id;var_name;machine_type;offset_or_bitno;abs_min;abs_max;Min;Max;Pass\n";
    // The ';' turns decimal commas on for the whole file. "1,5" becomes 1.5, while "1.500" is
    // refused, as it could mean 1.5 or 1500. Numbers without a comma are read as usual.
    // Whole-number columns accept neither mark, not even "0,0" or "1.000".
    const Zahlfall faelle[] = {
        {"1;v;X7;0;-10;2000;1,5;1500;0", "1|'v'|'X7'|0|-10.0|2000.0|1.5|1500.0|0"},
        {"1;v;X7;0;-10;2000;\"-0,25\";1500;0", "1|'v'|'X7'|0|-10.0|2000.0|-0.25|1500.0|0"},
        {"1;v;X7;0;-10;2000;1000,5;1500;0", "1|'v'|'X7'|0|-10.0|2000.0|1000.5|1500.0|0"},
        {"1;v;X7;0;-10;2000;7;1500;0", "1|'v'|'X7'|0|-10.0|2000.0|7.0|1500.0|0"},
        // A point beside decimal commas may be a thousands separator: never guessed at.
        {"1;v;X7;0;-10;2000;1.000,5;1500;0",
         "line 2: Min '1.000,5' is not a number (a point in a file with decimal commas may "
         "separate thousands"},
        {"1;v;X7;0;-10;2000;1;1.500;0", "line 2: Max '1.500' is not a number (a point"},
        {"1;v;X7;0;-10;2000;1,5,0;1500;0", "line 2: Min '1,5,0' is not a number"},
        {"1;v;X7;0;-10;2000;1, 5;1500;0", "line 2: Min '1, 5' is not a number"},
        {"1;v;X7;0,0;-10;2000;1;1500;0", "line 2: offset_or_bitno '0,0' is not a whole number"},
        {"1.000;v;X7;0;-10;2000;1;1500;0", "line 2: id '1.000' is not a positive whole number"},
    };
    for (const Zahlfall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        tabelle.anlegen({{"alt", "X7", 0, 0, 10, 1, 5, 0}});
        const auto vorher = tabelle.inhalt();
        ordner.schreiben("zahlen.csv", kopf + f.zeile + "\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("zahlen.csv"))});
        // A message begins with "line ", a stored row with its id, so the two can not be confused.
        if (std::string(f.ergebnis).starts_with("line ")) {
            EXPECT_EQ(l.code, 1);
            EXPECT_NE(l.fehler.find(f.ergebnis), std::string::npos) << l.fehler;
            EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
            EXPECT_EQ(tabelle.inhalt(), vorher);
        } else {
            EXPECT_EQ(l.code, 0) << l.fehler;
            EXPECT_EQ(tabelle.inhalt(), std::vector<std::string>{f.ergebnis});
        }
    }
    // With ',' between fields a decimal comma is read only when asked for.
    ordner.schreiben("komma.csv", Kopf + "1,v,X7,0,-10,2000,\"1,5\",1500,0\n");
    // Starts empty, so a row that slipped through would show up at once.
    tabelle.anlegen({});
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("komma.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 2: Min '1,5' is not a number (with a decimal comma? "
                            "--decimal-comma reads it so)"),
              std::string::npos)
        << l.fehler;
    EXPECT_TRUE(tabelle.inhalt().empty());
}

// A message can be a warning or a refusal, so whether the rows are stored is a separate field.
struct Kopffall {
    const char* name;
    std::string inhalt;
    const char* meldung;
    bool importiert;
};

TEST_F(Werkzeug, SpaltenWerdenAnIhremNamenErkannt) {
    // The row without its id, so that a case can put the id in front or leave the column out.
    const std::string zeile = "Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n";
    // Columns that are not needed give a warning and are left out; a needed one that is missing or
    // doubled stops the import. Names are compared without case, so "min" in column 10 collides
    // with "Min" in column 7. A header with both ',' and ';' is refused, since the separator is
    // then not clear.
    const Kopffall faelle[] = {
        {"further column",
         "id,var_name,note,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n"
         "1,Ch1.X7_T_zeiten<.mX7_zeiten>,hello,X7,0,0,600,0.1,120,0\n",
         "warning: line 1: column 3 'note' is no column of PRESET_DEFS: left out", true},
        {"column without a name",
         "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass,\n1," +
             std::string("Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0,\n"),
         "warning: line 1: column 10 has no name: left out", true},
        {"column twice",
         "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass,min\n1," +
             std::string("Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0,0.2\n"),
         "line 1: the column Min is there twice (columns 7 and 10)", false},
        {"column missing",
         "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max\n1," +
             std::string("Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120\n"),
         "line 1: the column Pass is missing", false},
        {"no id column",
         "var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n" + zeile,
         "line 1: the column id is missing", false},
        {"both separators",
         "id;var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n1," + zeile,
         "line 1: the header holds both ',' and ';' outside quotes", false},
        {"a row short of the header", Kopf + "1," + zeile + "2,v,X7,0,0,600,0.1,120\n",
         "line 3: 8 fields, 9 expected", false},
    };
    for (const Kopffall& f : faelle) {
        SCOPED_TRACE(f.name);
        tabelle.anlegen({{"alt", "X7", 0, 0, 10, 1, 5, 0}});
        const auto vorher = tabelle.inhalt();
        ordner.schreiben("kopf.csv", f.inhalt);
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("kopf.csv"))});
        // Checked before the cases divide, as warnings and errors both go to standard error.
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        if (f.importiert) {
            EXPECT_EQ(l.code, 0);
            EXPECT_EQ(tabelle.inhalt(),
                      (std::vector<std::string>{
                          "1|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|0|0.0|600.0|0.1|120.0|0"}));
        } else {
            EXPECT_EQ(l.code, 1);
            EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
            EXPECT_EQ(tabelle.inhalt(), vorher);
        }
    }
}

// A row that can be stored but that no page would show is warned of; one the machine can not hold
// is refused. importiert tells the two apart.
struct Warnfall {
    const char* zeile;
    const char* meldung;  // nullptr: no warning
    bool importiert;
};

TEST_F(Werkzeug, ZeilenDieKeineSeiteZeigtWerdenMitIhrerZeileGewarnt) {
    // The database in the panel's Zyklora folder: the panel's machines are X7 and AB.
    ordner.panelIni();
    // The edges follow the rows of the page: 15 is the last time and 16 one too many, 7 the last
    // counter and 8 too many, and a DD variable has offset 0 alone. The name of the variable may
    // be written in any case, but the machine type may not: "x7" gets its own warning.
    const Warnfall faelle[] = {
        {"Ch1.X7_T_zeiten<.mX7_zeiten>,X7,15,0,600,0.1,120,0", nullptr, true},
        {"CH1.X7_T_ZEITEN<.MX7_ZEITEN>,X7,3,0,600,0.1,120,0", nullptr, true},
        {"Ch1.AB_T_zeiten<.mAB_zaehler>,AB,7,0,65535,0,65535,5", nullptr, true},
        {"Ch1.X7_T_zeiten<.mX7_ddzaehler_5>,X7,0,0,9999999,0,100,0", nullptr, true},
        {"Ch1.Q9_T_zeiten<.mQ9_zeiten>,Q9,0,0,600,0.1,120,0",
         "warning: line 4: machine_type 'Q9' is no machine of the panel (X7, AB): no page shows "
         "the row",
         true},
        {"Ch1.x7_T_zeiten<.mx7_zeiten>,x7,0,0,600,0.1,120,0",
         "warning: line 4: machine_type 'x7' is no machine of the panel (X7, AB); the page "
         "compares it with its case: no page shows the row",
         true},
        {"Ch1.X7_T_zeiten<.mX7_zeitn>,X7,0,0,600,0.1,120,0",
         "warning: line 4: var_name 'Ch1.X7_T_zeiten<.mX7_zeitn>' is no variable of the page for "
         "machine_type 'X7' (Ch1.X7_T_zeiten<.mX7 with _zeiten>, _zaehler>, _ddzaehler_1>, "
         "_ddzaehler_3>, _ddzaehler_5>): no page shows the row",
         true},
        {"Ch1.AB_T_zeiten<.mAB_zeiten>,X7,0,0,600,0.1,120,0",
         "warning: line 4: var_name 'Ch1.AB_T_zeiten<.mAB_zeiten>' is no variable of the page for "
         "machine_type 'X7'",
         true},
        {"Ch1.X7_T_zeiten<.mX7_ddzaehler_2>,X7,0,0,9999999,0,100,0",
         "warning: line 4: var_name 'Ch1.X7_T_zeiten<.mX7_ddzaehler_2>' is no variable", true},
        {"Ch1.X7_T_zeiten<.mX7_zeiten>,X7,16,0,600,0.1,120,0",
         "warning: line 4: offset_or_bitno 16 is no row of the page's _zeiten> (0 ... 15): no "
         "page shows the row",
         true},
        {"Ch1.X7_T_zeiten<.mX7_zaehler>,X7,8,0,100,1,50,0",
         "warning: line 4: offset_or_bitno 8 is no row of the page's _zaehler> (0 ... 7)", true},
        {"Ch1.X7_T_zeiten<.mX7_zaehler>,X7,-1,0,100,1,50,0",
         "warning: line 4: offset_or_bitno -1 is no row of the page's _zaehler> (0 ... 7)", true},
        {"Ch1.X7_T_zeiten<.mX7_ddzaehler_3>,X7,1,0,100,1,50,0",
         "warning: line 4: offset_or_bitno 1 is no row of the page's _ddzaehler_3> (0 ... 0)",
         true},
        // What the machine cannot hold, or the page cannot read, is refused, not warned of.
        {"Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,70000,0,100,0",
         "line 4: abs_max 70000 is outside 0 ... 65535, what a counter word holds", false},
        {"Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,65535,0,65536,0",
         "line 4: Max 65536 is outside 0 ... 65535", false},
        {"Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,6",
         "line 4: Pass 6 is outside the levels 0 ... 5", false},
    };
    for (const Warnfall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // Replaced by an import that succeeds and kept by one that is refused.
        tabelle.anlegen({{"alt", "X7", 0, 0, 10, 1, 5, 0}});
        const auto vorher = tabelle.inhalt();
        // The blank line counts: a message names the line of the file.
        ordner.schreiben(
            "warnung.csv",
            Kopf + ",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,1,0,600,0.1,120,0\n\n," + f.zeile + "\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("warnung.csv"))});
        if (f.meldung == nullptr) {
            EXPECT_EQ(l.fehler, "");
        } else {
            EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
            EXPECT_EQ(l.fehler.find("line 2:"), std::string::npos) << l.fehler;
        }
        if (f.importiert) {
            EXPECT_EQ(l.code, 0) << l.fehler;
            EXPECT_NE(l.ausgabe.find("the machines X7, AB of the panel '" + ordner.ordner()),
                      std::string::npos)
                << l.ausgabe;
            // The good row and the one warned of: a warning does not hold a row back.
            EXPECT_EQ(tabelle.inhalt().size(), 2u);
        } else {
            EXPECT_EQ(l.code, 1);
            EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
            EXPECT_EQ(tabelle.inhalt(), vorher);
        }
    }
}

TEST_F(Werkzeug, DieZeilenDerSeiteSindDieIhrerZeilentabelle) {
    // Every row of the page with a record gives no warning; the element after the last of
    // each of its variables does.
    std::string csv = Kopf;
    // For each variable the offset one past its highest, so the first one the page does not show.
    std::map<std::string, int> naechstes;
    for (const Zeile& z : Zeilentabelle::alle()) {
        if (!z.hatDatensatz()) continue;
        // z.variable brings its underscore and closing bracket along: "_zeiten>" with offset 0
        // becomes ",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,100,1,50,0".
        csv += std::string(",Ch1.X7_T_zeiten<.mX7") + z.variable + ",X7," +
               std::to_string(z.offset()) + ",0,100,1,50,0\n";
        // Takes the larger value, so the result does not depend on the order of the rows in the
        // table.
        naechstes[z.variable] = std::max(naechstes[z.variable], z.offset() + 1);
    }
    ordner.schreiben("seite.csv", csv);
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("seite.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_EQ(l.fehler, "");
    // Guards against a loop that found no rows, for which the empty standard error above would
    // prove nothing.
    ASSERT_EQ(tabelle.inhalt().size(), 27u) << "16 times, 8 counters, 3 DD setpoints";
    for (const auto& [variable, offset] : naechstes) {
        SCOPED_TRACE(variable);
        // For _zeiten> this is offset 16. The row is still imported, as a place that no page shows
        // is a warning and not an error.
        ordner.schreiben("jenseits.csv", Kopf + ",Ch1.X7_T_zeiten<.mX7" + variable + ",X7," +
                                             std::to_string(offset) + ",0,100,1,50,0\n");
        l = werkzeug({"import", q(db), q(ordner.pfad("jenseits.csv"))});
        EXPECT_EQ(l.code, 0) << l.fehler;
        EXPECT_NE(l.fehler.find("warning: line 2: offset_or_bitno " + std::to_string(offset) +
                                " is no row of the page's " + variable),
                  std::string::npos)
            << l.fehler;
    }
    // The actual values are no setpoints: the database holds no record of them.
    for (const Zeile* z : Zeilentabelle::zeilen(Zeilenart::DDIstwert)) {
        // Written with offset 0 and sound limits, so the variable itself is what the warning is
        // about.
        ordner.schreiben("istwert.csv",
                         Kopf + ",Ch1.X7_T_zeiten<.mX7" + z->variable + ",X7,0,0,100,1,50,0\n");
        l = werkzeug({"import", q(db), q(ordner.pfad("istwert.csv"))});
        EXPECT_NE(l.fehler.find("is no variable of the page"), std::string::npos) << l.fehler;
    }
}

TEST_F(Werkzeug, DieMaschinenSindDieDesGenanntenOderDesEigenenPanels) {
    const std::string csv = Kopf +
                            ",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n"
                            ",Ch1.Q9_T_zeiten<.mQ9_zeiten>,Q9,0,0,600,0.1,120,0\n";
    ordner.schreiben("maschinen.csv", csv);
    const QString datei = q(ordner.pfad("maschinen.csv"));
    // Without a panel folder only the page's rows are checked, and the output says so.
    const std::string lose = ordner.pfad("lose.mdb");
    Lauf l = werkzeug({"import", q(lose), datei});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // An unknown panel must not turn into a warning for each row; the note goes to standard
    // output.
    EXPECT_EQ(l.fehler, "");
    EXPECT_NE(l.ausgabe.find("their machines are not checked, as no panel folder is known"),
              std::string::npos)
        << l.ausgabe;
    // A named panel's machines, wherever the database is.
    Testpanel anderes;
    // A panel with Q9 as its single machine. The roles are swapped against the other panel: X7 is
    // now unknown and Q9 known.
    anderes.schreiben("Parameter/Panel.ini", "[Panel]\nMachines=1\n[Machines]\nDesignation1=Q9\n");
    // The database is the same loose one as before, so the machines can come from --panel alone.
    l = werkzeug({"import", "--panel", q(anderes.ordner()), q(lose), datei});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.fehler.find("warning: line 2: machine_type 'X7' is no machine of the panel (Q9)"),
              std::string::npos)
        << l.fehler;
    EXPECT_EQ(l.fehler.find("'Q9' is no machine"), std::string::npos) << l.fehler;
    // The database's own panel, found from its place in the panel folder.
    ordner.panelIni();
    l = werkzeug({"import", q(db), datei});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(
        l.fehler.find("warning: line 3: machine_type 'Q9' is no machine of the panel (X7, AB)"),
        std::string::npos)
        << l.fehler;
    // A named folder that is no panel folder is a mistake, not a panel without machines.
    const auto vorher = tabelle.inhalt();
    // The folder exists but holds no Parameter/Panel.ini. Going on without the check would hide
    // the mistyped path, so nothing is imported.
    l = werkzeug({"import", "--panel=" + q(ordner.pfad("Zyklora")), q(db), datei});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("is no panel folder: it holds no readable Parameter/Panel.ini"),
              std::string::npos)
        << l.fehler;
    EXPECT_EQ(tabelle.inhalt(), vorher);
}

// The files of a folder with their contents.
std::map<std::string, std::string> dateien(const std::string& ordner) {
    // Maps each file name to its bytes. Comparing two such maps also reveals a file that was
    // added, such as a journal left beside the database. Subfolders are not entered.
    std::map<std::string, std::string> inhalt;
    for (const auto& eintrag : std::filesystem::directory_iterator(ordner)) {
        std::ifstream datei(eintrag.path(), std::ios::binary);
        inhalt[eintrag.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
    }
    return inhalt;
}

TEST_F(Werkzeug, EinProbelaufZeigtAltUndNeuUndSchreibtNichts) {
    ordner.schreiben("presets.csv", Gut);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))}).code, 0);
    // Two snapshots: the files as bytes, and the rows for comparison with the import that follows.
    const auto vorher = dateien(ordner.pfad("Zyklora"));
    const auto zeilenVorher = tabelle.inhalt();
    ordner.schreiben("neu.csv",
                     "id;var_name;machine_type;offset_or_bitno;abs_min;abs_max;Min;Max;Pass\n"
                     "1;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;0;0;600;0,1;120;0\n"
                     "2;Ch1.X7_T_zeiten<.mX7_zeiten>;X7;1;0;600;0,5;119,5;4\n"
                     ";Ch1.X7_T_zeiten<.mX7_zaehler>;X7;0;0;100;1;50;1\n");
    // A changed row lists the old and the new value of the changed columns alone. The new preset
    // is announced with id 6, one above the 5 that this import removes.
    const std::vector<std::string> aenderungen = {
        "line 3: id 2 (var_name 'Ch1.X7_T_zeiten<.mX7_zeiten>', machine_type 'X7', "
        "offset_or_bitno 1): Min 0.25 -> 0.5; Pass 3 -> 4",
        "line 4: new preset, id 6: var_name 'Ch1.X7_T_zeiten<.mX7_zaehler>', machine_type 'X7', "
        "offset_or_bitno 0, abs_min 0, abs_max 100, Min 1, Max 50, Pass 1",
        "id 5 removed (var_name 'Ch1.AB_T_zeiten<.mAB_zaehler>', machine_type 'AB', "
        "offset_or_bitno 0)",
    };
    Lauf l = werkzeug({"import", "--dry-run", q(db), q(ordner.pfad("neu.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    for (const std::string& a : aenderungen)
        EXPECT_NE(l.ausgabe.find(a + "\n"), std::string::npos) << a << "\n" << l.ausgabe;
    // Checks standard output alone, where the changes are listed.
    EXPECT_EQ(l.ausgabe.find("line 2:"), std::string::npos) << "an unchanged row is not listed";
    EXPECT_NE(l.ausgabe.find("dry run, nothing written to '" + db +
                             "': 3 presets in the CSV: 1 changed, 1 new, 1 unchanged; 1 removed"),
              std::string::npos)
        << l.ausgabe;
    // Compared with == inside EXPECT_TRUE, so a failure does not print the whole binary content of
    // the files.
    EXPECT_TRUE(dateien(ordner.pfad("Zyklora")) == vorher) << "the database byte for byte";
    EXPECT_EQ(tabelle.inhalt(), zeilenVorher);

    // The import does what the dry run said.
    l = werkzeug({"import", q(db), q(ordner.pfad("neu.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("3 presets imported (1 changed, 1 new, 1 unchanged; 1 removed)"),
              std::string::npos)
        << l.ausgabe;
    // The new row really gets the id 6 that the dry run announced.
    EXPECT_EQ(tabelle.inhalt(),
              (std::vector<std::string>{
                  zeilenVorher[0], "2|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|1|0.0|600.0|0.5|119.5|4",
                  "6|'Ch1.X7_T_zeiten<.mX7_zaehler>'|'X7'|0|0.0|100.0|1.0|50.0|1"}));

    // A dry run of a file with a refused row says so and fails, as its import would.
    const auto danach = dateien(ordner.pfad("Zyklora"));
    ordner.schreiben("schlecht.csv",
                     Kopf + "1,Ch1.X7_T_zeiten<.mX7_zaehler>,X7,0,0,70000,0,100,0\n");
    l = werkzeug({"import", "--dry-run", q(db), q(ordner.pfad("schlecht.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 2: abs_max 70000 is outside 0 ... 65535"), std::string::npos)
        << l.fehler;
    EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
    // So does one whose id belonged to a removed preset, which only the table can tell.
    ordner.schreiben("weg.csv", Kopf + "5,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n");
    // Id 5 was removed by the import above, and 6 has been given out since. The row looks right by
    // itself, so a dry run has to consult the table to refuse it.
    l = werkzeug({"import", "--dry-run", q(db), q(ordner.pfad("weg.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 2: id 5 is not in the table but not above the highest id given "
                            "out (6)"),
              std::string::npos)
        << l.fehler;
    EXPECT_TRUE(dateien(ordner.pfad("Zyklora")) == danach) << "the database byte for byte";

    // A database that is not there yet is not made by a dry run.
    const std::string neu = ordner.pfad("Neu/Zyklora.mdb");
    // The folder is there but the database is not, so the run can not fail for want of a folder.
    std::filesystem::create_directories(ordner.pfad("Neu"));
    l = werkzeug({"import", "--dry-run", q(neu), q(ordner.pfad("neu.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("line 2: new preset, id 1: "), std::string::npos) << l.ausgabe;
    EXPECT_NE(l.ausgabe.find("line 4: new preset, id 3: "), std::string::npos) << l.ausgabe;
    EXPECT_NE(l.ausgabe.find("(it has no table PRESET_DEFS yet): 3 presets in the CSV: 0 changed, "
                             "3 new, 0 unchanged; 0 removed"),
              std::string::npos)
        << l.ausgabe;
    // An empty folder rules out a leftover file of any name, not just the database.
    EXPECT_TRUE(std::filesystem::is_empty(ordner.pfad("Neu")));
}


// Recipes as the panel saves them: timers in ms, a count up to 65535, a DD value with
// decimals, a negative one, five hours in ms; a name the CSV must quote.
class Rezeptwerkzeug : public Werkzeug {
  protected:
    // Three recipes with five rows in all, saved the way the panel does it. "Winter" exists for
    // both machines, so a recipe is known by machine and name together. The one for X7 has an
    // empty user.
    Rezeptwerkzeug() {
        // Goes first, so that the recipes are added to a database that already holds presets.
        tabelle.anlegen(Presettabelle::maschine("X7"));
        plattform::Rezeptbuch buch(db);
        EXPECT_TRUE(buch.speichern("X7", "Sommer, kurz", {{1, 1500}, {2, 65535}, {21, 0.125}},
                                   "meister", false)
                        .ok);
        EXPECT_TRUE(buch.speichern("X7", "Winter", {{3, -40}}, "", false).ok);
        EXPECT_TRUE(buch.speichern("AB", "Winter", {{1, 18000000}}, "schmidt", false).ok);
    }
    // Puts the choice of machine or recipe before the path and returns the CSV from standard
    // output. A failed export is reported but does not end the test.
    std::string exportiert(const std::string& datei, const QStringList& wahl = {}) {
        Lauf l = werkzeug(QStringList{"recipes", "export"} + wahl + QStringList{q(datei)});
        EXPECT_EQ(l.code, 0) << l.fehler;
        return l.ausgabe;
    }
};

TEST_F(Rezeptwerkzeug, ExportUndImportInEineFrischeDatenbankGebenDieselbenRezepte) {
    const std::string csv = exportiert(db);
    const std::string kopf = "machine,recipe,row,value,saved_at,saved_by\n";
    // Later checks cut the header off by its length, so it has to be right before they mean
    // anything.
    ASSERT_EQ(csv.substr(0, kopf.size()), kopf);
    EXPECT_NE(csv.find("\nX7,\"Sommer, kurz\",21,0.125,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nX7,\"Sommer, kurz\",2,65535,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",meister\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nAB,Winter,1,18000000,"), std::string::npos) << "no exponent: " << csv;
    // The header and five rows.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6) << csv;
    // One machine, one recipe of it.
    const std::string x7 = exportiert(db, {"--machine", "X7"});
    // The header and the four rows of X7: three of the summer recipe and one of the winter one.
    EXPECT_EQ(std::count(x7.begin(), x7.end(), '\n'), 5) << x7;
    const std::string winter = exportiert(db, {"--machine=X7", "--name", "Winter"});
    // The 14 characters after the header are "X7,Winter,3,-4", the start of the value -40. With
    // the machine given, the recipe of the same name for AB must not appear.
    EXPECT_EQ(winter.substr(kopf.size(), 14), "X7,Winter,3,-4") << winter;
    EXPECT_EQ(std::count(winter.begin(), winter.end(), '\n'), 2) << winter;

    ordner.schreiben("rezepte.csv", csv);
    // Neither presets nor recipes exist here; the import has to set up what it needs.
    const std::string frisch = ordner.pfad("Neu.mdb");
    Lauf l = werkzeug({"recipes", "import", q(frisch), q(ordner.pfad("rezepte.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("3 recipes imported (3 new, 0 replaced, 0 unchanged)"),
              std::string::npos)
        << l.ausgabe;
    // saved_at is part of the text, so the import must keep the time from the CSV and not put its
    // own in.
    EXPECT_EQ(exportiert(frisch), csv) << "every row, value, time and user";
    // Into the database the panel reads, the same as the panel saved.
    std::string fehler;
    auto r = plattform::Rezeptbuch(frisch).laden("X7", "Sommer, kurz", fehler);
    ASSERT_TRUE(r) << fehler;
    // Stops here if rows are missing, as the next lines access the third one.
    ASSERT_EQ(r->werte.size(), 3u);
    EXPECT_EQ(r->werte[2].zeile, 21);
    // 0.125 is a power of two and so exact as a double; comparing with == is sound here.
    EXPECT_EQ(r->werte[2].wert, 0.125);
}

TEST_F(Rezeptwerkzeug, EineDateiEinerDeutschenTabelleGibtDieselbenRezepte) {
    // Fixed times and a fixed user, so the export can be compared with this text character by
    // character.
    const std::string schlicht =
        "machine,recipe,row,value,saved_at,saved_by\n"
        "X7,Herbst,1,1500.5,2026-12-24T09:30:00Z,meister\n"
        "X7,Herbst,2,-0.25,2026-12-24T09:30:00Z,meister\n";
    // Semicolons, decimal commas, the columns in another order and case, CRLF, a BOM.
    const std::string deutsch =
        "\xEF\xBB\xBFSaved_By;Value;Row;Recipe;Machine;Saved_at\r\n"
        "meister;1500,5;1;Herbst;X7;2026-12-24T09:30:00Z\r\n"
        "meister;-0,25;2;Herbst;X7;2026-12-24T09:30:00Z\r\n"
        ";;;;;\r\n";
    ordner.schreiben("schlicht.csv", schlicht);
    ordner.schreiben("deutsch.csv", deutsch);
    const std::string a = ordner.pfad("A.mdb"), b = ordner.pfad("B.mdb");
    Lauf l = werkzeug({"recipes", "import", q(a), q(ordner.pfad("schlicht.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    l = werkzeug({"recipes", "import", q(b), q(ordner.pfad("deutsch.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // The export leaves the German form behind: commas, decimal points and the usual order of
    // columns, whatever the input looked like.
    EXPECT_EQ(exportiert(b), schlicht);
    EXPECT_EQ(exportiert(a), exportiert(b));
}

TEST_F(Rezeptwerkzeug, EinProbelaufZeigtWasSichAendertUndSchreibtNichts) {
    // The saved winter recipe has the value -40 in row 3. The CSV repeats that and adds row 4, so
    // it differs from the stored one by a single row; "Neu" does not exist yet.
    ordner.schreiben("neu.csv",
                     "machine,recipe,row,value,saved_at,saved_by\n"
                     "X7,Winter,3,-40,,\n"
                     "X7,Winter,4,12,,\n"
                     "X7,Neu,1,5,,\n");
    const auto vorher = dateien(ordner.pfad("Zyklora"));
    const std::string csv = exportiert(db);
    Lauf l = werkzeug({"recipes", "import", "--dry-run", q(db), q(ordner.pfad("neu.csv"))});
    // The dry run fails for the same reason as the import would, so that it does not promise
    // something the import then refuses.
    EXPECT_EQ(l.code, 1) << "an existing recipe without --replace";
    EXPECT_NE(l.fehler.find("line 2: recipe 'Winter' of X7 exists already"), std::string::npos)
        << l.fehler;
    EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
    l = werkzeug(
        {"recipes", "import", "--dry-run", "--replace", q(db), q(ordner.pfad("neu.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // Row 3 is equal and is not mentioned; only the difference is listed.
    EXPECT_NE(l.ausgabe.find("line 2: recipe 'Winter' of X7 replaced: row 4 new 12\n"),
              std::string::npos)
        << l.ausgabe;
    EXPECT_NE(l.ausgabe.find("line 4: recipe 'Neu' of X7: new, 1 rows\n"), std::string::npos)
        << l.ausgabe;
    EXPECT_NE(l.ausgabe.find("dry run, nothing written to '" + db +
                             "': 2 recipes in the CSV: 1 new, 1 replaced, 0 unchanged"),
              std::string::npos)
        << l.ausgabe;
    EXPECT_TRUE(dateien(ordner.pfad("Zyklora")) == vorher) << "the database byte for byte";
    // The bytes say that the file was not touched, the export that the recipes still read the
    // same.
    EXPECT_EQ(exportiert(db), csv);
    // The import does what the dry run said.
    l = werkzeug({"recipes", "import", "--replace", q(db), q(ordner.pfad("neu.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    std::string fehler;
    auto r = plattform::Rezeptbuch(db).laden("X7", "Winter", fehler);
    ASSERT_TRUE(r) << fehler;
    EXPECT_EQ(r->werte.size(), 2u);
    // An empty saved_by stays empty and is not filled in by the tool, unlike the time.
    EXPECT_EQ(r->gespeichertVon, "");
    // 20 characters is the length of a time such as 2026-12-24T09:30:00Z.
    EXPECT_EQ(r->gespeichertAm.size(), 20u) << "an empty saved_at is the moment of the import";
    EXPECT_EQ(tabelle.pruefen(), "ok");
}

TEST_F(Rezeptwerkzeug, EineSchlechteZeileWirdMitIhrerZeileGenanntUndAendertNichts) {
    const std::string kopf = "machine,recipe,row,value,saved_at,saved_by\n";
    const std::string gut = "X7,Neu,1,5,2026-12-24T09:30:00Z,meister\n";
    const struct {
        const char* fall;
        std::string zeile;
        const char* meldung;
    } faelle[] = {
        {"row 0", "X7,Neu,0,5,2026-12-24T09:30:00Z,meister\n", "line 3: row '0' is not a row 1"},
        {"row 100", "X7,Neu,100,5,,\n", "line 3: row '100' is not a row 1"},
        {"no number", "X7,Neu,2,fünf,,\n", "line 3: value 'fünf' is not a number"},
        {"decimal comma", "X7,Neu,2,\"1,5\",,\n", "with a decimal comma?"},
        {"infinite", "X7,Neu,2,1e999,,\n", "line 3: value '1e999' is not a number"},
        {"no name", "X7,,2,5,,\n", "line 3: the recipe has no name"},
        {"no machine", ",Neu,2,5,,\n", "line 3: machine is empty"},
        {"a row twice", "X7,Neu,1,6,2026-12-24T09:30:00Z,meister\n",
         "line 3: row 1 of recipe 'Neu' of X7 is on line 2 already"},
        {"bad time", "X7,Neu,2,5,24.12.2026 09:30,meister\n",
         "line 3: saved_at '24.12.2026 09:30' is not a time in UTC"},
        {"another time", "X7,Neu,2,5,2026-12-25T09:30:00Z,meister\n",
         "line 3: saved_at and saved_by differ from those of recipe 'Neu' of X7 on line 2"},
        {"fields", "X7,Neu,2,5\n", "line 3: 4 fields, 6 expected"},
    };
    const auto vorher = dateien(ordner.pfad("Zyklora"));
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fall);
        ordner.schreiben("schlecht.csv", kopf + gut + f.zeile);
        // With --replace an existing recipe is no ground for refusal, so the bad row has to be the
        // cause.
        Lauf l = werkzeug({"recipes", "import", "--replace", q(db), q(ordner.pfad("schlecht.csv"))});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        EXPECT_NE(l.fehler.find("nothing imported"), std::string::npos) << l.fehler;
        EXPECT_TRUE(dateien(ordner.pfad("Zyklora")) == vorher) << "the database byte for byte";
    }
    // "wert" stands in place of "value": column names are not translated, and the message names
    // the one that is needed.
    ordner.schreiben("kopf.csv", "machine,recipe,row,wert,saved_at,saved_by\n" + gut);
    Lauf l = werkzeug({"recipes", "import", q(db), q(ordner.pfad("kopf.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 1: the column value is missing"), std::string::npos) << l.fehler;
    // Bad command lines.
    for (const QStringList& a :
         {QStringList{"recipes"}, QStringList{"recipes", "list", q(db)},
          QStringList{"recipes", "import", q(db)}, QStringList{"recipes", "export", "--machine"},
          QStringList{"recipes", "export", "--what", q(db)},
          QStringList{"recipes", "import", "--panel", "x", q(db), q(ordner.pfad("kopf.csv"))}}) {
        // A missing or unknown subcommand, a missing CSV path, an option without its value and an
        // unknown option. In the last case both paths are present, so it is --panel itself that an
        // import of recipes does not accept.
        SCOPED_TRACE(a.join(' ').toStdString());
        EXPECT_EQ(werkzeug(a).code, 2);
    }
    // Compared with the snapshot from before the first case, so it covers the wrong header and the
    // bad calls too.
    EXPECT_TRUE(dateien(ordner.pfad("Zyklora")) == vorher);
}

}  // namespace
}  // namespace zyklora::test
