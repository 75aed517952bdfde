#pragma once

#include <array>
#include <cstdint>

#include "config/PresetDef.h"
#include "core/Zeilentabelle.h"

namespace zyklora {

/// The rows' definitions as the last page build made them from the preset database, and what
/// the operator changed of them in limits-edit mode.
struct Zeilendefinitionen {
    /// Per row: the definition the page enforces.
    std::array<PresetDef, Zeilentabelle::MaxZeile + 1> ZeilenDef{};
    /// Per row: the definition as the page build made it. Only what differs from it is the
    /// operator's change and goes back to the database.
    std::array<PresetDef, Zeilentabelle::MaxZeile + 1> ZeilenDefGebaut{};
    /// The preset database was read at the last page build; without it no row takes a value.
    bool DefinitionenGelesen = false;
    /// Counter rows in use (with a record and a caption), counted from the first.
    int16_t AnzahlRechts = 0;

    /// True when row `zeile` has a definition whose limits and level are all known: only such
    /// a row takes a value.
    bool ZeileBekannt(int zeile) const {
        if (zeile < 1 || zeile > Zeilentabelle::MaxZeile) return false;
        const PresetDef& d = ZeilenDef[static_cast<std::size_t>(zeile)];
        return DefinitionenGelesen && d.grenzenBekannt() && d.bekannt(PresetDef::Feld::Pass);
    }
};

}  // namespace zyklora
