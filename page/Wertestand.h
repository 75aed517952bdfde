#pragma once

#include <array>

#include "core/Zeilentabelle.h"

namespace zyklora {

/// Whether the setpoint fields show the machine's current values, and whether a change of the
/// machine's values waits to be read.
struct Wertestand {
    /// Per row: its variable could not be read at the last read, so the field shows no value
    /// of the machine ("?") and takes no entry.
    std::array<bool, Zeilentabelle::MaxZeile + 1> Veraltet{};
    /// A setpoint variable changed on the machine (or stopped being current) and the page has
    /// not read it since: it does so once no routine of the page runs and no panel is open.
    bool NeuLesenFaellig = false;

    /// True when some row shows no current value.
    bool irgendeinVeraltet() const {
        for (bool v : Veraltet)
            if (v) return true;
        return false;
    }
};

}  // namespace zyklora
