#include "page/Zeilendarstellung.h"

#include "core/Trap.h"
#include "platform/Farben.h"

namespace zyklora {

using namespace plattform::farbe;

void Zeilendarstellung::EingabeDarstellen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                          const Wertestand& stand, Seitenkinder& k, bool MitGruen) {
    for (const Zeile& zeile : Zeilentabelle::alle())
        if (zeile.istSollwert()) ZeileDarstellen(sitzung, zeilen, stand, k, zeile.nummer, MitGruen);
}

void Zeilendarstellung::ZeileDarstellen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                        const Wertestand& stand, Seitenkinder& k, int i,
                                        bool MitGruen) {
    Trap trap("EingabeDarstellen");
    if (i < 1 || i > Zeilentabelle::MaxZeile) return;
    const std::size_t z = static_cast<std::size_t>(i);
    // A row whose limits or level are unknown is locked like one above the operator's level; so
    // is one that shows no current value of the machine: an entry there would start from a
    // value nobody knows.
    if (trap.test([&] {
            return zeilen.ZeilenDef[z].Pass > sitzung.PasswortStufe || !zeilen.ZeileBekannt(i) ||
                   stand.Veraltet[z];
        })) {
        trap([&] { Seitenkinder::kind(k.Sollwert, i).setEnabled(false); });
        trap([&] { Seitenkinder::kind(k.Beschriftung, i).setTextFarbe(Grau); });
        trap([&] { Seitenkinder::kind(k.Sollwert, i).setForeColor(Grau); });
        trap([&] { Seitenkinder::kind(k.Einheit, i).setTextFarbe(Grau); });
    } else {
        trap([&] { Seitenkinder::kind(k.Sollwert, i).setEnabled(true); });
        trap([&] { Seitenkinder::kind(k.Beschriftung, i).setTextFarbe(Schwarz); });
        trap([&] { Seitenkinder::kind(k.Einheit, i).setTextFarbe(Schwarz); });
        if (trap.test([&] {
                return Seitenkinder::kind(k.Sollwert, i).ForeColor() != Dunkelgruen || !MitGruen;
            }))
            trap([&] { Seitenkinder::kind(k.Sollwert, i).setForeColor(Schwarz); });
    }
}

}  // namespace zyklora
