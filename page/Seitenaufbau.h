#pragma once

#include <cstdint>

#include "core/PresetDef.h"

namespace zyklora {

class Zyklora;

/// The page build that runs every time the page is shown.
class Seitenaufbau {
  public:
    /// Definitions and limits from the database, footer configuration, row labels, machine
    /// values and row display, background and separators, footer keys.
    static void UserControl_Show(Zyklora& seite);
    /// Gives row `zeile`'s field the limits of its definition (none when they are unknown),
    /// the range of the machine's element and the decimals the row keeps.
    static void Grenzen(Zyklora& seite, int zeile);
    /// Makes `record` row `zeile`'s definition as built: an hours row's limits within what the
    /// machine's milliseconds hold. The record itself stays as the database holds it.
    static void Uebernehmen(Zyklora& seite, int zeile, const PresetDef& record);

    /// Upper bound of the limits of a left row in hours (format 3).
    static constexpr double MaxStunden = 595;
    /// The level that locks a right row not in use: no operator reaches it.
    static constexpr int16_t Sperrstufe = 10;
};

}  // namespace zyklora
