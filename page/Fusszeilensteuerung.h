#pragma once

#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"

namespace zyklora {

class Trap;

/// The footer keys as the page configures and enables them.
class Fusszeilensteuerung {
  public:
    /// Whether key `taste` does something in its normal form, for the page or its host: 2 shows
    /// the change log, 3 logs in or out, 4 switches limits mode, 9 shows the next machine, 10
    /// the recipes (OK while entries are pending), 11 ends the panel. Every other key has none:
    /// a key without a function is never enabled, whatever the configuration says.
    static bool TasteHatFunktion(int taste);
    /// On (`FußzeileEin`) or off (`FußzeileAus`).
    static void FußzeileFreigabe(const Sitzung& sitzung, Fusszeilenzustand& fuss,
                                 Seitenkinder& kinder, bool Freigabe);
    /// Keys enabled by configuration and function, level and machine count, keys 1 … 10 given
    /// back the colours they had when the footer was switched off.
    static void FußzeileEin(const Sitzung& sitzung, const Fusszeilenzustand& fuss,
                            Seitenkinder& kinder);
    /// Every key's colour remembered, every key disabled and light grey.
    static void FußzeileAus(Fusszeilenzustand& fuss, Seitenkinder& kinder);
    /// Reads the footer keys of the current machine from the page's INI file into `Tasten`
    /// and gives every key its text number.
    static void TastenLesen(const Sitzung& sitzung, Fusszeilenzustand& fuss, Seitenkinder& kinder);
    /// Hands the key pictures to the footer and enables the keys.
    static void TastenZeigen(const Sitzung& sitzung, const Fusszeilenzustand& fuss,
                             Seitenkinder& kinder);
    /// Keys 10 and 11 back from OK and ESC to their normal pictures and texts, key 10 disabled
    /// until the footer is switched on (`FußzeileEin`); each step under the caller's `trap`.
    static void OkEscZuruecksetzen(Trap& trap, const Sitzung& sitzung,
                                   const Fusszeilenzustand& fuss, Seitenkinder& kinder);
    /// Keys 10 and 11 as OK and ESC, both enabled; each step under the caller's `trap`.
    static void OkEscSetzen(Trap& trap, Seitenkinder& kinder);
};

}  // namespace zyklora
