#pragma once

#include <cstdint>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"

namespace zyklora {

/// A touch on a setpoint opens the input panel on it (the limits panel in limits-edit mode);
/// the input panel's events arm OK and ESC and end the entry.
class Sollwerteingabe {
  public:
    static void Sollwert_MouseDown(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                   Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                                   const Wertestand& stand, Seitenkinder& kinder, int16_t index);
    static void Eingabemaske_EingabeAenderung(Eingabezustand& eingabe, Seitenkinder& kinder);
    static void Eingabemaske_Eingabefertig(const Sitzung& sitzung,
                                           const Zeilendefinitionen& zeilen,
                                           const Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                                           const Wertestand& stand, Seitenkinder& kinder);
    /// The input panel's "Machine value" key: the row it edits shows the machine's value as
    /// last read again, no longer pending and no longer green, and the panel closes. With no
    /// row pending any more the page is as after ESC (keys 10 and 11 in their normal form).
    static void Eingabemaske_Maschinenwert(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                           const Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                                           Wertestand& stand, Seitenkinder& kinder);
    /// Pending entries: keys 10 and 11 become OK and ESC.
    static void OkEscZeigen(Eingabezustand& eingabe, Seitenkinder& kinder);
};

}  // namespace zyklora
