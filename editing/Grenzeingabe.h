#pragma once

#include <cstdint>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"

namespace zyklora {

/// The limits panel's confirmation, its focus, touches on a row's labels, and the limits and
/// levels written back to the preset database.
class Grenzeingabe {
  public:
    static void IniEingabe_EingabeFertig(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                         const Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                                         const Wertestand& stand, Seitenkinder& kinder);
    static void IniEingabe_LostFocus(Seitenkinder& kinder);
    /// A touch on a caption or unit counts as a touch on the row's setpoint field.
    static void Label_MouseDown(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                Fusszeilenzustand& fuss, Eingabezustand& eingabe,
                                const Wertestand& stand, Seitenkinder& kinder,
                                const char* prozedur, int16_t index);
    /// Makes the limits and levels of `ZeilenDef` permanent: copies what the operator changed
    /// of each row's definition into its record, writes the records back, and gives every row
    /// and setpoint field what the database then holds.
    static void IniSchreiben(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                             Seitenkinder& kinder);
};

}  // namespace zyklora
