#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "config/PresetDatenbank.h"
#include "page/Zeilendarstellung.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

// Texts for the caption and unit keys `nummern` of machine `bez`.
std::string texte(const std::string& bez, std::initializer_list<int> nummern) {
    std::string t;
    for (int n : nummern)
        t += "@Zyklora." + bez + "." + std::to_string(n) + "=Text " + std::to_string(n) + "\n";
    return t;
}

class Seitenaufbau : public Seitentest {
  protected:
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};

    void zeigen() {
        if (!seite) starten();
        seite->UserControl_Show();
    }
    // Rows 1 … 16 and the first `rechts` counter rows of X7 in the table.
    void datenbank(int rechts) {
        std::vector<Presetzeile> zeilen;
        for (const Presetzeile& z : Presettabelle::maschine("X7"))
            if (z.var_name.find("_zaehler>") == std::string::npos || z.offset < rechts)
                zeilen.push_back(z);
        tabelle.anlegen(zeilen);
    }
};

TEST_F(Seitenaufbau, RechteZeilenWerdenGezaehltNichtGesucht) {
    panel.panelIni();
    tabelle.anlegen([] {
        std::vector<Presetzeile> z = Presettabelle::maschine("X7");
        // Records for counter rows 21, 22 and 24 only.
        std::erase_if(z, [](const Presetzeile& p) {
            return p.var_name.find("_zaehler>") != std::string::npos && p.offset != 0 &&
                   p.offset != 1 && p.offset != 3;
        });
        return z;
    }());
    panel.schreiben("Texte/de.txt", texte("X7", {31, 32, 34, 39}));
    zeigen();
    EXPECT_EQ(seite->zeilen().AnzahlRechts, 3);
    EXPECT_EQ(seite->kinder().Beschriftung[23]->textSchluessel(), "@Zyklora.X7.33")
        << "the first three rows count as in use";
    EXPECT_EQ(seite->kinder().Beschriftung[24]->textSchluessel(), "-");
    EXPECT_EQ(seite->zeilen().ZeilenDef[24].Pass, 10);
    EXPECT_FALSE(seite->kinder().Sollwert[24]->Enabled());
    EXPECT_EQ(seite->kinder().Einheit[24]->textSchluessel(), "@Zyklora.X7.39");
}

TEST_F(Seitenaufbau, VierRechteZeilenMitTextUndDieUebrigenGesperrt) {
    panel.panelIni(1280, "StartLevel=5");
    datenbank(4);
    panel.schreiben("Texte/de.txt", texte("X7", {31, 32, 33, 34, 35, 36, 37, 38}));
    zeigen();
    EXPECT_EQ(seite->zeilen().AnzahlRechts, 4);
    for (int zeile = 25; zeile <= 28; ++zeile) {
        EXPECT_EQ(seite->kinder().Beschriftung[zeile]->textSchluessel(), "-") << zeile;
        EXPECT_EQ(seite->zeilen().ZeilenDef[zeile].Pass, 10);
        EXPECT_FALSE(seite->kinder().Sollwert[zeile]->Enabled()) << "locked even at level 5";
        EXPECT_EQ(seite->kinder().Einheit[zeile]->textSchluessel(), "@Zyklora.X7.39");
    }
    EXPECT_EQ(seite->kinder().Beschriftung[24]->textSchluessel(), "@Zyklora.X7.34");
}

TEST_F(Seitenaufbau, EineRechteZeileOhneTextZaehltNicht) {
    panel.panelIni();
    datenbank(2);
    panel.schreiben("Texte/de.txt", texte("X7", {32}));  // row 21 has no caption text
    zeigen();
    EXPECT_EQ(seite->zeilen().AnzahlRechts, 1);
}

TEST_F(Seitenaufbau, StundenzeilenWerdenAuf595Begrenzt) {
    panel.panelIni();
    panel.schreiben("Parameter/Program.ini",
                    "[Machine1]\nZykloraFormat3=3\nZykloraFormat4=3\nZykloraFormat5=2\n");
    std::vector<Presetzeile> zeilen = Presettabelle::maschine("X7");
    zeilen[2].max = 600;
    zeilen[2].abs_max = 1000;
    zeilen[3].max = 595;
    zeilen[4].max = 600;
    tabelle.anlegen(zeilen);
    zeigen();
    const int16_t p3 = INI_Daten_Lesen("Ch1.X7_T_zeiten<.mX7_zeiten>", 2);
    ASSERT_GT(p3, 0);
    EXPECT_DOUBLE_EQ(MService::PresetDefs[static_cast<std::size_t>(p3)].Max, 600)
        << "the record keeps what the database holds";
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[3].abs_max, 595);
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[3].Max, 595);
    EXPECT_EQ(seite->kinder().Sollwert[3]->obereGrenze(), "595.000");
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[4].Max, 595);
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[5].Max, 600) << "minutes are not limited";
    EXPECT_EQ(seite->kinder().Einheit[3]->textSchluessel(), "@Zyklora.X7.3");
    EXPECT_EQ(seite->kinder().Einheit[5]->textSchluessel(), "@Zyklora.X7.2");
    EXPECT_EQ(seite->kinder().Einheit[6]->textSchluessel(), "@Zyklora.X7.29");
    // New limits of another row leave the hours row's record as the database holds it.
    Seitenzugang(*seite).zeilen().ZeilenDef[7].Max = 50;
    seite->IniSchreiben();
    EXPECT_EQ(tabelle.inhalt("id = 3")[0].substr(tabelle.inhalt("id = 3")[0].rfind("|1000.0|")),
              "|1000.0|3.0|600.0|2");
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[3].Max, 595) << "still within what the machine holds";
    EXPECT_EQ(tabelle.inhalt("id = 7")[0].substr(tabelle.inhalt("id = 7")[0].rfind('|') - 4),
              "50.0|0");
}

TEST_F(Seitenaufbau, ZweimalGezeigtGibtDieselbeSeite) {
    panel.panelIni();
    datenbank(3);
    panel.schreiben("Texte/de.txt", texte("X7", {31, 32, 33}));
    zeigen();
    auto bild = [this] {
        std::vector<std::string> z;
        for (int i : {1, 5, 16, 21, 23, 24, 28, 31, 33, 35})
            z.push_back(seite->kinder().Beschriftung[i]->textSchluessel() +
                        seite->kinder().Sollwert[i]->untereGrenze() + seite->kinder().Sollwert[i]->obereGrenze() +
                        std::to_string(seite->zeilen().ZeilenDef[i].Pass));
        z.push_back(std::to_string(seite->zeilen().AnzahlRechts));
        return z;
    };
    const auto erstes = bild();
    seite->UserControl_Show();
    EXPECT_EQ(bild(), erstes);
    EXPECT_TRUE(berichte().empty());
}

TEST_F(Seitenaufbau, EineLeereDatenbankSperrtJedeZeile) {
    panel.panelIni();
    tabelle.anlegen({});
    zeigen();
    for (int i : {1, 16, 31}) {
        EXPECT_EQ(seite->kinder().Sollwert[i]->untereGrenze(), "") << "no limits known";
        EXPECT_FALSE(seite->kinder().Sollwert[i]->Enabled()) << i;
    }
    for (int i = 21; i <= 28; ++i) {
        EXPECT_EQ(seite->kinder().Beschriftung[i]->textSchluessel(), "-");
        EXPECT_FALSE(seite->kinder().Sollwert[i]->Enabled());
    }
}

TEST_F(Seitenaufbau, SchluesselDerBezeichnungAB) {
    panel.panelIni(1280, "CurrentMachine=2");
    tabelle.anlegen(Presettabelle::maschine("AB"));
    zeigen();
    EXPECT_EQ(seite->kinder().Beschriftung[5]->textSchluessel(), "@Zyklora.AB.15");
    EXPECT_EQ(seite->kinder().Einheit[5]->textSchluessel(), "@Zyklora.AB.29");
    EXPECT_EQ(seite->kinder().DDBeschriftung[34]->textSchluessel(), "@Zyklora.AB.44");
    EXPECT_EQ(seite->kinder().DDEinheit[36]->textSchluessel(), "@Zyklora.AB.49");
    EXPECT_EQ(seite->kinder().Beschriftung[35]->textSchluessel(), "@Zyklora.AB.45");
    EXPECT_EQ(seite->kinder().Sollwert[33]->obereGrenze(), "5003.000");
}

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
    const Darstellungsfall faelle[] = {
        {3, 3, false, false, true, 0x000000}, {4, 3, false, false, false, 0x808080},
        {0, 0, false, false, true, 0x000000}, {10, 9, false, false, false, 0x808080},
        {2, 5, true, true, true, 0x008000},   {2, 5, true, false, true, 0x000000},
        {6, 5, true, true, false, 0x808080},  {-1, 0, false, true, true, 0x000000},
        // A level or a limit that could not be read locks the row at any level.
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~64},
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~32},
        {0, 5, false, false, false, 0x808080, PresetDef::Alle & ~4},
    };
    Seitenzugang(*seite).zeilen().DefinitionenGelesen = true;
    for (const Darstellungsfall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.pass) + " at level " + std::to_string(f.stufe));
        Seitenzugang(*seite).sitzung().PasswortStufe = f.stufe;
        Seitenzugang(*seite).zeilen().ZeilenDef[22].Pass = f.pass;
        Seitenzugang(*seite).zeilen().ZeilenDef[22].gelesen = f.gelesen;
        seite->kinder().Sollwert[22]->setForeColor(f.gruen ? 0x008000 : 0x123456);
        seite->kinder().DDBeschriftung[32]->setTextFarbe(0x00FF00);
        seite->EingabeDarstellen(f.mitGruen);
        EXPECT_EQ(seite->kinder().Sollwert[22]->Enabled(), f.offen);
        EXPECT_EQ(seite->kinder().Sollwert[22]->ForeColor(), f.feldfarbe);
        EXPECT_EQ(seite->kinder().Beschriftung[22]->textFarbe(), f.offen ? 0x000000 : 0x808080);
        EXPECT_EQ(seite->kinder().Einheit[22]->textFarbe(), f.offen ? 0x000000 : 0x808080);
        EXPECT_EQ(seite->kinder().DDBeschriftung[32]->textFarbe(), 0x00FF00)
            << "actual-value rows are not touched";
    }
}

// A comma as the decimal separator, as a German panel's locale has it.
struct Komma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(Seitenaufbau, ZahlenTexteHabenEinenPunktAuchBeiKommaGebietsschema) {
    panel.panelIni();
    starten();
    // A real German locale, made for this test from the system's locale sources.
    const std::string ordner = panel.pfad("locale");
    std::filesystem::create_directories(ordner);
    const std::string befehl =
        "localedef -i de_DE -f UTF-8 '" + ordner + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(befehl.c_str()) != 0)
        GTEST_SKIP() << "no locale sources (Debian package locales)";
    setenv("LOCPATH", ordner.c_str(), 1);
    const std::string cAlt = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the C library now writes a comma";
    const std::locale vorher = std::locale::global(std::locale(std::locale::classic(), new Komma));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    EXPECT_EQ(seite->LimitStr(1.5), "1.500");
    EXPECT_EQ(seite->LimitStr(-12.3456), "-12.346");
    EXPECT_EQ(plattform::Wert(1.5).alsString(), "1.5");
    EXPECT_DOUBLE_EQ(plattform::Wert("2.25").alsDouble(), 2.25);
    seite->kinder().Sollwert[3]->setAnzeigeSkalierung(0);
    seite->kinder().Sollwert[3]->setValue(plattform::Wert(1.5));
    EXPECT_EQ(dynamic_cast<QLabel*>(seite->kinder().Sollwert[3])->text(), "1.5");

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, cAlt.c_str());
    std::locale::global(vorher);
    unsetenv("LOCPATH");
}

}  // namespace
}  // namespace zyklora::test
