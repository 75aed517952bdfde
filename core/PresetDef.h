#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyklora {

/// One row's definition as the preset database holds it; copied whole. A row without a record
/// keeps the all-zero record (empty locator and name).
struct PresetDef {
    /// The database's locator of the table row the record came from.
    std::vector<uint8_t> Bookmark;
    std::string var_name;
    int16_t offset_or_bitno = 0;
    double abs_min = 0;
    double abs_max = 0;
    double Min = 0;
    double Max = 0;
    int16_t Pass = 0;
    /// `Pass` is a level the page set to lock the row, not the stored one: a write-back keeps
    /// the stored level.
    bool nurSeitenstufe = false;
};

/// A footer key as the page's INI file configures it.
struct TastenDef {
    std::string Bild;
    bool Aktiv = false;
};

}  // namespace zyklora
