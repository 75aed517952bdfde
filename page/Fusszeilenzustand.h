#pragma once

#include <array>
#include <cstdint>

#include <string>

namespace zyklora {

/// A footer key as the page's INI file configures it.
struct TastenDef {
    std::string Bild;
    bool Aktiv = false;
};

/// The footer keys as the page configured them, and their colours while the keys are off.
struct Fusszeilenzustand {
    /// Keys 1 … 10 as the page's INI file configures them.
    std::array<TastenDef, 11> Tasten{};
    /// Keys 1 … 11: the colour each had when the footer was switched off; keys 1 … 10 get it
    /// back when it is switched on again.
    std::array<int32_t, 12> TastenFarbe{};
};

}  // namespace zyklora
