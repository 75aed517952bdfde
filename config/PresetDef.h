#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyklora {

/// One row's definition as the preset database holds it; copied whole. A row without a record
/// keeps the empty record: nothing of it is known.
struct PresetDef {
    /// The fields of a record, as bits of `gelesen`.
    enum class Feld : uint8_t {
        var_name = 1,
        offset_or_bitno = 2,
        abs_min = 4,
        abs_max = 8,
        Min = 16,
        Max = 32,
        Pass = 64,
    };
    static constexpr uint8_t Grenzen = 4 | 8 | 16 | 32;
    static constexpr uint8_t Alle = 127;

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
    /// The fields that hold a value read from the database or set by the operator. A field that
    /// could not be read is unknown, never 0: its row accepts nothing and a write-back never
    /// stores it.
    uint8_t gelesen = 0;

    bool bekannt(Feld f) const { return (gelesen & static_cast<uint8_t>(f)) != 0; }
    void setzeBekannt(Feld f) { gelesen |= static_cast<uint8_t>(f); }
    /// Bounds and input limits are all known.
    bool grenzenBekannt() const { return (gelesen & Grenzen) == Grenzen; }
};

}  // namespace zyklora
