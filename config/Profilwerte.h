#pragma once

#include <cstdint>
#include <string>

namespace zyklora {

/// An integer entry of an INI file through the profile service: the low 16 bits of the answer,
/// -1 when the file, section or entry is missing (shown to the operator only when `Melden` is
/// -1). `PfadAufloesen` nonzero resolves `Datei` against the panel folder first.
int16_t LoadIniInteger(std::string Sektion, std::string Eintrag, std::string Datei,
                       int16_t PfadAufloesen, int16_t Melden);

/// A Boolean entry: True exactly when the text reads "TRUE" in any case. With `Melden` -1 the
/// operator is told of a missing entry and of a text that is neither TRUE nor FALSE.
bool LoadIniBoolean(std::string Sektion, std::string Eintrag, std::string Datei,
                    int16_t PfadAufloesen, int16_t Melden);

}  // namespace zyklora
