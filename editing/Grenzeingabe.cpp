#include "editing/Grenzeingabe.h"

#include "config/PresetDatenbank.h"
#include "core/Dienste.h"
#include "core/Trap.h"
#include "editing/Sollwerteingabe.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Meldungstexte.h"
#include "page/Seitenaufbau.h"
#include "page/Zeilendarstellung.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Wert.h"

namespace zyklora {

void Grenzeingabe::IniEingabe_EingabeFertig(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                            const Fusszeilenzustand& fuss, Eingabezustand& e,
                                            const Wertestand& stand, Seitenkinder& k) {
    Trap trap("IniEingabe_EingabeFertig");
    const int r = e.AktZeile;
    auto& ini = k.IniEingabe;
    auto definition = [&]() -> PresetDef& {
        return zeilen.ZeilenDef.at(static_cast<std::size_t>(r));
    };
    // Element 0 of the rows is no row: a confirmation without a row changes nothing.
    if (trap.test([&] { return !Zeilentabelle::istSollwertzeile(r); })) {
        trap([&] {
            throw plattform::LaufzeitFehler::klassisch(
                plattform::fehler::IndexAusserhalb, "Zyklora",
                "the limits panel was confirmed for no row (" + std::to_string(r) + ")");
        });
        trap([&] { Seitenkinder::objekt(ini).setIniAktiv(false); });
        trap([&] { Seitenkinder::objekt(ini).setVisible(false); });
        trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
        trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
        return;
    }
    // The limits of a time row in seconds came in milliseconds.
    if (trap.test([&] {
            return Zeilentabelle::ist(r, Zeilenart::Zeit) && sitzung.Format(r) != 3 &&
                   sitzung.Format(r) != 2;
        })) {
        trap([&] { definition().Min = Seitenkinder::objekt(ini).IniMin() / 1000; });
        trap([&] { definition().Max = Seitenkinder::objekt(ini).IniMax() / 1000; });
    } else {
        trap([&] { definition().Min = Seitenkinder::objekt(ini).IniMin(); });
        trap([&] { definition().Max = Seitenkinder::objekt(ini).IniMax(); });
    }
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Min); });
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Max); });
    trap([&] {
        PresetDef& d = definition();
        d.Pass = plattform::Wert(static_cast<double>(Seitenkinder::objekt(ini).IniPass()))
                     .alsInteger();
        d.nurSeitenstufe = false;  // a level the operator set is a stored one
        d.setzeBekannt(PresetDef::Feld::Pass);
    });
    trap([&] { e.AktZeile = 0; });
    trap([&] { Seitenkinder::objekt(ini).setIniAktiv(false); });
    trap([&] { Seitenkinder::objekt(ini).setVisible(false); });
    trap([&] { IniSchreiben(sitzung, zeilen, k); });
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
    trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
}

void Grenzeingabe::IniEingabe_LostFocus(Seitenkinder& k) {
    Trap trap("IniEingabe_LostFocus");
    if (trap.test([&] { return Seitenkinder::objekt(k.IniEingabe).IniAktiv(); }))
        trap([&] { Seitenkinder::objekt(k.IniEingabe).SetFocus(); });
}

void Grenzeingabe::Label_MouseDown(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                   Fusszeilenzustand& fuss, Eingabezustand& e,
                                   const Wertestand& stand, Seitenkinder& k, const char* prozedur,
                                   int16_t index) {
    Trap trap(prozedur);
    bool maske = false, offen = false;
    trap([&] { maske = Seitenkinder::objekt(k.Eingabemaske).MaskeAktiv(); });
    trap([&] { offen = Seitenkinder::kind(k.Sollwert, index).Enabled(); });
    if (trap.test([&] { return !maske && offen; }))
        trap([&] { Sollwerteingabe::Sollwert_MouseDown(sitzung, zeilen, fuss, e, stand, k, index); });
}

void Grenzeingabe::IniSchreiben(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                Seitenkinder& k) {
    Trap trap("IniSchreiben");
    // Each row's record, or -1; rows without a key have none.
    std::array<int16_t, Zeilentabelle::MaxZeile + 1> positionen{};
    positionen.fill(-1);
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        const std::optional<std::pair<std::string, int16_t>> schluessel =
            sitzung.Zeilenschluessel(zeile.nummer);
        if (!schluessel) continue;
        const std::size_t z = static_cast<std::size_t>(zeile.nummer);
        int16_t& position = positionen[z];
        trap([&] { position = INI_Daten_Lesen(schluessel->first, schluessel->second); });
        if (position > 0) {
            trap([&] {
                // Only what the operator changed reaches the record: not what the page made of
                // it (an hours row's bound), nor a level it set only to lock an unused row.
                PresetDef& gespeichert = MService::PresetDefs[static_cast<std::size_t>(position)];
                const PresetDef& neu = zeilen.ZeilenDef[z];
                const PresetDef& gebaut = zeilen.ZeilenDefGebaut[z];
                auto uebernehmen = [&](auto PresetDef::*feld, PresetDef::Feld bit) {
                    if (neu.*feld == gebaut.*feld && neu.bekannt(bit) == gebaut.bekannt(bit))
                        return;
                    gespeichert.*feld = neu.*feld;
                    if (neu.bekannt(bit)) gespeichert.setzeBekannt(bit);
                };
                uebernehmen(&PresetDef::abs_min, PresetDef::Feld::abs_min);
                uebernehmen(&PresetDef::abs_max, PresetDef::Feld::abs_max);
                uebernehmen(&PresetDef::Min, PresetDef::Feld::Min);
                uebernehmen(&PresetDef::Max, PresetDef::Feld::Max);
                if (!neu.nurSeitenstufe) uebernehmen(&PresetDef::Pass, PresetDef::Feld::Pass);
            });
        }
    }
    bool gespeichert = false;
    trap([&] { gespeichert = INI_Datenbank_Schreiben(sitzung.PresetDatenbank(), "alle"); });
    // The rows hold what the database holds: a change it refused is not enforced on the page.
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        if (!zeile.hatDatensatz()) continue;
        const int i = zeile.nummer;
        const std::size_t z = static_cast<std::size_t>(i);
        const int16_t position = positionen[z];
        if (position > 0) {
            trap([&] {
                const bool seitenstufe = zeilen.ZeilenDef[z].nurSeitenstufe;
                const int16_t stufe = zeilen.ZeilenDef[z].Pass;
                Seitenaufbau::Uebernehmen(sitzung, zeilen, i,
                                          MService::PresetDefs[static_cast<std::size_t>(position)]);
                if (seitenstufe) {
                    zeilen.ZeilenDef[z].Pass = stufe;
                    zeilen.ZeilenDef[z].nurSeitenstufe = true;
                }
            });
        }
        trap([&] { Seitenaufbau::Grenzen(sitzung, zeilen, k, i); });
    }
    if (!gespeichert)
        trap([&] {
            MGlobal::Meldung(k.text(Meldungstext::GrenzenNichtGespeichert,
                                    "The new limits could not be stored in the preset database. "
                                    "The page keeps the limits the database holds."));
        });
}

}  // namespace zyklora
