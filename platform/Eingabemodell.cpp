#include "platform/Eingabemodell.h"

#include <charconv>
#include <cmath>

#include "platform/Textform.h"

namespace zyklora::plattform {

namespace {

std::optional<double> alsZahl(std::string text) {
    text = ohneRand(text, " ");
    if (text.empty()) return std::nullopt;
    for (char& c : text)
        if (c == ',') c = '.';
    double d = 0;
    const char* anfang = text.data();
    if (*anfang == '+') ++anfang;
    auto [ende, fehler] =
        std::from_chars(anfang, text.data() + text.size(), d, std::chars_format::fixed);
    if (fehler != std::errc() || ende != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}  // namespace

Eingabemodell Eingabemodell::fuerFeld(const VWSVarIn& feld) {
    return Eingabemodell(alsZahl(feld.untereGrenze()), alsZahl(feld.obereGrenze()),
                         feld.anzeigeFaktor());
}

Eingabemodell::Eingabemodell(std::optional<double> untere, std::optional<double> obere,
                             double faktor)
    : untere_(untere), obere_(obere), faktor_(faktor > 0 ? faktor : 1.0) {}

double Eingabemodell::anzeige(const Wert& roh) const {
    return roh.istLeer() || !roh.istNumerisch() ? 0.0 : roh.alsDouble() / faktor_;
}

Wert Eingabemodell::roh(double wert) const {
    return Wert(faktor_ == 1.0 ? wert : std::round(wert * faktor_));
}

std::string Eingabemodell::zahl(double wert) {
    char puffer[64];
    auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, std::round(wert * 1000) / 1000,
                      std::chars_format::fixed, 3);
    (void)fehler;
    std::string s(puffer, ende);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string Eingabemodell::bereich() const {
    if (untere_ && obere_) return "from " + zahl(*untere_) + " to " + zahl(*obere_);
    if (untere_) return "from " + zahl(*untere_);
    if (obere_) return "up to " + zahl(*obere_);
    return "any number";
}

Eingabemodell::Pruefung Eingabemodell::pruefen(const std::string& text) const {
    Pruefung p;
    std::optional<double> d = alsZahl(text);
    if (!d) {
        p.meldung = "'" + text + "' is no number: enter a value " + bereich();
        return p;
    }
    p.wert = *d;
    // Three decimals are all a field shows: a value is judged as shown.
    const double gezeigt = std::round(*d * 1000) / 1000;
    if ((untere_ && gezeigt < *untere_ - 1e-9) || (obere_ && gezeigt > *obere_ + 1e-9)) {
        p.meldung = zahl(*d) + " is outside the limits: enter a value " + bereich();
        return p;
    }
    p.gueltig = true;
    return p;
}

std::optional<std::string> Eingabemodell::grenzenPruefen(double min, double max, double absMin,
                                                         double absMax, int stufe) {
    if (min > max)
        return "The lower limit " + zahl(min) + " is above the upper limit " + zahl(max) + ".";
    if (min < absMin || max > absMax)
        return "The limits must lie within the absolute bounds " + zahl(absMin) + " to " +
               zahl(absMax) + ".";
    if (stufe < 0 || stufe > 5)
        return "The password level must be 0 to 5, not " + std::to_string(stufe) + ".";
    return std::nullopt;
}

}  // namespace zyklora::plattform
