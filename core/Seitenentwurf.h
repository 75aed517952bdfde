#pragma once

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
};

/// The page's designed layout at 1280 x 1024 pixels, 15 twips per pixel: its 102 children in the
/// order they are created.
const std::vector<Entwurfselement>& Seitenentwurf();

/// Design slot of a row index (rows 1 … 16, 21 … 28, 31 … 36), -1 for an index without row.
int Zeilenplatz(int zeile);

}  // namespace zyklora
