/*
 * Tests the footer keys of the page: which are enabled, what picture and text number they carry,
 * and what happens to them when the footer is switched off and on. Most tests write the panel and
 * page settings, start and show the page through zeigen, and then compare the platform's footer
 * with the page's own record in fusszeile(). Settings have to be written before the page starts,
 * and a test that shows it several times ends it with beenden() in between.
 */
#include <gtest/gtest.h>

#include "page/Fusszeilensteuerung.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

// F10 counts although its "true" is in small letters, while the blank after F2=TRUE makes that
// value invalid. F5 in [Footer] consists of blanks only. F3 is not a full file name but a stem
// that the page completes with level and screen width.
const char* const Konfiguration =
    "[Machine1]\nF1=TRUE\nF10=true\nF2=TRUE "
    "\n[Footer]\nF1=key1.gif\nF10=key10.gif\nF3=Standard\\pw\nF5=   \n";

class Fusszeile : public Seitentest {
  protected:
    // The footer control of the platform, which is what the panel shows; seite->fusszeile() is the
    // page's record and can differ from it.
    plattform::Fußzeile& fuss() { return *seite->kinder().Fußzeile; }
    void zeigen(const std::string& panelZeilen, const std::string& ini = Konfiguration) {
        panel.panelIni(1280, panelZeilen);
        panel.schreiben("Zyklora/Zyklora.ini", ini);
        Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(Presettabelle::maschine("X7"));
        starten();
        seite->UserControl_Show();
    }
    // The numbers of the enabled keys in rising order, so one comparison also proves that the
    // other keys up to 11 are disabled.
    std::vector<int> freigegeben() {
        std::vector<int> tasten;
        for (uint8_t i = 1; i <= 11; ++i)
            if (fuss().tasteFreigabe(i)) tasten.push_back(i);
        return tasten;
    }
};

TEST_F(Fusszeile, KonfigurierteTastenBekommenIhrBildUndNurMitFunktionDieFreigabe) {
    zeigen("StartLevel=3\nMachines=1");
    EXPECT_EQ(freigegeben(), (std::vector<int>{10, 11}))
        << "key 1 has no function; key 10 is the recipes, key 2 is not configured";
    EXPECT_EQ(fuss().tasteBild(1), "key1.gif");
    EXPECT_EQ(fuss().tasteBild(10), "key10.gif");
    EXPECT_EQ(fuss().tasteBild(11), "Standard\\F_Exit_1280.gif");
    for (uint8_t i = 2; i <= 9; ++i) {
        EXPECT_EQ(fuss().tasteBild(i), "") << "no picture from the build for key " << int(i);
        if (i != 3) {
            // For an unused key the record names the empty picture although the control has none.
            // Key 3 is left out because its record holds the level picture.
            EXPECT_EQ(seite->fusszeile().Tasten[i].Bild, "Standard\\empty_1280.gif");
        }
    }
    EXPECT_FALSE(seite->fusszeile().Tasten[2].Aktiv) << "TRUE followed by a blank is not TRUE";
    // The stem "Standard\pw" from the settings, then level 3 from StartLevel, then the width 1280.
    EXPECT_EQ(seite->fusszeile().Tasten[3].Bild, "Standard\\pw3_1280.gif");
    // The text number is 1000 plus 100 times the machine plus the key: key 4 gives 1104 for
    // machine 1 and 1204 for machine 2.
    for (uint8_t i = 1; i <= 10; ++i) EXPECT_EQ(fuss().tasteTextNr(i), 1100 + i);
}

TEST_F(Fusszeile, EineAndereMaschineHatIhreEigenenTasten) {
    zeigen("CurrentMachine=2\nMachines=2");
    // The settings only have a [Machine1] section. Key 9 is there because the panel has two
    // machines, key 11 without any setting.
    EXPECT_EQ(freigegeben(), (std::vector<int>{9, 11})) << "nothing configured for machine 2";
    EXPECT_EQ(fuss().tasteBild(9), "Standard\\Machinesymbol_AB_1280.gif");
    for (uint8_t i = 1; i <= 10; ++i) EXPECT_EQ(fuss().tasteTextNr(i), 1200 + i);
}

TEST_F(Fusszeile, EinLeeresBildGibtKeinBild) {
    zeigen("Machines=1", "[Machine1]\nF5=TRUE\n[Footer]\nF5=   \nF3=Standard\\pw\n");
    EXPECT_FALSE(fuss().tasteFreigabe(5)) << "key 5 has no function";
    EXPECT_EQ(fuss().tasteBild(5), "");
}

// A key is enabled only when it does something: configured keys without a function (1 and
// 5 … 8) keep their pictures and stay disabled, also when the footer is switched on again;
// keys 2 (change log) and 10 (recipes) are enabled as configured.
TEST_F(Fusszeile, EineKonfigurierteTasteOhneFunktionBleibtGesperrt) {
    std::string alle = "[Machine1]\n";
    for (int i = 1; i <= 10; ++i) alle += "F" + std::to_string(i) + "=TRUE\n";
    alle += "[Footer]\n";
    for (int i = 1; i <= 10; ++i)
        alle += "F" + std::to_string(i) + "=key" + std::to_string(i) + ".gif\n";
    // All ten keys are configured in each case, so the differences come from the panel: level 5
    // adds key 4, and a second machine adds key 9.
    const struct {
        const char* panel;
        std::vector<int> frei;
    } faelle[] = {
        {"StartLevel=0\nMachines=1", {2, 3, 10, 11}},
        {"StartLevel=5\nMachines=1", {2, 3, 4, 10, 11}},
        {"StartLevel=0\nMachines=2", {2, 3, 9, 10, 11}},
        {"StartLevel=5\nMachines=2", {2, 3, 4, 9, 10, 11}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.panel);
        zeigen(f.panel, alle);
        EXPECT_EQ(freigegeben(), f.frei);
        // Keys 3, 4 and 9 are left out, as their pictures follow the level or the machine instead
        // of the configured name.
        for (int i : {1, 2, 5, 6, 7, 8, 10}) {
            EXPECT_EQ(fuss().tasteBild(static_cast<uint8_t>(i)), "key" + std::to_string(i) + ".gif");
            EXPECT_EQ(Fusszeilensteuerung::TasteHatFunktion(i), i == 2 || i == 10) << i;
        }
        seite->FußzeileFreigabe(false);
        seite->FußzeileFreigabe(true);
        EXPECT_EQ(freigegeben(), f.frei) << "switched on again";
        beenden();
    }
}

TEST_F(Fusszeile, StufeFuenfZeigtDenMotorAufTasteVier) {
    zeigen("StartLevel=5\nMachines=1");
    EXPECT_TRUE(fuss().tasteFreigabe(4));
    EXPECT_EQ(fuss().tasteBild(4), "Standard\\F_engine_1280.gif");
    beenden();
    // Level 4 is the highest one below the limit, so this pins the motor key to level 5.
    zeigen("StartLevel=4\nMachines=1");
    EXPECT_FALSE(fuss().tasteFreigabe(4));
    EXPECT_EQ(fuss().tasteBild(4), "");
}

TEST_F(Fusszeile, OhneSeitenIniMeldetNurDieStufenbildSuche) {
    panel.panelIni(1280, "Machines=1");
    starten();
    seite->UserControl_Show();
    EXPECT_EQ(freigegeben(), (std::vector<int>{11}));
    ASSERT_FALSE(plattform->protokoll().meldungen().empty());
    EXPECT_EQ(plattform->protokoll().meldungen().back(),
              "Section [Footer] or Entry 'F3' in file '" + panel.pfad("Zyklora/Zyklora.ini") +
                  "' not found");
    // The same pattern as pw3_1280.gif, with an empty stem and level 0.
    EXPECT_EQ(seite->fusszeile().Tasten[3].Bild, "0_1280.gif");
}

TEST_F(Fusszeile, AusUndEinGibtDieFarbenZurueck) {
    zeigen("StartLevel=5\nMachines=2",
           "[Machine1]\nF1=TRUE\nF3=TRUE\n[Footer]\nF1=a.gif\nF3=pw\n");
    EXPECT_EQ(freigegeben(), (std::vector<int>{3, 4, 9, 11}));
    fuss().setTasteHintergrund(4, 0x00FF00);  // limits-edit mode
    seite->FußzeileFreigabe(false);
    EXPECT_TRUE(freigegeben().empty());
    EXPECT_EQ(fuss().TasteHintergrundLesen(4), 0xC0C0C0);
    // Switching off stores the key's current colour here before painting it light grey; switching
    // on takes it back from here.
    EXPECT_EQ(seite->fusszeile().TastenFarbe[4], 0x00FF00);
    seite->FußzeileFreigabe(true);
    EXPECT_EQ(fuss().TasteHintergrundLesen(4), 0x00FF00);
    EXPECT_EQ(freigegeben(), (std::vector<int>{3, 4, 9, 11}));
    seite->FußzeileFreigabe(true);
    EXPECT_EQ(freigegeben(), (std::vector<int>{3, 4, 9, 11}))
        << "a second switch-on changes nothing";

    seite->FußzeileFreigabe(false);
    // The second switch-off stores the grey left by the first over the green, so the switch-on
    // that follows can only bring back grey.
    seite->FußzeileFreigabe(false);
    seite->FußzeileFreigabe(true);
    EXPECT_EQ(fuss().TasteHintergrundLesen(4), 0xC0C0C0) << "twice off remembers light grey";
}

TEST_F(Fusszeile, EinFehlerBeimLesenDerMaschinenzahlGibtTasteNeun) {
    panel.panelIni(1280, "Machines=1");
    plattform = std::make_unique<TestPlattform>(panel);
    starten();
    // Made unknown only after the start, so that the failing read happens in the call below.
    plattform->variablen().unbekannt = {"parameter<.maschinenanzahl>"};
    seite->FußzeileFreigabe(true);
    // The panel has a single machine, so key 9 would normally stay disabled; the failed read
    // enables it and leaves one report.
    EXPECT_TRUE(fuss().tasteFreigabe(9));
    EXPECT_EQ(berichte(), (std::vector<std::string>{"FußzeileFreigabe:5"}));
}

}  // namespace
}  // namespace zyklora::test
