#pragma once

#include <string>

#include "platform/Wert.h"

namespace zyklora {

class Zyklora;

/// Moves the preset values between the machine and the page's setpoint fields, whole
/// variables at a time, with the long-time rows in minutes or hours on the page.
class Werteuebertragung {
  public:
    /// Five reads: time array, counter array, three DD setpoints, into the fields. A counter
    /// row that cannot hold negative values shows its 16-bit word unsigned (40000, not -25536).
    /// What was read is kept per row, so a later write can tell what changed on the machine.
    static void WerteLesen(Zyklora& seite);
    /// Writes the rows the operator entered, and only those, into the machine's variables as
    /// the machine holds them at this moment, all or nothing: on a failure the machine gets
    /// back what it held, the entries stay pending as before and the operator is told. Rows
    /// changed on the machine since they were read are overwritten only when the operator
    /// agrees. After writing, the page shows what the machine holds; rows it holds differently
    /// are marked and named in `NachOkMeldung`, for the caller to show. False when the entries
    /// are not on the machine.
    static bool WerteSchreiben(Zyklora& seite);

    /// The machine's element for the value `feldwert` of row `zeile`'s field.
    static plattform::Wert maschinenElement(const Zyklora& seite, int zeile,
                                            const plattform::Wert& feldwert);
    /// The field value of row `zeile` for the machine's element `element`.
    static plattform::Wert feldwert(const Zyklora& seite, int zeile,
                                    const plattform::Wert& element);

    static constexpr double MsProMinute = 60.0 * 1000.0;
    static constexpr double MsProStunde = 3600.0 * 1000.0;
    /// Colour of a row the machine holds differently from what was entered.
    static constexpr int32_t Rot = 0x0000C0;
};

}  // namespace zyklora
