#pragma once

#include <cstdint>
#include <optional>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"
#include "platform/Seite.h"
#include "platform/Wert.h"

namespace zyklora {

/// The footer keys with a meaning on this page (4 limits mode, 10 OK, 11 ESC), those the host
/// must act on (2 the change log, 3 log-in, 9 next machine, 10 recipes while nothing is
/// pending, 11 exit), and the live DD actual values.
class Fusszeilenbefehle {
  public:
    /// Carries out key `taste`; what the host must do for it (change log, log-in, the next
    /// machine, recipes, exit), or nothing. Key 11 is ESC while OK and ESC are armed, exit
    /// while no entry is pending.
    static std::optional<plattform::Hostaktion> Fußzeile_TasteClick(
        const Sitzung& sitzung, const Zeilendefinitionen& zeilen, Fusszeilenzustand& fuss,
        Eingabezustand& eingabe, Wertestand& stand, Seitenkinder& kinder, int16_t taste);
    /// Shows the new value of DD pair `paar`'s actual value in its label ("?" for an empty
    /// value: the machine's count is not current); an error is reported under the receiver's
    /// event ("DDZahlEmpfang_2_Change").
    static void DDZahlEmpfang_Change(Seitenkinder& kinder, int paar, const plattform::Wert& wert);
};

}  // namespace zyklora
