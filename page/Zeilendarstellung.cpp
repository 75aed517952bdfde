#include "page/Zeilendarstellung.h"

#include "core/Trap.h"
#include "core/Zyklora.h"

namespace zyklora {

bool Zeilendarstellung::istSollwertzeile(int zeile) {
    return (zeile >= 1 && zeile <= 16) || (zeile >= 21 && zeile <= 28) || zeile == 31 ||
           zeile == 33 || zeile == 35;
}

void Zeilendarstellung::EingabeDarstellen(Zyklora& s, bool MitGruen) {
    Trap trap("EingabeDarstellen");
    for (uint8_t i = 1; i <= Zyklora::MaxZeile; ++i) {
        if (!istSollwertzeile(i)) continue;
        // A row whose limits or level are unknown is locked like one above the operator's level.
        if (trap.test([&] { return s.ZeilenDef[i].Pass > s.PasswortStufe || !s.ZeileBekannt(i); })) {
            trap([&] { Zyklora::kind(s.Sollwert, i).setEnabled(false); });
            trap([&] { Zyklora::kind(s.Beschriftung, i).setTextFarbe(Grau); });
            trap([&] { Zyklora::kind(s.Sollwert, i).setForeColor(Grau); });
            trap([&] { Zyklora::kind(s.Einheit, i).setTextFarbe(Grau); });
        } else {
            trap([&] { Zyklora::kind(s.Sollwert, i).setEnabled(true); });
            trap([&] { Zyklora::kind(s.Beschriftung, i).setTextFarbe(Schwarz); });
            trap([&] { Zyklora::kind(s.Einheit, i).setTextFarbe(Schwarz); });
            if (trap.test([&] {
                    return Zyklora::kind(s.Sollwert, i).ForeColor() != Dunkelgruen || !MitGruen;
                }))
                trap([&] { Zyklora::kind(s.Sollwert, i).setForeColor(Schwarz); });
        }
    }
}

}  // namespace zyklora
