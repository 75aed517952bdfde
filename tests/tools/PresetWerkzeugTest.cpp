#include <gtest/gtest.h>

#include <QProcess>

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
                        "5,\"Ch1.AB_T_zeiten<.mAB_zaehler>\",AB,0,-10,65535,-5,50000,5\n";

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

TEST_F(Werkzeug, ExportUndImportGebenDieselbeTabelle) {
    ordner.schreiben("presets.csv", Gut);
    Lauf l = werkzeug({"import", q(db), q(ordner.pfad("presets.csv"))});
    ASSERT_EQ(l.code, 0) << l.fehler;
    EXPECT_NE(l.ausgabe.find("3 presets imported"), std::string::npos) << l.ausgabe;
    EXPECT_EQ(tabelle.inhalt()[2],
              "5|'Ch1.AB_T_zeiten<.mAB_zaehler>'|'AB'|0|-10.0|65535.0|-5.0|50000.0|5");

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
                                                          "2|'x'|'AB'|3|0.0|10.0|0.0|1.0|0"}));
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
