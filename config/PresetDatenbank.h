#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "config/PresetDef.h"

namespace zyklora {

/// Module state of the preset database, one per process, shared by all pages.
namespace MService {
inline constexpr int PresetDefsMax = 350;
/// The records of the last read at positions 1 … 350, in the order of their rows in the table
/// (by rowid); position 0 is not used.
extern std::array<PresetDef, PresetDefsMax + 1> PresetDefs;
/// How many records the last read found (at most `PresetDefsMax`).
extern int16_t PresetDefAnzahl;
/// How long a read or write-back waits for another program's lock, in milliseconds.
extern int SperrWartezeitMs;
/// Whether the last `INI_Datenbank_Einlesen` read the table to its end (also when it found no
/// record of the machine); false when the file is missing or no SQLite database, the table is
/// missing, the file stayed locked or the query failed. Without it no record is known.
extern bool DatenbankGelesen;
}  // namespace MService

/// Reads the rows of machine `MaschinenTyp` (all of them with "alle", else those of the
/// variable `Variable`; both compared with their case) from the table PRESET_DEFS of
/// `Datenbank` into `PresetDefs`; the number read. Every record starts empty; a field is set,
/// and its bit in `gelesen`, only when it could be read, and one that could not is reported and
/// stays unknown. Rows beyond `PresetDefsMax` are reported once and left out. A database that
/// cannot be read is reported and gives 0 records and `DatenbankGelesen` false.
int16_t INI_Datenbank_Einlesen(const std::string& Datenbank, const std::string& MaschinenTyp,
                               const std::string& Variable);

/// Position of the record of (`Variable` without regard to case, `Offset`), the last of equal
/// keys; -1 when there is none.
int16_t INI_Daten_Lesen(const std::string& Variable, const int16_t& Offset);

/// The id (rowid) of the table row the record `datensatz` was read from; nothing when it came
/// from none.
std::optional<int64_t> INI_Datensatz_Id(const PresetDef& datensatz);

/// Stores what the page changed in the records of `Variable` ("alle": all; without regard to
/// case) since the last read, in one transaction: only changed bounds, limits and levels, each
/// only into the row it was read from while that row is still the same preset, still holds, in
/// every field the page changed, what was read, and is in order with the change (abs_min <=
/// Min <= Max <= abs_max, and each bound it writes within what the machine's variable holds).
/// A record whose change cannot be stored (not the record read at its position, its row gone,
/// another preset or changed in a field the page changed, a field that could not be read, an
/// impossible row, an error) is reported and nothing of it is written; the other records are
/// stored, unless the file cannot be written at all, the commit fails or SQLite ended the
/// transaction after an error: then nothing is. A page-only level (`nurSeitenstufe`) is never
/// stored and stays on its record. Afterwards each changed record is its row as the file holds
/// it (with the change where it was stored) and counts as read; one whose row is gone or is
/// another preset knows only its key; one whose row was not looked at is as read. True when
/// every change reached the file (also when there was none: then the file is not opened).
bool INI_Datenbank_Schreiben(const std::string& Datenbank, const std::string& Variable);

}  // namespace zyklora
