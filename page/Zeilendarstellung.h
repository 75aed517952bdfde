#pragma once

#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"

namespace zyklora {

/// The open or locked look of the page's setpoint rows.
class Zeilendarstellung {
  public:
    /// Every setpoint row: a row whose level is above the operator's, whose definition is not
    /// known, or whose value is not the machine's current one, is locked (field disabled, texts
    /// grey), the others open (black; a dark green field stays green only with `MitGruen`).
    static void EingabeDarstellen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                  const Wertestand& stand, Seitenkinder& kinder, bool MitGruen);
    /// The look of setpoint row `zeile` alone, by the rules of `EingabeDarstellen`.
    static void ZeileDarstellen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                const Wertestand& stand, Seitenkinder& kinder, int zeile,
                                bool MitGruen);
};

}  // namespace zyklora
