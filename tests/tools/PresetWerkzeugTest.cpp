#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>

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
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

const std::string Kopf = "id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n";
const std::string Gut = Kopf +
                        "1,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,0,600,0.1,120,0\n"
                        "2,Ch1.X7_T_zeiten<.mX7_zeiten>,X7,1,0,600,0.25,119.5,3\n"
                        "5,\"Ch1.AB_T_zeiten<.mAB_zaehler>\",AB,0,-10,32767,-5,30000,5\n";

class Werkzeug : public ::testing::Test {
  protected:
    Werkzeug() { ordner.schreiben("Zyklora/.keep", ""); }
    Testpanel ordner;
    std::string db = ordner.pfad("Zyklora/Zyklora.mdb");
    Presettabelle tabelle{db};
};

TEST_F(Werkzeug, AnlegenGibtDieTabelleMitIhrenSpalten) {
    Lauf l = werkzeug({"create", q(ordner.pfad("Missing/Zyklora.mdb"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("does not exist"), std::string::npos) << l.fehler;
    l = werkzeug({"create", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    plattform::SqliteDatenbank d(db, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung a(
        d,
        "SELECT id, var_name, machine_type, offset_or_bitno, abs_min, abs_max, Min, Max, "
        "Pass FROM PRESET_DEFS");
    EXPECT_FALSE(a.schritt()) << "an empty table";
}

// The columns of the index the page's read finds a machine's rows by, as "name collation"; empty
// when the file has no such index.
std::vector<std::string> maschinenIndex(const std::string& datei) {
    plattform::SqliteDatenbank d(datei, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung tabelle(
        d,
        "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = "
        "'PRESET_DEFS_MASCHINE'");
    if (!tabelle.schritt() || tabelle.text(0) != "PRESET_DEFS") return {};
    plattform::SqliteAnweisung a(
        d,
        "SELECT name, coll FROM pragma_index_xinfo('PRESET_DEFS_MASCHINE') "
        "WHERE key = 1 ORDER BY seqno");
    std::vector<std::string> spalten;
    while (a.schritt()) spalten.push_back(a.text(0) + " " + a.text(1));
    return spalten;
}

TEST_F(Werkzeug, AnlegenUndImportGebenDerTabelleDenIndexDerMaschinen) {
    const std::vector<std::string> binaer = {"machine_type BINARY"};
    ASSERT_EQ(werkzeug({"create", q(db)}).code, 0);
    EXPECT_EQ(maschinenIndex(db), binaer);
    ordner.schreiben("presets.csv", Gut);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))}).code, 0);
    EXPECT_EQ(maschinenIndex(db), binaer);

    // An older table, its machine types declared without regard to case: create adds the index,
    // byte for byte all the same, and leaves the rows.
    std::string spalten = Presettabelle::StandardSpalten;
    spalten.replace(spalten.find("machine_type TEXT"), 17, "machine_type TEXT COLLATE NOCASE");
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "x7", 0, 0, 10, 1, 5, 0}}, spalten);
    const auto zeilen = tabelle.inhalt();
    ASSERT_TRUE(maschinenIndex(db).empty());
    Lauf l = werkzeug({"create", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("index PRESET_DEFS_MASCHINE"), std::string::npos) << l.ausgabe;
    EXPECT_EQ(maschinenIndex(db), binaer);
    EXPECT_EQ(tabelle.inhalt(), zeilen);

    // An import into an older table gives it the index with the rows, or neither.
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "X7", 1, 0, 10, 1, 5, 0}});
    tabelle.sql("DELETE FROM PRESET_DEFS WHERE id = 1");
    ordner.schreiben("alt.csv", Kopf + "1,v,X7,0,0,10,1,5,0\n");
    EXPECT_EQ(werkzeug({"import", q(db), q(ordner.pfad("alt.csv"))}).code, 1);
    EXPECT_TRUE(maschinenIndex(db).empty()) << "nothing of a refused import";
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
    EXPECT_EQ(tabelle.inhalt()[2],
              "5|'Ch1.AB_T_zeiten<.mAB_zaehler>'|'AB'|0|-10.0|32767.0|-5.0|30000.0|5");

    l = werkzeug({"export", q(db)});
    ASSERT_EQ(l.code, 0) << l.fehler;
    std::string ohneAnfuehrung = Gut;
    std::erase(ohneAnfuehrung, '"');
    EXPECT_EQ(l.ausgabe, ohneAnfuehrung) << "quotes only where a field needs them";

    const auto vorher = tabelle.inhalt();
    ordner.schreiben("export.csv", l.ausgabe);
    const std::string zweite = ordner.pfad("second.mdb");
    ASSERT_EQ(werkzeug({"import", q(zweite), q(ordner.pfad("export.csv"))}).code, 0);
    EXPECT_EQ(Presettabelle(zweite).inhalt(), vorher);
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("export.csv"))}).code, 0);
    EXPECT_EQ(tabelle.inhalt(), vorher) << "importing its own export changes nothing";
}

TEST_F(Werkzeug, EinImportErsetztDieZeilenUndLaesstWeitereSpaltenStehen) {
    tabelle.anlegen({{"v", "X7", 0, 0, 10, 1, 5, 0}, {"w", "X7", 0, 0, 10, 1, 5, 0}});
    tabelle.sql("UPDATE PRESET_DEFS SET note = 'keep me' WHERE id = 1");
    ordner.schreiben("neu.csv", Kopf + "1,v,X7,0,0,10,2,6,1\n,x,AB,3,0,10,0,1,0\n");
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("neu.csv"))}).code, 0);
    EXPECT_EQ(tabelle.inhalt(), (std::vector<std::string>{"1|'v'|'X7'|0|0.0|10.0|2.0|6.0|1",
                                                          "3|'x'|'AB'|3|0.0|10.0|0.0|1.0|0"}))
        << "the new row does not get the id of the removed one";
    plattform::SqliteDatenbank d(db, plattform::SqliteDatenbank::Modus::Lesen, 100);
    plattform::SqliteAnweisung a(d, "SELECT note FROM PRESET_DEFS WHERE id = 1");
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.text(0), "keep me");
}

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
    ordner.schreiben("bad.csv", "id,var_name\n1,v\n");
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("bad.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("line 1: the header must be"), std::string::npos) << l.fehler;
    EXPECT_EQ(tabelle.inhalt(), vorher);
}

struct Grenzfall {
    const char* zeile;
    const char* meldung;  // nullptr: the row is imported
};

TEST_F(Werkzeug, GrenzenDieDieVariableDerMaschineNichtHaeltWerdenAbgewiesen) {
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
        {",Ch1.X7_T_zeiten<.mX7_zeiten>,X7,0,-2147483.649,0,0,0,0", "abs_min -2147483.649 is outside"},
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
        tabelle.anlegen({{"alt", "X7", 0, 0, 10, 1, 5, 0}});
        const auto vorher = tabelle.inhalt();
        ordner.schreiben("grenzen.csv", Kopf + f.zeile + "\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("grenzen.csv"))});
        if (f.meldung == nullptr) {
            EXPECT_EQ(l.code, 0) << l.fehler;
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
    std::vector<std::string> ergebnis;
    for (const std::string& z : t.inhalt()) ergebnis.push_back(z.substr(0, z.find('|', z.find('|') + 1)));
    return ergebnis;
}

TEST_F(Werkzeug, EineIdWirdNieEinZweitesMalVergeben) {
    // A table the tool made and an old one without AUTOINCREMENT, from another tool.
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "old table" : "table of the tool");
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
            plattform::SqliteAnweisung a(d, "SELECT sql FROM sqlite_master WHERE name = 'PRESET_DEFS'");
            ASSERT_TRUE(a.schritt());
            EXPECT_EQ(a.text(0).find("AUTOINCREMENT") != std::string::npos, !alt) << a.text(0);
        }
        ordner.schreiben("a.csv", Kopf + ",a,X7,0,0,10,1,5,0\n,b,X7,0,0,10,1,5,0\n,c,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("a.csv"))}).code, 0);
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "2|'b'", "3|'c'"}));
        // The highest row goes; a new one must not take its id, in a later run of the tool.
        ordner.schreiben("b.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n2,b,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("b.csv"))}).code, 0);
        ordner.schreiben("c.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n2,b,X7,0,0,10,1,5,0\n,d,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("c.csv"))}).code, 0);
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "2|'b'", "4|'d'"}));
        // Nor may the CSV give it back by hand.
        const auto vorher = tabelle.inhalt();
        ordner.schreiben("d.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n3,e,X7,0,0,10,1,5,0\n");
        Lauf l = werkzeug({"import", q(db), q(ordner.pfad("d.csv"))});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find("line 3: id 3 is not in the table but not above the highest id "
                                "given out (4)"),
                  std::string::npos)
            << l.fehler;
        EXPECT_EQ(tabelle.inhalt(), vorher);
        // A row another program added counts as given out as well.
        tabelle.sql("INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, "
                    "abs_min, abs_max, Min, Max, Pass) VALUES (9, 'f', 'X7', 0, 0, 10, 1, 5, 0)");
        ordner.schreiben("e.csv", Kopf + "1,a,X7,0,0,10,1,5,0\n,g,X7,0,0,10,1,5,0\n");
        ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("e.csv"))}).code, 0);
        EXPECT_EQ(ids(tabelle), (std::vector<std::string>{"1|'a'", "10|'g'"}));
    }
}

TEST_F(Werkzeug, EineIdJenseits2Hoch53WirdAbgewiesen) {
    ordner.schreiben("a.csv", Kopf + "9007199254740992,a,X7,0,0,10,1,5,0\n");
    ASSERT_EQ(werkzeug({"import", q(db), q(ordner.pfad("a.csv"))}).code, 0) << "2^53 itself";
    const auto vorher = tabelle.inhalt();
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
    tabelle.sql("INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, abs_min, "
                "abs_max, Min, Max, Pass) VALUES (9223372036854775807, 'f', 'X7', 0, 0, 10, 1, 5, 0)");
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
    EXPECT_EQ(werkzeug({}).code, 2);
    EXPECT_EQ(werkzeug({"import", q(db)}).code, 2);
    EXPECT_EQ(werkzeug({"--help"}).code, 0);
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("missing.csv"))});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("can not be read"), std::string::npos);
    ordner.schreiben("Zyklora/Zyklora.mdb",
                     "not a database, just text that is long enough to look at");
    l = werkzeug({"export", q(db)});
    EXPECT_EQ(l.code, 1);
    EXPECT_NE(l.fehler.find("not a SQLite database"), std::string::npos) << l.fehler;
}

}  // namespace
}  // namespace zyklora::test
