#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/VWSVarIn.h"
#include "platform/Wert.h"

namespace zyklora::plattform {

/// Limits, scaling and validation of one entry, asked by the numeric input panel and by the
/// limits panel alike: values are entered in display units (the field's raw value divided by
/// its display factor), rounded to the decimals the row shows and checked against the limits
/// and against what the machine's element can hold.
class Eingabemodell {
  public:
    struct Pruefung {
        bool gueltig = false;
        double wert = 0;      // display units, rounded as the row shows it
        std::string meldung;  // why not, for the operator
        bool gerundet = false;  // the entry had more decimals than the row keeps
    };
    using Bereich = std::pair<double, double>;

    /// The model of a setpoint field: display factor, decimals, input limits (members 21, 22)
    /// and the machine's range. A field without both limit texts takes nothing: its limits are
    /// unknown.
    static Eingabemodell fuerFeld(const VWSVarIn& feld);
    /// A model that takes nothing, for a row whose limits are unknown.
    static Eingabemodell ohneGrenzen();
    /// Limits in display units (nothing: open on that side); `rohBereich` in raw units.
    Eingabemodell(std::optional<double> untere, std::optional<double> obere, double faktor,
                  int stellen = 3, std::optional<Bereich> rohBereich = std::nullopt);

    /// The value shown for raw value `roh`.
    double anzeige(const Wert& roh) const;
    /// The raw value stored for display value `wert`.
    Wert roh(double wert) const;
    /// Checks an entry: a number (with "." or ",") that, rounded to the row's decimals, lies
    /// within the limits and the machine's range; the message is in the active language.
    Pruefung pruefen(const std::string& text) const;
    /// Checks display value `wert` exactly as it is, not rounded to the row's decimals: for a
    /// value that is written as it is (one the machine held), not typed.
    Pruefung pruefenGenau(double wert) const;
    /// "0.5 … 99.9 s": the range as the row shows its values (its decimals, in display units,
    /// the unit after the last number), for messages and the panel's heading; the values an
    /// entry may take once rounded to the row's decimals. In the active language.
    std::string bereich() const;
    /// The unit the row shows after its value ("s", "pcs"); empty for none.
    void setEinheit(std::string einheit) { einheit_ = std::move(einheit); }
    const std::string& einheit() const { return einheit_; }
    /// `wert` as the row shows it: at most its decimals, the unit after it.
    std::string mitEinheit(double wert) const;
    bool negativErlaubt() const;
    double faktor() const { return faktor_; }
    /// False for a row whose limits are unknown: it takes no value.
    bool grenzenBekannt() const { return bekannt_; }

    /// Checks a row's new limits and level, all in display units, within the absolute bounds
    /// and what the machine can hold (`maschine`, display units); the message (in the active
    /// language) when refused.
    static std::optional<std::string> grenzenPruefen(double min, double max, double absMin,
                                                     double absMax, int stufe,
                                                     std::optional<Bereich> maschine = {});

    /// A number with up to three decimals and a point, halves away from zero: "0.1", "120",
    /// "-2.5", "1.501" for 1.5005; a number too large to round (above 1.8e305) in its shortest
    /// text, "inf", "-inf" or "nan" for one that is not finite.
    static std::string zahl(double wert);
    /// The machine's range of a field in display units, nothing when the field has none.
    static std::optional<Bereich> anzeigeBereich(const VWSVarIn& feld);

    /// Message for a row whose limits are unknown, in the active language.
    static std::string keineGrenzen();

  private:
    double runden(double wert) const;

    // The limits as they apply, in display units: the input limits within the machine's range.
    std::optional<double> untere_, obere_;
    double faktor_;
    int stellen_;
    bool bekannt_ = true;
    std::string einheit_;
};

}  // namespace zyklora::plattform
