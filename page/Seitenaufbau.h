#pragma once

#include <cstdint>
#include <string>

#include "config/PresetDef.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"

namespace zyklora {

/// The steps of the page build that runs every time the page is shown: definitions and limits
/// from the database, row labels, the notice when no value can be entered.
class Seitenaufbau {
  public:
    /// Every row's definition and limits from the database, and the counter rows in use. Every
    /// row starts from nothing: a row without a readable definition keeps none of an earlier
    /// build and takes no value.
    static void DefinitionenLesen(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                  Seitenkinder& kinder);
    /// Captions and units of every row; a counter row not in use is captioned "-" and locked.
    static void Beschriftungen(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                               Seitenkinder& kinder);
    /// Widens the units of each column to the widest unit text it shows, moving the rows'
    /// setpoints and actual values left by as much and narrowing their captions: a unit in a
    /// language with wider words is shown whole. The right edge of every row stays.
    static void Einheitenbreiten(Seitenkinder& kinder);
    /// A page that takes no value says so in the header, and so does one that shows rows
    /// without the machine's current values.
    static void HinweisZeigen(const Zeilendefinitionen& zeilen, const Wertestand& stand,
                              Seitenkinder& kinder);
    /// Gives row `zeile`'s field the limits of its definition (none when they are unknown),
    /// the range of the machine's element and the decimals the row keeps.
    static void Grenzen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                        Seitenkinder& kinder, int zeile);
    /// Makes `record` row `zeile`'s definition as built: an hours row's limits within what the
    /// machine's milliseconds hold. The record itself stays as the database holds it.
    static void Uebernehmen(const Sitzung& sitzung, Zeilendefinitionen& zeilen, int zeile,
                            const PresetDef& record);
    /// `Zahl` with three decimals and a point, whatever the locale ("1.500", "-12.346").
    static std::string LimitStr(const double& Zahl);

    /// Upper bound of the limits of a left row in hours (format 3).
    static constexpr double MaxStunden = 595;
    /// The level that locks a right row not in use: no operator reaches it.
    static constexpr int16_t Sperrstufe = 10;
};

}  // namespace zyklora
