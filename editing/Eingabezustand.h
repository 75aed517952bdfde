#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Zeilentabelle.h"
#include "platform/Wert.h"

namespace zyklora {

/// The operator's work on the page: pending entries, the mode, the open panels' rows and what
/// the machine held when its values were read.
struct Eingabezustand {
    /// Entries are pending (not yet written or discarded).
    bool Geaendert = false;
    /// Limits-edit mode (key 4 at level 5).
    bool GrenzModus = false;
    /// Keys 10 and 11 are OK and ESC.
    bool OkEscAktiv = false;
    /// The row the limits panel edits; 0 when it is shut.
    int16_t AktZeile = 0;
    /// The row whose field the input panel edits; 0 when it is shut.
    int16_t EingabeZeile = 0;
    /// Per row: the operator entered a value since the machine's values were read.
    std::array<bool, Zeilentabelle::MaxZeile + 1> Eingegeben{};
    /// Per row: the machine's element as last read (empty when it could not be read).
    std::array<plattform::Wert, Zeilentabelle::MaxZeile + 1> MaschinenWert{};
    /// What the operator must hear after a written OK (rows the machine holds differently),
    /// shown once the change notice is out; empty when nothing.
    std::string NachOkMeldung;
};

}  // namespace zyklora
