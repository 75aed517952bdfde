/*
 * Turns the text an operator types into a checked value in display units and back into the raw
 * value the machine stores. The constructor narrows the input limits to the machine's range once,
 * so range text and checks work from the same pair. A typed entry is parsed, rounded to the row's
 * decimals and then judged by the exact check, which a value taken from the machine enters
 * directly. Unknown limits are a state of their own, apart from an open side, and refuse whatever
 * is entered. Apart from the unit, a model does not change after it is built.
 */
#include "platform/Eingabemodell.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Plattform.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"

namespace zyklora::plattform {

namespace {

// The whole text must be one number: "1,5" gives 1.5, while "1.234,5" ends up with two points and
// is refused.
std::optional<double> alsZahl(std::string text) {
    text = ohneRand(text, " ");
    if (text.empty()) return std::nullopt;
    for (char& c : text)
        if (c == ',') c = '.';
    double d = 0;
    const char* anfang = text.data();
    // from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (*anfang == '+') ++anfang;
    auto [ende, fehler] =
        std::from_chars(anfang, text.data() + text.size(), d, std::chars_format::fixed);
    // Fixed format stops at an exponent, so "1e3" leaves a rest and fails. from_chars also reads
    // "inf" and "nan", which the finite test turns away.
    if (fehler != std::errc() || ende != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Comparisons of values shown with three decimals: a value equal as shown is equal.
constexpr double Toleranz = 1e-9;

}  // namespace

Eingabemodell Eingabemodell::fuerFeld(const VWSVarIn& feld) {
    std::optional<double> untere = alsZahl(feld.untereGrenze());
    std::optional<double> obere = alsZahl(feld.obereGrenze());
    // One missing or unreadable limit is enough to close the row; it does not become open on that
    // side.
    if (!untere || !obere) return ohneGrenzen();
    return Eingabemodell(untere, obere, feld.anzeigeFaktor(), feld.nachkommastellen(),
                         feld.wertebereich());
}

Eingabemodell Eingabemodell::ohneGrenzen() {
    Eingabemodell m(std::nullopt, std::nullopt, 1.0);
    // Two empty limits alone would mean "any number"; this flag is what makes the checks refuse.
    m.bekannt_ = false;
    return m;
}

Eingabemodell::Eingabemodell(std::optional<double> untere, std::optional<double> obere,
                             double faktor, int stellen, std::optional<Bereich> rohBereich)
    : untere_(untere),
      obere_(obere),
      faktor_(faktor > 0 ? faktor : 1.0),
      stellen_(std::clamp(stellen, 0, 3)) {
    // The limits as they apply: the input limits within what the machine holds.
    if (rohBereich) {
        // A raw range of -32768 to 32767 at factor 10 is -3276.8 to 3276.7 here, so limits of 0 to
        // 5000 become 0 to 3276.7. Limits wholly outside the range end up crossed, which
        // pruefenGenau reports.
        const double u = rohBereich->first / faktor_, o = rohBereich->second / faktor_;
        untere_ = untere_ ? std::max(*untere_, u) : u;
        obere_ = obere_ ? std::min(*obere_, o) : o;
    }
}

double Eingabemodell::anzeige(const Wert& roh) const {
    return roh.istLeer() || !roh.istNumerisch() ? 0.0 : roh.alsDouble() / faktor_;
}

Wert Eingabemodell::roh(double wert) const {
    // Scaling can miss a whole raw unit by a hair: 0.29 times 100 comes out just below 29 and is
    // rounded to 29. With factor 1 the value passes unrounded, so its decimals survive.
    return Wert(faktor_ == 1.0 ? wert : std::round(wert * faktor_));
}

double Eingabemodell::runden(double wert) const {
    const double skala = std::pow(10.0, stellen_);
    return std::round(wert * skala) / skala;
}

bool Eingabemodell::negativErlaubt() const {
    // An open lower side counts as allowing negatives; a machine range starting at 0 has already
    // closed it in the constructor.
    return bekannt_ && (!untere_ || *untere_ < 0);
}

std::string Eingabemodell::zahl(double wert) {
    std::optional<std::string> s = dreiStellen(wert);
    // Beyond what three decimals can show (not finite, or too large to round): the number's
    // own text.
    if (!s) return std::isnan(wert) ? "nan" : zahlText(wert);
    // The search for the point protects whole numbers: "120.000" loses its zeros and then the
    // point, and the loop ends before the 0 of "120".
    while (s->find('.') != std::string::npos && (s->back() == '0' || s->back() == '.'))
        s->pop_back();
    return *s;
}

std::string Eingabemodell::keineGrenzen() {
    return sprachtext("Panel.NoLimits", "No limits known for this row: it takes no value.");
}

std::string Eingabemodell::mitEinheit(double wert) const {
    return einheit_.empty() ? zahl(wert) : zahl(wert) + " " + einheit_;
}

std::string Eingabemodell::bereich() const {
    if (!bekannt_) return sprachtext("Panel.RangeNone", "nothing: no limits are known");
    // The values an entry can take once rounded to the row's decimals: a lower limit of 0.05
    // on a row of one decimal takes 0.1 at the least.
    const double skala = std::pow(10.0, stellen_);
    std::optional<double> u, o;
    // Rounds inward, so the text names no limit that the check would refuse. The tolerance grows
    // with the scale because it is applied to the scaled value: an upper limit of 0.29 at two
    // decimals scales to just under 29, and a bare floor would show 0.28.
    if (untere_) u = std::ceil(*untere_ * skala - Toleranz * skala) / skala;
    if (obere_) o = std::floor(*obere_ * skala + Toleranz * skala) / skala;
    if (u && o)
        return einsetzen(sprachtext("Panel.RangeFromTo", "%1 … %2"), {zahl(*u), mitEinheit(*o)});
    if (u) return einsetzen(sprachtext("Panel.RangeFrom", "from %1"), {mitEinheit(*u)});
    if (o) return einsetzen(sprachtext("Panel.RangeUpTo", "up to %1"), {mitEinheit(*o)});
    return sprachtext("Panel.RangeAny", "any number");
}

Eingabemodell::Pruefung Eingabemodell::pruefen(const std::string& text) const {
    Pruefung p;
    if (!bekannt_) {
        p.meldung = keineGrenzen();
        return p;
    }
    std::optional<double> d = alsZahl(text);
    if (!d) {
        p.meldung = einsetzen(sprachtext("Panel.NoNumber", "'%1' is no number. Allowed: %2"),
                              {text, bereich()});
        return p;
    }
    // The value is judged and written as the row shows it: 240.0004 min is 240 min.
    const double gerundet = runden(*d);
    // Rounding comes before the limits: with one decimal and an upper limit of 10, 10.04 is taken
    // as 10 and 10.06 is refused as 10.1. The result is replaced as a whole here, so the rounding
    // flag has to be set afterwards.
    p = pruefenGenau(gerundet);
    p.gerundet = std::abs(gerundet - *d) > Toleranz;
    return p;
}

Eingabemodell::Pruefung Eingabemodell::pruefenGenau(double wert) const {
    Pruefung p;
    // Set before the checks, so a refused result carries the value too; only `gueltig` tells
    // whether it may be used.
    p.wert = wert;
    if (!bekannt_) {
        p.meldung = keineGrenzen();
        return p;
    }
    // NaN compares false with both limits and would otherwise pass as valid, as would infinity on
    // an open side.
    if (!std::isfinite(wert)) {
        p.meldung = einsetzen(sprachtext("Panel.NoNumber", "'%1' is no number. Allowed: %2"),
                              {zahl(wert), bereich()});
        return p;
    }
    const std::optional<double>& u = untere_;
    const std::optional<double>& o = obere_;
    // Tested before the limits themselves, since with crossed limits the message below would name
    // a range that runs backwards.
    if (u && o && *u > *o + Toleranz) {
        p.meldung = sprachtext("Panel.LimitsOutsideMachine",
                               "The limits of this row lie outside what the machine can hold: "
                               "it takes no value.");
        return p;
    }
    if ((u && p.wert < *u - Toleranz) || (o && p.wert > *o + Toleranz)) {
        p.meldung =
            einsetzen(sprachtext("Panel.OutsideLimits", "%1 is outside the limits. Allowed: %2"),
                      {mitEinheit(p.wert), bereich()});
        return p;
    }
    p.gueltig = true;
    return p;
}

std::optional<Eingabemodell::Bereich> Eingabemodell::anzeigeBereich(const VWSVarIn& feld) {
    std::optional<Bereich> b = feld.wertebereich();
    if (!b) return std::nullopt;
    // The same fallback to 1 as in the constructor, so both scale the machine's range alike.
    const double f = feld.anzeigeFaktor() > 0 ? feld.anzeigeFaktor() : 1.0;
    return Bereich{b->first / f, b->second / f};
}

std::optional<std::string> Eingabemodell::grenzenPruefen(double min, double max, double absMin,
                                                         double absMax, int stufe,
                                                         std::optional<Bereich> maschine) {
    // The first rule broken decides the message. Equal limits pass and leave the row a single
    // value.
    if (min > max)
        return einsetzen(
            sprachtext("Panel.LowerAboveUpper", "The lower limit %1 is above the upper limit %2."),
            {zahl(min), zahl(max)});
    if (min < absMin || max > absMax)
        return einsetzen(sprachtext("Panel.OutsideBounds",
                                    "The limits must lie within the absolute bounds %1 to %2."),
                         {zahl(absMin), zahl(absMax)});
    // The machine's range in display units comes from a division, hence the tolerance; the
    // absolute bounds above are compared exactly.
    if (maschine && (min < maschine->first - Toleranz || max > maschine->second + Toleranz))
        return einsetzen(sprachtext("Panel.OutsideMachine",
                                    "The limits must lie within what the machine holds: %1 to %2."),
                         {zahl(maschine->first), zahl(maschine->second)});
    if (stufe < 0 || stufe > Presetregeln::StufeMax)
        return einsetzen(
            sprachtext("Panel.LevelRange", "The password level must be 0 to %1, not %2."),
            {std::to_string(Presetregeln::StufeMax), std::to_string(stufe)});
    return std::nullopt;
}

}  // namespace zyklora::plattform
