#pragma once

#include <optional>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Wert.h"

namespace zyklora {

/// Moves the preset values between the machine and the page's setpoint fields, whole
/// variables at a time, with the long-time rows in minutes or hours on the page.
class Werteuebertragung {
  public:
    /// Reads every setpoint variable into the fields. A counter row that cannot hold negative
    /// values shows its 16-bit word unsigned (40000, not -25536). What was read is kept per row,
    /// so a later write can tell what changed on the machine; the entries are gone. The rows of
    /// a variable that cannot be read show "?", locked, and the header says so.
    static void WerteLesen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                           const Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                           Wertestand& stand, Seitenkinder& kinder);
    /// Reads the machine's values again after a change reached the page: rows not entered show
    /// what the machine holds now (or "?" when it cannot be read), entered rows keep the entry
    /// and what was read before it. Only rows whose value or mark changed are redrawn.
    static void WerteAuffrischen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                 Eingabezustand& eingabe, Wertestand& stand, Seitenkinder& kinder);
    /// Writes the rows the operator entered, and only those, into the machine's variables as
    /// the machine holds them at this moment, all or nothing: on a failure the machine gets
    /// back what it held, the entries stay pending as before and the operator is told. Rows
    /// changed on the machine since they were read are overwritten only when the operator
    /// agrees. After writing, the page shows what the machine holds; rows it holds differently
    /// are marked and named in `NachOkMeldung`, for the caller to show. When the machine refuses
    /// because values changed since they were read, the rows that changed are named and the
    /// operator may choose to see the machine's values (the entries are then discarded). False
    /// when the entries are not on the machine.
    static bool WerteSchreiben(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                               const Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                               Wertestand& stand, Seitenkinder& kinder);
    /// Tells the operator that the values are not on the machine, and why as far as the line
    /// said (`ursache`: not reachable, refused with a reason, or another error), and keeps them
    /// pending.
    static void WerteNichtGeschrieben(Eingabezustand& eingabe, Seitenkinder& kinder,
                                      const std::optional<plattform::LaufzeitFehler>& ursache = {});

    /// The machine's element for the value `feldwert` of row `zeile`'s field.
    static plattform::Wert maschinenElement(const Sitzung& sitzung, int zeile,
                                            const plattform::Wert& feldwert);
    /// The field value of row `zeile` for the machine's element `element`.
    static plattform::Wert feldwert(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                    int zeile, const plattform::Wert& element);

    static constexpr double MsProMinute = 60.0 * 1000.0;
    static constexpr double MsProStunde = 3600.0 * 1000.0;
};

}  // namespace zyklora
