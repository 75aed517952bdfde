#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "config/PresetDatenbank.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::SqliteAnweisung;
using plattform::SqliteDatenbank;

const char* const Datenbank = "Zyklora\\Zyklora.mdb";
const std::string X7Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";
const std::string ABZeiten = "Ch1.AB_T_zeiten<.mAB_zeiten>";

class PresetDatenbank : public Seitentest {
  protected:
    PresetDatenbank() {
        plattform = std::make_unique<TestPlattform>(panel);
        MService::PresetDefAnzahl = 0;
        MService::PresetDefs = {};
        MService::SperrWartezeitMs = 2000;
    }
    ~PresetDatenbank() override { MService::PresetDefAnzahl = 0; }

    std::string datei() const { return panel.pfad("Zyklora/Zyklora.mdb"); }

    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};
    void anlegen(const std::vector<Presetzeile>& zeilen,
                 const std::string& spalten = Presettabelle::StandardSpalten) {
        tabelle.anlegen(zeilen, spalten);
    }
    void sql(const std::string& anweisung) { tabelle.sql(anweisung); }
    std::vector<std::string> inhalt(const std::string& wo = "1") { return tabelle.inhalt(wo); }
    std::string pruefen() { return tabelle.pruefen(); }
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
    const PresetDef& r = MService::PresetDefs[2];
    EXPECT_EQ(r.var_name, X7Zeiten);
    EXPECT_EQ(r.offset_or_bitno, 1);
    EXPECT_DOUBLE_EQ(r.Min, 3);
    EXPECT_DOUBLE_EQ(r.Max, 70);
    EXPECT_DOUBLE_EQ(r.abs_max, 100);
    EXPECT_EQ(r.Pass, 2);
    EXPECT_EQ(MService::PresetDefs[3].var_name, "Ch1.X7_T_zeiten<.mX7_zaehler>");

    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "AB", ABZeiten), 2);
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "Alle"), 0)
        << "only \"alle\" is the filter word";
    EXPECT_TRUE(berichte().empty());
}

TEST_F(PresetDatenbank, FindetDenSchluesselOhneGrossKleinUndDenLetztenVonZweien) {
    auto zeilen = zweiMaschinen();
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
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "QQ", "alle"), 0);
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(inhalt(), vorher);
}

TEST_F(PresetDatenbank, JedesFeldWirdVorDerUmwandlungGeprueft) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    sql("UPDATE PRESET_DEFS SET Min = NULL WHERE id = 1");
    sql("UPDATE PRESET_DEFS SET Max = 'lots' WHERE id = 1");
    sql("UPDATE PRESET_DEFS SET Pass = 40000 WHERE id = 3");
    sql("UPDATE PRESET_DEFS SET offset_or_bitno = 2.5 WHERE id = 4");
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Min, 1) << "the field keeps what it held";
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Max, 50);
    EXPECT_EQ(MService::PresetDefs[2].Pass, 2);
    EXPECT_EQ(MService::PresetDefs[3].offset_or_bitno, 2) << "2.5 rounds to the even 2";
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].abs_max, 100) << "the other fields are read";
    EXPECT_EQ(berichte(),
              (std::vector<std::string>{"INI_Datenbank_Einlesen:13", "INI_Datenbank_Einlesen:94",
                                        "INI_Datenbank_Einlesen:6"}));
}

TEST_F(PresetDatenbank, EineFehlendeSpalteWirdJeFeldGemeldet) {
    anlegen({},
            "id INTEGER PRIMARY KEY, var_name TEXT, machine_type TEXT, offset_or_bitno INTEGER, "
            "abs_max REAL, "
            "Min REAL, Max REAL, Pass INTEGER");
    sql("INSERT INTO PRESET_DEFS VALUES (1, 'v', 'X7', 0, 10, 1, 5, 0)");
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 1);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[1].Max, 5);
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Einlesen:3265"}));
    MService::PresetDefs[1].Max = 6;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(berichte().back(), "INI_Datenbank_Schreiben:3146")
        << "the column abs_min cannot be written";
    SqliteDatenbank db(datei(), SqliteDatenbank::Modus::Lesen, 1000);
    SqliteAnweisung a(db, "SELECT Max FROM PRESET_DEFS WHERE id = 1");
    ASSERT_TRUE(a.schritt());
    EXPECT_DOUBLE_EQ(a.zahl(0), 6) << "the other columns are written";
}

TEST_F(PresetDatenbank, EinDatensatzOhneZeileWirdGemeldetUndNichtGeschrieben) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    sql("DELETE FROM PRESET_DEFS WHERE id = 3");
    MService::PresetDefs[1].Max = 55;
    MService::PresetDefs[2].Max = 77;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3021"}));
    EXPECT_EQ(inhalt("id = 3").size(), 0u) << "the gone row is not written anywhere";
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|1.0|55.0|0");
    EXPECT_EQ(inhalt("id = 2")[0], "2|'" + ABZeiten + "'|'AB'|0|0.0|200.0|2.0|60.0|1");
}

struct Kaputt {
    const char* name;
    std::string inhalt;
    const char* grund;
};

TEST_F(PresetDatenbank, EineDatenbankDieNichtAufgehtNenntDateiUndGrund) {
    std::string jet(64, '\0');
    jet[1] = 1;
    jet.replace(4, 15, "Standard Jet DB");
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
        MService::PresetDefAnzahl = 1;
        INI_Datenbank_Schreiben(Datenbank, "alle");
        EXPECT_EQ(panel.lesen("Zyklora/Zyklora.mdb"), f.inhalt) << "the write changes nothing";
    }
    std::filesystem::remove(datei());
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 0);
    EXPECT_EQ(plattform->protokoll().meldungen().back(),
              "File '" + datei() + "' can not be loaded !");
}

TEST_F(PresetDatenbank, EineSchreibgeschuetzteDatenbankWirdGemeldetUndBleibt) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes to write-protected files";
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3) << "reading a write-protected file works";
    std::filesystem::permissions(datei(), std::filesystem::perms::owner_read);
    const auto vorher = inhalt();
    MService::PresetDefs[1].Max = 12;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    std::filesystem::permissions(datei(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Schreiben:3027"}));
    EXPECT_NE(plattform->protokoll().fehlerberichte()[0].beschreibung.find("read-only"), std::string::npos);
    EXPECT_EQ(inhalt(), vorher);
}

TEST_F(PresetDatenbank, EinKurzGehaltenesSchlossWirdAbgewartetEinLangesGemeldet) {
    anlegen(zweiMaschinen());
    ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 3);
    MService::PresetDefs[1].Max = 66;

    auto halter = std::make_unique<SqliteDatenbank>(datei(), SqliteDatenbank::Modus::Schreiben, 0);
    halter->ausfuehren("BEGIN IMMEDIATE");
    std::thread loesen([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        halter->ausfuehren("COMMIT");
    });
    MService::SperrWartezeitMs = 5000;
    INI_Datenbank_Schreiben(Datenbank, "alle");
    loesen.join();
    EXPECT_TRUE(berichte().empty());
    EXPECT_EQ(inhalt("id = 1")[0], "1|'" + X7Zeiten + "'|'X7'|0|0.0|100.0|1.0|66.0|0");

    const auto vorher = inhalt();
    MService::PresetDefs[1].Max = 11;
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
    for (int i = 0; i < 300; ++i) zeilen.push_back({X7Zeiten, "X7", i, 0, 1e6, 0, 100, 0});
    anlegen(zeilen);
    for (int lauf = 0; lauf < 4; ++lauf) {
        ASSERT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 300);
        pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // The child writes generation after generation until it is killed.
            for (int generation = 1;; ++generation) {
                for (int i = 1; i <= 300; ++i)
                    MService::PresetDefs[static_cast<std::size_t>(i)].Min = generation;
                INI_Datenbank_Schreiben(Datenbank, "alle");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * lauf));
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

TEST_F(PresetDatenbank, MehrAls350ZeilenWerdenEinmalGemeldet) {
    std::vector<Presetzeile> zeilen;
    for (int i = 0; i < 360; ++i)
        zeilen.push_back({X7Zeiten, "X7", i % 16, 0, 100, 0, static_cast<double>(i), 0});
    anlegen(zeilen);
    EXPECT_EQ(INI_Datenbank_Einlesen(Datenbank, "X7", "alle"), 350);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[350].Max, 349);
    EXPECT_EQ(berichte(), (std::vector<std::string>{"INI_Datenbank_Einlesen:9"}));
}

}  // namespace
}  // namespace zyklora::test
