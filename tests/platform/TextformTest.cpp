#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/Eingabemodell.h"
#include "platform/Textform.h"

namespace zyklora::plattform {
namespace {

constexpr double Unendlich = std::numeric_limits<double>::infinity();
const double KeineZahl = std::nan("");

struct DreiStellenFall {
    double zahl;
    std::optional<std::string> text;
};

TEST(Textform, DreiStellenRundetHalbeVonNullWegUndSchreibtEinenPunkt) {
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
    EXPECT_EQ(riesig->size(), 305u) << *riesig;
    EXPECT_EQ(riesig->substr(0, 20), "10000000000000000525") << "the double's own digits";
    EXPECT_EQ(riesig->substr(301), ".000");
    const std::optional<std::string> groesste = dreiStellen(-1.7e305);
    ASSERT_TRUE(groesste) << "the largest numbers that can be rounded still fit";
    EXPECT_EQ(groesste->size(), 311u);
}

struct ZahlFall {
    double zahl;
    const char* text;
};

TEST(Eingabemodell, ZahlSchreibtBisZuDreiStellenOhneNullenAmEnde) {
    const ZahlFall faelle[] = {
        {1.5, "1.5"},        {120, "120"},          {-2.5, "-2.5"},      {0.1, "0.1"},
        {1.5005, "1.501"},   {2.0005, "2.001"},     {1.0004, "1"},       {-0.0004, "0"},
        {-0.0005, "-0.001"}, {1e6, "1000000"},      {1.8e305, "1.8e+305"},
        {Unendlich, "inf"},  {-Unendlich, "-inf"},  {KeineZahl, "nan"},  {-KeineZahl, "nan"},
    };
    for (const ZahlFall& f : faelle) {
        SCOPED_TRACE(f.zahl);
        EXPECT_EQ(Eingabemodell::zahl(f.zahl), f.text);
    }
    const std::string riesig = Eingabemodell::zahl(1e300);
    EXPECT_EQ(riesig.size(), 301u) << "all its digits, no point: " << riesig;
    EXPECT_EQ(riesig.substr(0, 20), "10000000000000000525");
}

}  // namespace
}  // namespace zyklora::plattform
