/*
 * Checks how LoadIniBoolean and LoadIniInteger turn the entries of a profile file into values, and
 * when they add a message to the log. The fixture writes the file and creates the platform, but
 * starts no page. The table tests share one growing message list, so a case is judged by the
 * list's length before and after its own call.
 */
#include <gtest/gtest.h>

#include "config/Profilwerte.h"
#include "platform/Plattform.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

class Profilwerte : public Seitentest {
  protected:
    Profilwerte() {
        panel.schreiben(
            "Parameter/Program.ini",
            "[Machine1]\nA=true\nB=FALSE\nC=yes\nD=65535\nE=70000\nF=12\nG=\nH=TRUE \nI=-3\n");
        plattform = std::make_unique<TestPlattform>(panel);
    }
    std::vector<std::string> meldungen() { return plattform->protokoll().meldungen(); }
    static constexpr const char* Datei = "Parameter\\Program.ini";
};

struct BooleanFall {
    const char* eintrag;
    int16_t melden;
    bool wert;
    bool meldung;
};

TEST_F(Profilwerte, LoadIniBooleanLiestTrueInJederSchreibweise) {
    // A message comes with melden -1, not with 0 or 1. An entry that is neither true nor false
    // (C=yes, the empty G) is treated like a missing one: false, and the "not found" message.
    const BooleanFall faelle[] = {
        {"A", -1, true, false},
        {"B", -1, false, false},
        {"C", -1, false, true},
        {"C", 0, false, false},
        {"C", 1, false, false},
        {"G", -1, false, true},
        {"Missing", 0, false, false},
        {"Missing", -1, false, true},
        // The profile service drops the blank behind the value.
        {"H", -1, true, false},
    };
    for (const BooleanFall& f : faelle) {
        SCOPED_TRACE(std::string(f.eintrag) + " melden " + std::to_string(f.melden));
        std::size_t vorher = meldungen().size();
        EXPECT_EQ(LoadIniBoolean("Machine1", f.eintrag, Datei, -1, f.melden), f.wert);
        // Stops the test on a wrong count, because back() below needs a list that is not empty.
        ASSERT_EQ(meldungen().size(), vorher + (f.meldung ? 1 : 0));
        if (f.meldung) {
            EXPECT_EQ(meldungen().back(),
                      "File 'Parameter\\Program.ini' or Section [Machine1] or Entry '" +
                          std::string(f.eintrag) + "' not found");
        }
    }
}

struct IntegerFall {
    const char* eintrag;
    int16_t melden;
    int16_t wert;
    bool meldung;
};

TEST_F(Profilwerte, LoadIniIntegerNimmtDieUnteren16Bit) {
    // E gives 70000 - 65536 = 4464. D=65535 becomes -1 as int16_t, the same value a missing entry
    // gives, so with melden -1 it brings the message too. A=true is no number and reads as 0
    // without one.
    const IntegerFall faelle[] = {
        {"F", -1, 12, false}, {"E", -1, 4464, false},    {"D", -1, -1, true},
        {"D", 0, -1, false},  {"Missing", -1, -1, true}, {"Missing", 1, -1, false},
        {"I", -1, -3, false}, {"A", -1, 0, false},
    };
    for (const IntegerFall& f : faelle) {
        SCOPED_TRACE(f.eintrag);
        std::size_t vorher = meldungen().size();
        EXPECT_EQ(LoadIniInteger("machine1", f.eintrag, Datei, -1, f.melden), f.wert);
        EXPECT_EQ(meldungen().size(), vorher + (f.meldung ? 1 : 0));
    }
}

TEST_F(Profilwerte, DieMeldungNenntDieDateiWieDerAufruferSieGab) {
    EXPECT_EQ(LoadIniInteger("Machine1", "F", "Parameter\\Missing.ini", -1, -1), -1);
    ASSERT_EQ(meldungen().size(), 1u);
    EXPECT_EQ(meldungen()[0],
              "File 'Parameter\\Missing.ini' or Section [Machine1] or Entry 'F' not found");
    // Without resolution the name is used as it stands.
    EXPECT_EQ(LoadIniInteger("Machine1", "F", panel.pfad("Parameter/Program.ini"), 0, -1), 12);
}

TEST_F(Profilwerte, OhneUmgebungWirdDerFehlerGemeldetUndNichtGelesen) {
    // Without a factory no environment can be created: both calls report 429, and the integer is 0
    // instead of the -1 of a missing entry.
    plattform::Plattform::instanz().setzeUmgebungsFabrik(nullptr);
    EXPECT_EQ(LoadIniInteger("Machine1", "F", Datei, -1, -1), 0);
    EXPECT_FALSE(LoadIniBoolean("Machine1", "A", Datei, -1, 0));
    EXPECT_EQ(berichte(), (std::vector<std::string>{"LoadIniInteger:429", "LoadIniBoolean:429"}));
    EXPECT_TRUE(meldungen().empty())
        << "LoadIniInteger gives 0 without a message; Melden was 0 for the Boolean";
}

}  // namespace
}  // namespace zyklora::test
