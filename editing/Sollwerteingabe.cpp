#include "editing/Sollwerteingabe.h"

#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "page/Zeilendarstellung.h"

namespace zyklora {

void Sollwerteingabe::Sollwert_MouseDown(Zyklora& s, int16_t index) {
    using namespace MGlobal;
    Trap trap("Sollwert_MouseDown");
    if (trap.test([&] { return s.EingabeErlaubt == 0; })) {
        trap([&] { Meldung(Zyklora::objekt(s.VWLanguage).text(NichtErlaubt)); });
        return;
    }
    // Both flags are read before deciding, so a flag that cannot be read is reported.
    bool maskeOffen = false, iniOffen = false;
    trap([&] { maskeOffen = Zyklora::objekt(s.Eingabemaske).MaskeAktiv(); });
    trap([&] { iniOffen = Zyklora::objekt(s.IniEingabe).IniAktiv(); });
    if (maskeOffen || iniOffen) return;  // a panel is open already
    for (int16_t r = 1; r <= Zyklora::MaxZeile; ++r)
        if (Zeilendarstellung::istSollwertzeile(r))
            trap([&] { Zyklora::kind(s.Sollwert, r).setEnabled(false); });
    const bool links = index <= 16;
    if (!s.GrenzModus) {
        auto& maske = s.Eingabemaske;
        trap([&] { s.EingabeZeile = index; });
        trap([&] { Zyklora::objekt(maske).setMaskeFeld(&Zyklora::kind(s.Sollwert, index)); });
        trap([&] { Zyklora::objekt(maske).setLeft((links ? 9600 : 5400) * FaktorX); });
        trap([&] { Zyklora::objekt(maske).setMaskeAktiv(true); });
        trap([&] { Zyklora::objekt(maske).setVisible(true); });
        trap([&] { s.FußzeileFreigabe(false); });
        return;
    }
    auto& ini = s.IniEingabe;
    // The limits panel never offers another row's limits: each member is loaded on its own,
    // and when one of them fails, or the row's definition is not known, the panel stays shut.
    const bool bekannt = s.ZeileBekannt(index);
    const PresetDef d =
        index >= 1 && index <= Zyklora::MaxZeile ? s.ZeilenDef[static_cast<std::size_t>(index)]
                                                 : PresetDef{};
    const bool zaehler = index >= 21 && index <= 28;
    // Only the current limits of a time row in seconds travel in milliseconds.
    const bool ms = index >= 1 && index <= 16 &&
                    s.ZeilenFormat[static_cast<std::size_t>(index)] != 2 &&
                    s.ZeilenFormat[static_cast<std::size_t>(index)] != 3;
    trap([&] { s.AktZeile = 0; });
    bool geladen = true;
    auto laden = [&](auto&& anweisung) { geladen = trap.gelingt(anweisung) && geladen; };
    laden([&] { Zyklora::objekt(ini).setIniFeld(&Zyklora::kind(s.Sollwert, index)); });
    laden([&] { Zyklora::objekt(ini).setIniParam1(zaehler ? "param_w1" : "param_l1"); });
    laden([&] { Zyklora::objekt(ini).setIniParam2(zaehler ? "param_w2" : "param_l2"); });
    laden([&] { Zyklora::objekt(ini).setIniMin(ms ? d.Min * 1000 : d.Min); });
    laden([&] { Zyklora::objekt(ini).setIniMax(ms ? d.Max * 1000 : d.Max); });
    laden([&] { Zyklora::objekt(ini).setIniAbsMin(d.abs_min); });
    laden([&] { Zyklora::objekt(ini).setIniAbsMax(d.abs_max); });
    laden([&] { Zyklora::objekt(ini).setIniPass(d.Pass); });
    if (!bekannt || !geladen) {
        trap([&] {
            MGlobal::Meldung(s.Meldungstext(
                bekannt ? Zyklora::GrenzenNichtGeladen : Zyklora::DefinitionUnbekannt,
                bekannt ? "The limits panel could not be loaded with this row's limits; it stays "
                          "closed."
                        : "The preset database holds no readable limits or level for this row. "
                          "Correct its record with zyklora-presets."));
        });
        trap([&] { s.EingabeDarstellen(true); });
        return;
    }
    trap([&] { s.AktZeile = index; });
    trap([&] { Zyklora::objekt(ini).setLeft((links ? 9600 : 2070) * FaktorX); });
    trap([&] { Zyklora::objekt(ini).setIniAktiv(true); });
    trap([&] { Zyklora::objekt(ini).setVisible(true); });
    trap([&] { Zyklora::objekt(ini).SetFocus(); });
    trap([&] { s.FußzeileFreigabe(false); });
}

void Sollwerteingabe::Eingabemaske_EingabeAenderung(Zyklora& s) {
    Trap trap("Eingabemaske_EingabeAenderung");
    // Only a value the input panel changed is an entry: OK writes exactly these rows.
    trap([&] {
        if (s.EingabeZeile >= 1 && s.EingabeZeile <= Zyklora::MaxZeile)
            s.Eingegeben[static_cast<std::size_t>(s.EingabeZeile)] = true;
    });
    trap([&] { OkEscZeigen(s); });
}

void Sollwerteingabe::OkEscZeigen(Zyklora& s) {
    Trap trap("Eingabemaske_EingabeAenderung");
    auto& fuss = s.Fußzeile;
    trap([&] { s.Geaendert = true; });
    trap([&] { Zyklora::objekt(fuss).setTasteBild(10, "Standard\\OK.wmf"); });
    trap([&] { Zyklora::objekt(fuss).setTasteBild(11, "Standard\\ESC.wmf"); });
    trap([&] { Zyklora::objekt(fuss).setTasteTextNr(10, 10000); });
    trap([&] { Zyklora::objekt(fuss).setTasteTextNr(11, 10000); });
    trap([&] { s.OkEscAktiv = true; });
    trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(10, true); });
    trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(11, true); });
}

void Sollwerteingabe::Eingabemaske_Eingabefertig(Zyklora& s) {
    Trap trap("Eingabemaske_Eingabefertig");
    trap([&] { Zyklora::objekt(s.Eingabemaske).setMaskeAktiv(false); });
    trap([&] { Zyklora::objekt(s.Eingabemaske).setVisible(false); });
    trap([&] { s.EingabeZeile = 0; });
    trap([&] { s.EingabeDarstellen(true); });
    if (trap.test([&] { return s.Geaendert; }))
        trap([&] { OkEscZeigen(s); });
    else
        trap([&] { s.FußzeileFreigabe(true); });
}

}  // namespace zyklora
