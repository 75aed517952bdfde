#pragma once

namespace zyklora {

class Zyklora;

/// Moves the preset values between the machine and the page's setpoint fields, whole
/// variables at a time, with the long-time rows in minutes or hours on the page.
class Werteuebertragung {
  public:
    /// Five reads: time array, counter array, three DD setpoints, into the fields. A counter
    /// row that cannot hold negative values shows its 16-bit word unsigned (40000, not -25536).
    static void WerteLesen(Zyklora& seite);
    /// Two reads and five writes: the fields into the machine's arrays and DD setpoints. False
    /// when any value did not reach the machine; the entries then stay pending.
    static bool WerteSchreiben(Zyklora& seite);

    static constexpr double MsProMinute = 60.0 * 1000.0;
    static constexpr double MsProStunde = 3600.0 * 1000.0;
};

}  // namespace zyklora
