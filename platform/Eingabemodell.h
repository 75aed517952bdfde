#pragma once

#include <optional>
#include <string>

#include "platform/VWSVarIn.h"
#include "platform/Wert.h"

namespace zyklora::plattform {

/// Limits, scaling and validation of one entry, asked by the numeric input panel and by the
/// limits panel alike: values are entered in display units (the field's raw value divided by
/// its display factor) and checked against the limits in display units.
class Eingabemodell {
  public:
    struct Pruefung {
        bool gueltig = false;
        double wert = 0;      // display units
        std::string meldung;  // why not, for the operator
    };

    /// The model of a setpoint field: its display factor and its input limits (members 21, 22);
    /// a field without limit texts takes any number.
    static Eingabemodell fuerFeld(const VWSVarIn& feld);
    Eingabemodell(std::optional<double> untere, std::optional<double> obere, double faktor);

    /// The value shown for raw value `roh`.
    double anzeige(const Wert& roh) const;
    /// The raw value stored for display value `wert`.
    Wert roh(double wert) const;
    /// Checks an entry: a number (with "." or ",") within the limits.
    Pruefung pruefen(const std::string& text) const;
    /// "from 0.1 to 120": the range in words, for messages and the panel's heading.
    std::string bereich() const;
    bool negativErlaubt() const { return !untere_ || *untere_ < 0; }
    double faktor() const { return faktor_; }

    /// Checks a row's new limits and level, all in display units; the message when refused.
    static std::optional<std::string> grenzenPruefen(double min, double max, double absMin,
                                                     double absMax, int stufe);

    /// A number with up to three decimals and a point: "0.1", "120", "-2.5".
    static std::string zahl(double wert);

  private:
    std::optional<double> untere_, obere_;
    double faktor_;
};

}  // namespace zyklora::plattform
