#pragma once

#include <string>
#include <vector>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"
#include "platform/Seite.h"

namespace zyklora {

/// Values from elsewhere (a recipe, the change log) on the page: the machine's setpoints in
/// their base units, values offered as pending entries under the rows' own limits and levels,
/// two sets of values compared, and the last write of the machine taken back.
class Vorschlaege {
  public:
    /// The setpoint rows shown on the page, read now from machine `bezeichnung` (empty: the
    /// shown one) in their base units; rows that cannot be read are left out.
    static std::vector<plattform::Sollwert> sollwerte(const Sitzung& sitzung,
                                                      const Zeilendefinitionen& zeilen,
                                                      const std::string& bezeichnung);
    /// Offers `werte` as pending entries, marked dark green like typed ones, OK and ESC armed;
    /// a value the machine holds already is not marked. All or nothing: refused with the rows
    /// named when one of them takes no value (outside its input limits, locked at the level,
    /// limits unknown, no current machine value), entries are pending or a panel is open.
    static plattform::Vorschlagsergebnis vorschlagen(const Sitzung& sitzung,
                                                     const Zeilendefinitionen& zeilen,
                                                     const Fusszeilenzustand& fuss,
                                                     Eingabezustand& eingabe, Wertestand& stand,
                                                     Seitenkinder& kinder,
                                                     const std::vector<plattform::Sollwert>& werte);
    /// The rows where `links` and `rechts` differ, in row order, with caption, both values in
    /// the row's display form ("–" for a side without the row) and unit.
    static std::vector<plattform::Unterschied> vergleichen(
        const Sitzung& sitzung, const Seitenkinder& kinder,
        const std::vector<plattform::Sollwert>& links,
        const std::vector<plattform::Sollwert>& rechts);
    /// Offers the values before the machine's last logged write, when the machine still holds
    /// what that write left; otherwise refused with the rows changed since, or the reason.
    static plattform::Vorschlagsergebnis letztesSchreibenZuruecknehmen(
        const Sitzung& sitzung, const Zeilendefinitionen& zeilen, const Fusszeilenzustand& fuss,
        Eingabezustand& eingabe, Wertestand& stand, Seitenkinder& kinder);
};

}  // namespace zyklora
