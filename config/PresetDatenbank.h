#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/PresetDef.h"

namespace zyklora {

/// Module state of the preset database, one per process, shared by all pages.
namespace MService {
inline constexpr int PresetDefsMax = 350;
/// Positions 1 … 350 in the order the database delivers the rows; position 0 is not used.
extern std::array<PresetDef, PresetDefsMax + 1> PresetDefs;
/// Records of the last read.
extern int16_t PresetDefAnzahl;
/// True when the last read read the table to its end (also with no records of the machine).
extern bool DatenbankGelesen;
/// How long a write-back waits for another program's lock, in milliseconds.
extern int SperrWartezeitMs;
}  // namespace MService

/// Reads the rows of machine `MaschinenTyp` (all of them with "alle", else those of the
/// variable `Variable`) from the table PRESET_DEFS of `Datenbank` into `PresetDefs`; the
/// number read. A database that cannot be read is reported and gives 0 records.
int16_t INI_Datenbank_Einlesen(const std::string& Datenbank, const std::string& MaschinenTyp,
                               const std::string& Variable);

/// Position of the record of (`Variable` without regard to case, `Offset`), the last of equal
/// keys; -1 when there is none.
int16_t INI_Daten_Lesen(const std::string& Variable, const int16_t& Offset);

/// Writes the records of `Variable` ("alle": all) back into exactly the rows they came from, in
/// one transaction: a failure changes nothing.
bool INI_Datenbank_Schreiben(const std::string& Datenbank, const std::string& Variable);

}  // namespace zyklora
