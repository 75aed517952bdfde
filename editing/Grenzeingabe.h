#pragma once

#include <cstdint>

namespace zyklora {

class Zyklora;

/// The limits panel's confirmation, its focus, and touches on a row's labels.
class Grenzeingabe {
  public:
    static void IniEingabe_EingabeFertig(Zyklora& seite);
    static void IniEingabe_LostFocus(Zyklora& seite);
    /// A touch on a caption or unit counts as a touch on the row's setpoint field.
    static void Label_MouseDown(Zyklora& seite, const char* prozedur, int16_t index);
};

}  // namespace zyklora
