/*
 * Checks the conversions of the variant value type and its arrays, with failures compared by error
 * number: 6 for overflow, 9 for a bad index, 13 for a type mismatch and 94 for Null. Scalars are
 * converted to integer, boolean and text. The array tests then show that an element takes the
 * array's type on assignment, that a failed assignment leaves the old element in place, and that
 * copies are independent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/LaufzeitFehler.h"
#include "platform/Wert.h"
#include "tests/fixtures/Fehlernummer.h"

namespace zyklora::plattform {
namespace {

using test::fehlerNummer;

struct IntegerFall {
    Wert ein;
    // Empty when the conversion must fail; then fehler holds the expected number, otherwise fehler
    // is not looked at.
    std::optional<int16_t> aus;
    int32_t fehler;
};

TEST(WertUmwandlung, IntegerRundetHalbZurGeradenUndMeldetUeberlauf) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, so 32767.4 still fits as 32767, while 32767.5 becomes 32768 and overflows. True
    // counts as -1, and an unset value as 0, unlike Null, which is an error.
    const IntegerFall faelle[] = {
        {Wert(2.5), 2, 0},         {Wert(3.5), 4, 0},      {Wert(-2.5), -2, 0},
        {Wert(32767.4), 32767, 0}, {Wert(32767.5), {}, 6}, {Wert(-32768.0), -32768, 0},
        {Wert(-32768.6), {}, 6},   {Wert("12"), 12, 0},    {Wert(" 12 "), 12, 0},
        {Wert("12abc"), {}, 13},   {Wert(""), {}, 13},     {Wert::null(), {}, 94},
        {Wert(true), -1, 0},       {Wert(), 0, 0},         {Wert(int32_t{40000}), {}, 6},
        {Wert("1.5e1"), 15, 0},
    };
    for (const IntegerFall& f : faelle) {
        // Null is spelled out because alsString would raise error 94 while the trace text is being
        // built.
        SCOPED_TRACE(Wert::typName(f.ein.typ()) + " " +
                     (f.ein.typ() == WertTyp::Null ? "Null" : f.ein.alsString()));
        if (f.aus) {
            EXPECT_EQ(f.ein.alsInteger(), *f.aus);
        } else {
            EXPECT_EQ(fehlerNummer([&] { (void)f.ein.alsInteger(); }), f.fehler);
        }
    }
}

TEST(WertUmwandlung, BooleanAusZahlenUndWoertern) {
    EXPECT_TRUE(Wert("True").alsBoolean());
    EXPECT_TRUE(Wert("tRUE").alsBoolean());
    EXPECT_FALSE(Wert("False").alsBoolean());
    EXPECT_FALSE(Wert("0").alsBoolean());
    // Text that is no truth word is read as a number, and anything but 0 is true; "yes" is neither
    // and gives error 13.
    EXPECT_TRUE(Wert("2").alsBoolean());
    EXPECT_TRUE(Wert(int16_t{-1}).alsBoolean());
    EXPECT_FALSE(Wert(0.0).alsBoolean());
    EXPECT_FALSE(Wert().alsBoolean());
    EXPECT_EQ(fehlerNummer([] { (void)Wert("yes").alsBoolean(); }), 13);
    EXPECT_EQ(fehlerNummer([] { (void)Wert::null().alsBoolean(); }), 94);
}

TEST(WertUmwandlung, TextWieDasSystemZahlenSchreibt) {
    // Negative zero loses its sign, and an unset value gives empty text where Null is an error.
    const std::pair<Wert, const char*> faelle[] = {
        {Wert(1.5), "1.5"},
        {Wert(int32_t{90000}), "90000"},
        {Wert(0.1), "0.1"},
        {Wert(15.75f), "15.75"},
        {Wert(true), "True"},
        {Wert(false), "False"},
        {Wert(int16_t{-25536}), "-25536"},
        {Wert(-0.0), "0"},
        {Wert(), ""},
    };
    for (const auto& [wert, text] : faelle) EXPECT_EQ(wert.alsString(), text);
    EXPECT_EQ(fehlerNummer([] { (void)Wert::null().alsString(); }), 94);
}

TEST(WertFeld, ElementeWerdenZumElementtypUndFehlerLassenSieStehen) {
    Wert zeiten = Wert::feld(WertTyp::Long, 16);
    EXPECT_EQ(zeiten.elementTyp(), WertTyp::Long);
    EXPECT_EQ(zeiten.anzahl(), 16u);
    zeiten.setzeElement(0, Wert(2.5));
    EXPECT_EQ(zeiten.element(0), Wert(int32_t{2}));
    zeiten.setzeElement(1, Wert(90000.0));
    // 1e10 is beyond the 32-bit range, and the 90000 stored before must survive the failed write.
    EXPECT_EQ(fehlerNummer([&] { zeiten.setzeElement(1, Wert(1e10)); }), 6);
    EXPECT_EQ(zeiten.element(1), Wert(int32_t{90000}));
    // Sixteen elements have the indexes 0 to 15.
    EXPECT_EQ(fehlerNummer([&] { zeiten.setzeElement(16, Wert(1)); }), 9);
    EXPECT_EQ(fehlerNummer([&] { (void)zeiten.element(16); }), 9);
    // A single value has no elements, so this is a type mismatch and not a bad index.
    EXPECT_EQ(fehlerNummer([] { (void)Wert(1.0).element(0); }), 13);
}

TEST(WertFeld, KopienTeilenKeineAenderungen) {
    Wert a = Wert::feld(WertTyp::Integer, 8);
    Wert b = a;
    // Changing the copy must not show through in the value it was copied from.
    b.setzeElement(3, Wert(int16_t{7}));
    EXPECT_EQ(a.element(3), Wert(int16_t{0}));
    EXPECT_EQ(b.element(3), Wert(int16_t{7}));
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace zyklora::plattform
