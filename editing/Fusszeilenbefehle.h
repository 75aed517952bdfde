#pragma once

#include <cstdint>

#include "platform/Wert.h"

namespace zyklora {

class Zyklora;

/// The footer keys with a meaning on this page (4 limits mode, 10 OK, 11 ESC) and the live
/// DD actual values.
class Fusszeilenbefehle {
  public:
    static void Fußzeile_TasteClick(Zyklora& seite, int16_t taste);
    /// Shows the new value of DD actual value `nummer` (2, 4 or 6) in its label.
    static void DDZahlEmpfang_Change(Zyklora& seite, int nummer, const plattform::Wert& wert);

    static constexpr int32_t Gruen = 0x00FF00;
    static constexpr int32_t Hellgrau = 0xC0C0C0;
};

}  // namespace zyklora
