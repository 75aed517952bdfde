#pragma once

#include <cstdint>
#include <string>

namespace zyklora {

class Zyklora;

/// The footer keys as the page configures and enables them.
class Fusszeilensteuerung {
  public:
    /// On: keys enabled by configuration, level and machine count, colours given back; off:
    /// colours remembered, every key disabled and light grey.
    static void FußzeileFreigabe(Zyklora& seite, bool Freigabe);
    /// Reads the footer keys of the current machine from the page's INI file into `Tasten`
    /// and gives every key its text number.
    static void TastenLesen(Zyklora& seite);
    /// Hands the key pictures to the footer and enables the keys.
    static void TastenZeigen(Zyklora& seite);
    /// The page's INI file: module name + "\\" + module name + ".ini".
    static std::string SeitenIni(const Zyklora& seite);

    static constexpr int32_t Hellgrau = 0xC0C0C0;
};

}  // namespace zyklora
