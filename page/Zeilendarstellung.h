#pragma once

#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Zeilendefinitionen.h"

namespace zyklora {

/// The open or locked look of the page's setpoint rows.
class Zeilendarstellung {
  public:
    /// Every setpoint row: a row whose level is above the operator's, or whose definition is
    /// not known, is locked (field disabled, texts grey), the others open (black; a dark green
    /// field stays green only with `MitGruen`).
    static void EingabeDarstellen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                  Seitenkinder& kinder, bool MitGruen);
};

}  // namespace zyklora
