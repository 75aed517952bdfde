#pragma once

#include <cstdint>
#include <vector>

#include "platform/Entwurf.h"

namespace zyklora {

/// The kinds of child the page's design holds.
enum class Kind {
    Header,
    Fusszeile,
    VWSIndex,
    VWSVarIn,
    Label,
    Feld,
    Eingabemaske,
    IniEingabe,
    VWSVarServer,
    VWSLangSelect
};

/// One designed child and its kind.
struct Entwurfselement {
    Kind art;
    plattform::Entwurf entwurf;
    /// The row a receiver of a DD actual value serves; 0 for other children.
    int16_t zeile = 0;
};

/// The page's designed layout at 1280 x 1024 pixels, 15 twips per pixel: its 102 children in the
/// order they are created.
const std::vector<Entwurfselement>& Seitenentwurf();

}  // namespace zyklora
