/*
 * Checks how numbers, letter case and panel paths are turned into text. The number tests run
 * tables of values through two forms: a strict one with exactly three decimals, which may refuse a
 * value, and a display form, which still gives text for the values the first one refuses. The
 * remaining tests share a fixture that puts the whole process into a Turkish locale before each
 * test and restores the former one afterwards. Under it, case folding and the reading of a panel
 * folder must behave as they do for plain ASCII.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "platform/Eingabemodell.h"
#include "platform/Textform.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/UmgebungsDienst.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

constexpr double Unendlich = std::numeric_limits<double>::infinity();
const double KeineZahl = std::nan("");

struct DreiStellenFall {
    double zahl;
    // Empty where the number has no three-decimal form and dreiStellen must return no text at all.
    std::optional<std::string> text;
};

TEST(Textform, DreiStellenRundetHalbeVonNullWegUndSchreibtEinenPunkt) {
    // The halves tell the rounding rules apart: 2.0005 is 2000.5 thousandths and must become
    // 2.001, where rounding half to even would give 2.000. A negative value that rounds to zero
    // loses its sign, so -0.0004 gives 0.000, while -0.0005 still reaches -0.001.
    const DreiStellenFall faelle[] = {
        {1.5, "1.500"},
        {0, "0.000"},
        {-12.3456, "-12.346"},
        {1234.5, "1234.500"},
        {99999, "99999.000"},
        {0.0004, "0.000"},
        {0.0005, "0.001"},
        {-0.0005, "-0.001"},
        {0.0015, "0.002"},
        {2.0005, "2.001"},
        {-2.0005, "-2.001"},
        {1.5005, "1.501"},  // 90030 ms in minutes
        {-0.0004, "0.000"},
        {-0.0, "0.000"},
        {123456789012.3456, "123456789012.346"},
        {Unendlich, std::nullopt},
        {-Unendlich, std::nullopt},
        {KeineZahl, std::nullopt},
        {1.8e305, std::nullopt},  // its thousandfold is no number any more
        {std::numeric_limits<double>::max(), std::nullopt},
    };
    for (const DreiStellenFall& f : faelle) {
        SCOPED_TRACE(f.zahl);
        EXPECT_EQ(dreiStellen(f.zahl), f.text);
    }
}

TEST(Textform, DreiStellenSchreibtGrosseZahlenGanz) {
    const std::optional<std::string> riesig = dreiStellen(1e300);
    ASSERT_TRUE(riesig);
    // 1e300 has 301 digits before the point; the point and three decimals make 305 characters.
    EXPECT_EQ(riesig->size(), 305u) << *riesig;
    EXPECT_EQ(riesig->substr(0, 20), "10000000000000000525") << "the double's own digits";
    EXPECT_EQ(riesig->substr(301), ".000");
    // A thousand times this is -1.7e308, just inside the range of a double, whereas 1.8e308 would
    // overflow.
    const std::optional<std::string> groesste = dreiStellen(-1.7e305);
    ASSERT_TRUE(groesste) << "the largest numbers that can be rounded still fit";
    // One minus sign, 306 digits, the point and three decimals.
    EXPECT_EQ(groesste->size(), 311u);
}

struct ZahlFall {
    double zahl;
    const char* text;
};

TEST(Eingabemodell, ZahlSchreibtBisZuDreiStellenOhneNullenAmEnde) {
    // Rounding matches dreiStellen, but zeros after the point are dropped, and the point with
    // them: 1.0004 gives 1, while 120 keeps its own zero. Values that dreiStellen refuses still
    // get a text here, such as 1.8e+305 or inf, and a NaN shows no sign.
    const ZahlFall faelle[] = {
        {1.5, "1.5"},         {120, "120"},       {-2.5, "-2.5"},        {0.1, "0.1"},
        {1.5005, "1.501"},    {2.0005, "2.001"},  {1.0004, "1"},         {-0.0004, "0"},
        {-0.0005, "-0.001"},  {1e6, "1000000"},   {1.8e305, "1.8e+305"}, {Unendlich, "inf"},
        {-Unendlich, "-inf"}, {KeineZahl, "nan"}, {-KeineZahl, "nan"},
    };
    for (const ZahlFall& f : faelle) {
        SCOPED_TRACE(f.zahl);
        EXPECT_EQ(Eingabemodell::zahl(f.zahl), f.text);
    }
    const std::string riesig = Eingabemodell::zahl(1e300);
    EXPECT_EQ(riesig.size(), 301u) << "all its digits, no point: " << riesig;
    EXPECT_EQ(riesig.substr(0, 20), "10000000000000000525");
}

// The process in the locale of a Turkish panel, as Qt sets it from the environment at start:
// there the C library knows no capital of "i" among the bytes and no small "I". The locale is
// built from the system's sources into the test's own folder, so none needs to be installed.
class TuerkischesGebietsschema : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(ordner.pfad("locale"));
        const std::string ziel = ordner.pfad("locale/tr_TR.UTF-8");
        // The quotes keep a folder name with spaces in one piece for the shell.
        const std::string befehl = "localedef -i tr_TR -f UTF-8 '" + ziel + "' 2>/dev/null";
        ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
        // With a null argument setlocale only reports the current locale. The name is copied into
        // a string because a later setlocale call may overwrite the buffer it returns.
        vorher = std::setlocale(LC_ALL, nullptr);
        ::setenv("LOCPATH", ordner.pfad("locale").c_str(), 1);
        // LOCPATH has to be set before this call, since the C library looks there for the locale
        // just built.
        ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr);
    }
    // The locale and the environment belong to the whole process, so tests that run later would
    // inherit them.
    void TearDown() override {
        std::setlocale(LC_ALL, vorher.c_str());
        ::unsetenv("LOCPATH");
    }
    test::Testpanel ordner;
    std::string vorher;
};

struct FallFall {
    const char* text;
    const char* gross;
    const char* klein;
};

TEST_F(TuerkischesGebietsschema, NurAsciiBuchstabenWechselnIhreGroesse) {
    const FallFall faelle[] = {
        {"Title", "TITLE", "title"},
        {"InputPermitted", "INPUTPERMITTED", "inputpermitted"},
        {"Standard\\F_Exit_1280.gif", "STANDARD\\F_EXIT_1280.GIF", "standard\\f_exit_1280.gif"},
        {"\xC3\x84rger \xC4\xB0stanbul", "\xC3\x84RGER \xC4\xB0STANBUL",
         "\xC3\x84rger \xC4\xB0stanbul"},
        {"", "", ""},
    };
    for (const FallFall& f : faelle) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(gross(f.text), f.gross);
        EXPECT_EQ(klein(f.text), f.klein);
        // Upper and lower form must compare equal, including the bytes above ASCII that neither
        // conversion touched.
        EXPECT_TRUE(gleichOhneGrossKlein(f.gross, f.klein));
    }
    // A common beginning is not enough; the lengths must agree too.
    EXPECT_FALSE(gleichOhneGrossKlein("Machine1", "Machine"));
    EXPECT_FALSE(gleichOhneGrossKlein("\xC3\x84", "\xC3\xA4")) << "no letter beyond ASCII";
}

TEST_F(TuerkischesGebietsschema, EinVonWindowsKopierterPanelOrdnerWirdGelesen) {
    test::Testpanel panel;
    // The folder and file are in capitals and the lines end in CR LF, while the program asks for
    // mixed case with a backslash. Names such as MACHINES and DESIGNATION2 contain the letter I,
    // which Turkish case rules treat differently.
    panel.schreiben("PARAMETER/PANEL.INI",
                    "[PANEL]\r\nMACHINES=2\r\nINPUTPERMITTED=FALSE\r\n"
                    "[MACHINES]\r\nDESIGNATION2=AB\r\n");
    EXPECT_EQ(UmgebungsDienst::aufloesen(panel.ordner(), "Parameter\\Panel.ini"),
              panel.pfad("PARAMETER/PANEL.INI"));
    const PanelEinstellungen e = PanelEinstellungen::ausOrdner(panel.ordner());
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(e.hinweise.empty()) << e.hinweise.front();
    EXPECT_EQ(e.maschinenAnzahl, 2);
    EXPECT_FALSE(e.bedienungErlaubt);
    EXPECT_EQ(e.bezeichnung(2), "AB");
}

}  // namespace
}  // namespace zyklora::plattform
