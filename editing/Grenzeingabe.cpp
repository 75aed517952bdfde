#include "editing/Grenzeingabe.h"

#include "core/Trap.h"
#include "core/Zyklora.h"
#include "page/Zeilendarstellung.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Wert.h"

namespace zyklora {

void Grenzeingabe::IniEingabe_EingabeFertig(Zyklora& s) {
    Trap trap("IniEingabe_EingabeFertig");
    const int r = s.AktZeile;
    auto& ini = s.IniEingabe;
    auto definition = [&]() -> PresetDef& { return s.ZeilenDef.at(static_cast<std::size_t>(r)); };
    // Element 0 of the rows is no row: a confirmation without a row changes nothing.
    if (trap.test([&] { return !Zeilendarstellung::istSollwertzeile(r); })) {
        trap([&] {
            throw plattform::LaufzeitFehler::klassisch(
                plattform::fehler::IndexAusserhalb, "Zyklora",
                "the limits panel was confirmed for no row (" + std::to_string(r) + ")");
        });
        trap([&] { Zyklora::objekt(ini).setIniAktiv(false); });
        trap([&] { Zyklora::objekt(ini).setVisible(false); });
        trap([&] { s.EingabeDarstellen(false); });
        trap([&] { s.FußzeileFreigabe(true); });
        return;
    }
    // The limits of a time row in seconds came in milliseconds.
    if (trap.test([&] {
            return r >= 1 && r <= 16 && s.ZeilenFormat[static_cast<std::size_t>(r)] != 3 &&
                   s.ZeilenFormat[static_cast<std::size_t>(r)] != 2;
        })) {
        trap([&] { definition().Min = Zyklora::objekt(ini).IniMin() / 1000; });
        trap([&] { definition().Max = Zyklora::objekt(ini).IniMax() / 1000; });
    } else {
        trap([&] { definition().Min = Zyklora::objekt(ini).IniMin(); });
        trap([&] { definition().Max = Zyklora::objekt(ini).IniMax(); });
    }
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Min); });
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Max); });
    trap([&] {
        PresetDef& d = definition();
        d.Pass = plattform::Wert(static_cast<double>(Zyklora::objekt(ini).IniPass())).alsInteger();
        d.nurSeitenstufe = false;  // a level the operator set is a stored one
        d.setzeBekannt(PresetDef::Feld::Pass);
    });
    trap([&] { s.AktZeile = 0; });
    trap([&] { Zyklora::objekt(ini).setIniAktiv(false); });
    trap([&] { Zyklora::objekt(ini).setVisible(false); });
    trap([&] { s.IniSchreiben(); });
    trap([&] { s.EingabeDarstellen(false); });
    trap([&] { s.FußzeileFreigabe(true); });
}

void Grenzeingabe::IniEingabe_LostFocus(Zyklora& s) {
    Trap trap("IniEingabe_LostFocus");
    if (trap.test([&] { return Zyklora::objekt(s.IniEingabe).IniAktiv(); }))
        trap([&] { Zyklora::objekt(s.IniEingabe).SetFocus(); });
}

void Grenzeingabe::Label_MouseDown(Zyklora& s, const char* prozedur, int16_t index) {
    Trap trap(prozedur);
    bool maske = false, offen = false;
    trap([&] { maske = Zyklora::objekt(s.Eingabemaske).MaskeAktiv(); });
    trap([&] { offen = Zyklora::kind(s.Sollwert, index).Enabled(); });
    if (trap.test([&] { return !maske && offen; })) trap([&] { s.Sollwert_MouseDown(index); });
}

}  // namespace zyklora
