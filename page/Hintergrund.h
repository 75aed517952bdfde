#pragma once

#include <cstdint>

#include "page/Seitenkinder.h"
#include "platform/Wert.h"

namespace zyklora {

/// The page's own graphics on its drawing surface: the raised frame or the background
/// picture, and the dotted lines between the rows.
class Hintergrund {
  public:
    /// The raised frame: white along the top and left, grey along the bottom and right.
    static void Rahmen(Seitenkinder& kinder, const plattform::Wert& x1, const plattform::Wert& y1,
                       const plattform::Wert& X2, const int16_t& Y2);
    /// Background picture or frame, then the separators; the pen is left solid.
    static void Zeichnen(Seitenkinder& kinder);
};

}  // namespace zyklora
