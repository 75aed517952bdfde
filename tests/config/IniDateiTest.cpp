/*
 * Checks the INI reader against real files in the panel folder and against string streams: which
 * lines count as sections and entries, what a failed open or lookup reports, and how many lines
 * the store takes. The store is static state of MService, so a test runs open, lookup and CloseIni
 * in that order, and the fixture clears the open flag before and after each test. Lines are
 * numbered from 1 in IniZeilen and counted in IniAnzahl.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <sstream>

#include "config/IniDatei.h"
#include "tests/fixtures/Fehlernummer.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

// The count is too high by the entries `.` and `..` and by the descriptor opendir itself holds, so
// only the difference of two calls means something: equal counts before and after say that no
// descriptor was left open. Gives 0 if the directory cannot be opened.
int offeneDateien() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class IniDatei : public Seitentest {
  protected:
    IniDatei() {
        plattform = std::make_unique<TestPlattform>(panel);
        MService::IniOffen = false;
        MService::IniAnzahl = 0;
    }
    // A failed ASSERT leaves a test before its CloseIni; clearing the flag here keeps the store
    // from still being taken when the next test opens a file.
    ~IniDatei() override { MService::IniOffen = false; }

    // Opens `text` as the page's INI file, from a real file in the panel folder.
    bool oeffnen(const std::string& text) {
        panel.schreiben("Zyklora/Zyklora.ini", text);
        return OpenIni("Zyklora\\Zyklora.ini", true, true);
    }
    std::vector<std::string> meldungen() { return plattform->protokoll().meldungen(); }
};

// In `wert` an empty string stands both for an entry without a value and for one that is not
// found; the lookup gives the same for the two.
struct Fall {
    const char* sektion;
    const char* eintrag;
    const char* wert;
};

TEST_F(IniDatei, NurDieEngeGrammatikTrifft) {
    // The text mixes CR LF, LF alone and CR alone, and its last line has no line end; together
    // they make 16 lines. ` [Footer]` and ` F3=indented` fail for the leading blank, `F3 = blanks`
    // for the blank before the equals sign, so F3 is found in the seventh line.
    ASSERT_TRUE(
        oeffnen(" [Footer]\r\n"
                "[footer]\r\n"
                "F3 = blanks\r\n"
                " F3=indented\r\n"
                "F10=TRUE\r\n"
                "F1=key1.gif ; trailing text\r\n"
                "F3=key3.gif\r\n"
                "F4=\r\n"
                "F5=first\r\n"
                "F5=second\r\n"
                "[comment without bracket\r\n"
                "F6=below\r\n"
                "[A]\n"
                "X=1\r"
                "[B]\r\n"
                "Y=2"));
    // F1 has to pass over `F10=TRUE`, which stands first and starts alike. Of the two F5 lines the
    // first counts. F6 is not found: a line that starts with `[` ends the section even without its
    // closing bracket.
    const Fall faelle[] = {
        {"Footer", "f3", "key3.gif"},
        {"FOOTER", "F1", "key1.gif ; trailing text"},
        {"Footer", "F10", "TRUE"},
        {"Footer", "F4", ""},
        {"Footer", "F5", "first"},
        {"Footer", "F6", ""},
        {"A", "X", "1"},
        {"A", "Y", ""},
        {"B", "Y", "2"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(InputIniString(f.sektion, f.eintrag, false), f.wert) << f.eintrag;
    CloseIni();
    EXPECT_EQ(MService::IniAnzahl, 16);
}

TEST_F(IniDatei, BooleanIstNurGenauTrue) {
    ASSERT_TRUE(oeffnen("[Machine1]\nF1=TRUE \nF2=true\nF3=1\nF4=TrUe\n"));
    EXPECT_FALSE(InputIniBoolean("Machine1", "F1", false))
        << "a trailing blank belongs to the value";
    EXPECT_TRUE(InputIniBoolean("Machine1", "F2", false));
    EXPECT_FALSE(InputIniBoolean("Machine1", "F3", false));
    EXPECT_TRUE(InputIniBoolean("machine1", "F4", false));
    EXPECT_FALSE(InputIniBoolean("Machine1", "F9", false));
    EXPECT_TRUE(meldungen().empty());
    // The last argument decides whether a failed lookup is reported: F9 above was missing as well
    // but was asked for with false, so the list was still empty.
    EXPECT_FALSE(InputIniBoolean("Machine2", "F1", true));
    ASSERT_EQ(meldungen().size(), 1u);
    EXPECT_EQ(meldungen()[0], "Section [Machine2] or Entry 'F1' in file '" +
                                  panel.pfad("Zyklora/Zyklora.ini") + "' not found");
    CloseIni();
}

TEST_F(IniDatei, EineFehlendeDateiMeldetErstDieSuche) {
    EXPECT_FALSE(OpenIni("Zyklora\\Missing.ini", true, false));
    EXPECT_TRUE(meldungen().empty());
    EXPECT_TRUE(MService::IniOffen) << "the store is taken all the same";
    EXPECT_EQ(InputIniString("Footer", "F3", true), "");
    ASSERT_EQ(meldungen().size(), 1u);
    EXPECT_EQ(meldungen()[0], "Section [Footer] or Entry 'F3' in file '" +
                                  panel.pfad("Zyklora/Missing.ini") + "' not found");
    CloseIni();
    EXPECT_FALSE(OpenIni("Zyklora\\Missing.ini", true, true));
    EXPECT_EQ(meldungen().back(), "File '" + panel.pfad("Zyklora/Missing.ini") + "' not found");
    CloseIni();
}

TEST_F(IniDatei, ZweimalOeffnenOhneSchliessenFindetNichts) {
    ASSERT_TRUE(oeffnen("[Footer]\nF3=key3.gif\n"));
    // An open while the store is taken fails, and the text read first can no longer be found
    // either; after CloseIni the same open works.
    EXPECT_FALSE(OpenIni("Zyklora\\Zyklora.ini", true, false));
    EXPECT_EQ(InputIniString("Footer", "F3", false), "");
    CloseIni();
    EXPECT_TRUE(OpenIni("Zyklora\\Zyklora.ini", true, false));
    EXPECT_EQ(InputIniString("Footer", "F3", false), "key3.gif");
    CloseIni();
    EXPECT_EQ(InputIniString("Footer", "F3", false), "key3.gif") << "the lines stay after CloseIni";
}

TEST_F(IniDatei, EinByteOrderMarkVorDerErstenSektionWirdUebergangen) {
    // As Windows editors save a UTF-8 file: the mark before the first section header.
    ASSERT_TRUE(oeffnen("\xEF\xBB\xBF[Machine1]\r\nF1=TRUE\r\n[Machine2]\r\nF1=TRUE\r\n"));
    EXPECT_EQ(MService::IniZeilen[1], "[Machine1]");
    EXPECT_TRUE(InputIniBoolean("Machine1", "F1", true));
    EXPECT_TRUE(InputIniBoolean("Machine2", "F1", true));
    EXPECT_TRUE(meldungen().empty());
    CloseIni();
    // Only a whole mark at the very start is one: elsewhere its bytes are text.
    std::istringstream teil("\xEF\xBB[S]\nE=\xEF\xBB\xBFv\n");
    EXPECT_TRUE(OpenIni(teil, "stream"));
    // Two of the three bytes are kept as text, so the line does not start with `[` and is no
    // header; E then belongs to no section.
    EXPECT_EQ(MService::IniZeilen[1], "\xEF\xBB[S]");
    EXPECT_EQ(FindeIniEintrag("S", "E", false), "");
    CloseIni();
    std::istringstream spaeter("[S]\nE=\xEF\xBB\xBFv\n");
    EXPECT_TRUE(OpenIni(spaeter, "stream"));
    EXPECT_EQ(FindeIniEintrag("S", "E", false), "\xEF\xBB\xBFv");
    CloseIni();
}

TEST_F(IniDatei, EineLeereDateiIstGelesen) {
    EXPECT_TRUE(oeffnen(""));
    EXPECT_EQ(MService::IniAnzahl, 0);
    CloseIni();
    std::istringstream text("[S]\r\nE=v\r\n\r\n");
    EXPECT_TRUE(OpenIni(text, "stream"));
    EXPECT_EQ(MService::IniAnzahl, 3) << "the blank line counts, the last line end does not";
    EXPECT_EQ(FindeIniEintrag("S", "E", false), "v");
    CloseIni();
}

TEST_F(IniDatei, MehrAls5000ZeilenSindEinFehlerDesAufrufers) {
    // One header and 5000 lines make 5001, one more than the store takes; the second text below
    // has 1 + 4999 = 5000 and is read whole.
    std::string lang = "[Footer]\n";
    for (int i = 0; i < 5000; ++i) lang += "line\n";
    panel.schreiben("Zyklora/Zyklora.ini", lang);
    const int vorher = offeneDateien();
    EXPECT_EQ(fehlerNummer([] { OpenIni("Zyklora\\Zyklora.ini", true, false); }), 9);
    EXPECT_EQ(offeneDateien(), vorher) << "no file stays open";
    EXPECT_EQ(MService::IniAnzahl, 0) << "nothing half read";
    EXPECT_EQ(InputIniString("Footer", "line", false), "");
    CloseIni();
    EXPECT_TRUE(oeffnen("[Footer]\nF3=x\n")) << "the store is usable again";
    EXPECT_EQ(InputIniString("Footer", "F3", false), "x");
    CloseIni();

    std::string genau = "[Footer]\n";
    for (int i = 1; i < 5000; ++i) genau += "l\n";
    EXPECT_TRUE(oeffnen(genau));
    EXPECT_EQ(MService::IniAnzahl, 5000);
    CloseIni();
}

}  // namespace
}  // namespace zyklora::test
