#pragma once

#include <cstdint>

namespace zyklora {

class Zyklora;

/// A touch on a setpoint opens the input panel on it (the limits panel in limits-edit mode);
/// the input panel's events arm OK and ESC and end the entry.
class Sollwerteingabe {
  public:
    static void Sollwert_MouseDown(Zyklora& seite, int16_t index);
    static void Eingabemaske_EingabeAenderung(Zyklora& seite);
    static void Eingabemaske_Eingabefertig(Zyklora& seite);
    /// Pending entries: keys 10 and 11 become OK and ESC.
    static void OkEscZeigen(Zyklora& seite);

    /// Text key of the message when input is not permitted on this panel.
    static constexpr const char* NichtErlaubt = "Standard.15000";
};

}  // namespace zyklora
