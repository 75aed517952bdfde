/*
 * Checks the path of an error from a failing statement to the report. Trap runs a statement handed
 * to it as a callable, turns whatever it throws into a numbered error and lets the procedure go
 * on. ErrMessage logs and counts a report and creates the shared error display if there is none;
 * UserControl_Terminate closes that display again. The count and the display belong to the module,
 * so several pages share them.
 */
#include <gtest/gtest.h>

#include <new>

#include "core/Fehlerbericht.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::LaufzeitFehler;
using plattform::Wert;

class Fehlerberichte : public Seitentest {
  protected:
    Fehlerberichte() { plattform = std::make_unique<TestPlattform>(panel); }
    std::vector<plattform::Protokoll::Fehlerbericht> liste() {
        return plattform->protokoll().fehlerberichte();
    }
};

TEST_F(Fehlerberichte, EineFehlerhafteAnweisungWirdGemeldetUndDieNaechsteLaeuft) {
    Trap trap("WerteLesen");
    int16_t ziel = 7;
    bool weiter = false;
    // The conversion throws before the assignment happens, which is why `ziel` keeps its 7.
    trap([&] { ziel = Wert("abc").alsInteger(); });
    trap([&] { weiter = true; });
    EXPECT_EQ(ziel, 7) << "the target of a failing assignment keeps its value";
    EXPECT_TRUE(weiter);
    ASSERT_EQ(liste().size(), 1u);
    EXPECT_EQ(liste()[0].nummer, 13.0);
    EXPECT_EQ(liste()[0].beschreibung, "Type mismatch");
    EXPECT_EQ(liste()[0].quelle, "Wert");
    EXPECT_EQ(liste()[0].prozedur, "WerteLesen");
}

TEST_F(Fehlerberichte, EinFehlschlagenderTestFuehrtInDenZweigDerGilt) {
    Trap trap("HoleDateiNamen");
    bool dann = false, sonst = false;
    // A condition that throws counts as true, as under Visual Basic's On Error Resume Next, where
    // execution goes on with the first statement inside the If block.
    if (trap.test([&]() -> bool { throw LaufzeitFehler::klassisch(53, "Test"); }))
        dann = true;
    else
        sonst = true;
    EXPECT_TRUE(dann);
    EXPECT_FALSE(sonst);
    EXPECT_FALSE(trap.test([] { return false; }));
    ASSERT_EQ(liste().size(), 1u);
    EXPECT_EQ(liste()[0].nummer, 53.0);
}

TEST_F(Fehlerberichte, JederFehlerBekommtSeineKlassischeNummer) {
    // 40000 is above the int16_t limit of 32767 and gives 6, a null read as text 94, an element of
    // a plain number 13, and exhausted memory 7. Other exceptions, even a thrown int, end up as 5.
    const std::pair<std::function<void()>, double> faelle[] = {
        {[] { (void)Wert(40000.0).alsInteger(); }, 6}, {[] { (void)Wert::null().alsString(); }, 94},
        {[] { (void)Wert(1.0).element(0); }, 13},      {[] { throw std::bad_alloc(); }, 7},
        {[] { throw std::runtime_error("odd"); }, 5},  {[] { throw 42; }, 5},
    };
    Trap trap("Test");
    for (const auto& [anweisung, nummer] : faelle) trap(anweisung);
    // Must stop the test on a wrong count, since the loop below indexes the reports by the case
    // number.
    ASSERT_EQ(liste().size(), std::size(faelle));
    for (std::size_t i = 0; i < std::size(faelle); ++i)
        EXPECT_EQ(liste()[i].nummer, faelle[i].second) << i;
    EXPECT_EQ(MGlobal::FehlerAnzahl, static_cast<int16_t>(std::size(faelle)));
}

TEST_F(Fehlerberichte, NurDieErsteMeldungErzeugtDieAnzeige) {
    ErrMessage(5, "a", "s", "p1");
    ErrMessage(6, "b", "s", "p2");
    ASSERT_EQ(liste().size(), 2u);
    EXPECT_TRUE(liste()[0].ersteMeldung);
    EXPECT_FALSE(liste()[1].ersteMeldung);
    EXPECT_EQ(plattform->fehleranzeigen(), 1);
    EXPECT_EQ(MGlobal::FehlerAnzahl, 2);
}

TEST_F(Fehlerberichte, TerminateSchliesstDieAnzeigeNurNachEinerMeldung) {
    starten();
    plattform::QtSeitenContainer zweiterContainer;
    // A second page on the same module state; it is never initialized and serves to terminate
    // after the first page has released the display.
    Zyklora zweite(zweiterContainer);
    seite->UserControl_Terminate();
    EXPECT_EQ(plattform->fehleranzeigen(), 0) << "no report, nothing to close, nothing created";
    EXPECT_EQ(MGlobal::Fehlermelder, nullptr);

    ErrMessage(5, "a", "s", "p");
    ErrMessage(5, "b", "s", "p");
    ASSERT_NE(MGlobal::Fehlermelder, nullptr);
    seite->UserControl_Terminate();
    EXPECT_EQ(MGlobal::Fehlermelder, nullptr) << "closed and released";
    EXPECT_EQ(MGlobal::FehlerAnzahl, 2) << "the count is never reset";

    zweite.UserControl_Terminate();  // the display is gone already: nothing to call
    EXPECT_EQ(plattform->fehleranzeigen(), 1);

    ErrMessage(5, "c", "s", "p");
    EXPECT_EQ(plattform->fehleranzeigen(), 2);
    // Whether a report is the first depends on there being no display, not on the count, which
    // already stood at 2 before this one.
    EXPECT_TRUE(liste().back().ersteMeldung) << "a new display after a release";
}

TEST_F(Fehlerberichte, EineAnzeigeDieNichtEntstehtHaeltDieSeiteNichtAuf) {
    // Without a factory the pointer stays null, so the second report finds no display either; both
    // still have to be counted and must not throw.
    plattform::Plattform::instanz().setzeFehlermelderFabrik(nullptr);
    ErrMessage(5, "a", "s", "p");
    ErrMessage(5, "b", "s", "p");
    EXPECT_EQ(MGlobal::FehlerAnzahl, 2);
    EXPECT_EQ(MGlobal::Fehlermelder, nullptr);
}

}  // namespace
}  // namespace zyklora::test
