#pragma once

#include <string>

namespace zyklora::Bildname {

/// The pictures the page gives its footer keys and background, as names in the panel folder;
/// those with the resolution in their name follow `MGlobal::AufloesungStr`.
/// Key 11 as exit.
std::string Beenden();
/// A key without a configured function.
std::string Leer();
/// Key 4 at level 5: limits-edit mode.
std::string Motor();
/// Key 9 on a line of several machines: the machine's symbol.
std::string Maschine(const std::string& bezeichnung);
/// Key 3: `basis` (from the INI file) with the operator's level.
std::string Stufe(const std::string& basis, int stufe);
/// Keys 10 and 11 while entries are pending.
std::string Ok();
std::string Esc();
/// The background picture of the page.
std::string Hintergrund();

}  // namespace zyklora::Bildname
