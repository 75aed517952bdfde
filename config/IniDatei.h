#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

namespace zyklora {

/// Module state of the page's INI reader, one per process, shared by all pages: the lines of
/// the file last opened.
namespace MService {
inline constexpr int IniZeilenMax = 5000;
/// Positions 1 … 5000; position 0 is not used.
extern std::array<std::string, IniZeilenMax + 1> IniZeilen;
extern int16_t IniAnzahl;
extern bool IniOffen;
extern std::string IniDatei;
}  // namespace MService

/// Reads the INI file `Datei` (resolved against the panel folder when `PfadAufloesen` is
/// nonzero) into the store; false when the store was taken or the file could not be read,
/// with the message "File '…' not found" when `Melden`. A UTF-8 byte-order mark at the start of
/// the file is no part of its first line. A file of more than 5000 lines raises
/// error 9 to the caller and leaves the store empty (and taken) and no file open.
bool OpenIni(const std::string& Datei, bool PfadAufloesen, bool Melden);
/// The same for text from `eingabe`, known in messages as `name`.
bool OpenIni(std::istream& eingabe, const std::string& name);
/// Frees the store; the lines stay readable until the next `OpenIni`.
void CloseIni();
/// The value of entry `Eintrag` in section `Sektion` of the store, or the empty string (with
/// the message "Section […] or Entry '…' in file '…' not found" when `Melden`).
std::string FindeIniEintrag(const std::string& Sektion, const std::string& Eintrag, bool Melden);
/// Exactly `FindeIniEintrag`.
std::string InputIniString(const std::string& Sektion, const std::string& Eintrag, bool Melden);
/// True exactly when the entry's value, in upper case, is "TRUE".
bool InputIniBoolean(const std::string& Sektion, const std::string& Eintrag, bool Melden);

}  // namespace zyklora
