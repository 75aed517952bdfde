#include "editing/Fusszeilenbefehle.h"

#include "core/Dienste.h"
#include "core/Trap.h"
#include "editing/Werteuebertragung.h"
#include "platform/Farben.h"

namespace zyklora {

std::optional<plattform::Hostaktion> Fusszeilenbefehle::Fußzeile_TasteClick(
    const Sitzung& sitzung, const Zeilendefinitionen& zeilen, Fusszeilenzustand& f,
    Eingabezustand& e, Wertestand& stand, Seitenkinder& k, int16_t taste) {
    using plattform::Hostaktion;
    Trap trap("Fußzeile_TasteClick");
    auto& fuss = k.Fußzeile;
    switch (taste) {
        case 2:
            return Hostaktion::Aenderungsliste;
        case 3:
            return Hostaktion::Anmelden;
        case 4: {
            bool offen = false;
            trap([&] { offen = Seitenkinder::objekt(k.IniEingabe).IniAktiv(); });
            trap([&] { offen = offen || Seitenkinder::objekt(k.Eingabemaske).MaskeAktiv(); });
            if (offen || e.OkEscAktiv) return std::nullopt;
            if (sitzung.PasswortStufe != 5) return std::nullopt;
            const int32_t farbe = e.GrenzModus ? plattform::farbe::Hellgrau : plattform::farbe::Gruen;
            trap([&] { e.GrenzModus = !e.GrenzModus; });
            trap([&] { Seitenkinder::objekt(fuss).setTasteHintergrund(4, farbe); });
            trap([&] { f.TastenFarbe[4] = farbe; });
            return std::nullopt;
        }
        case 9:
            return Hostaktion::NaechsteMaschine;
        case 10:
            // In its normal form (nothing pending, not OK) the key is the host's recipes; a
            // press inside OK's own routine (entries pending, OK not armed) writes as before.
            if (!e.Geaendert && !e.OkEscAktiv) return Hostaktion::Rezepte;
            trap([&] { e.OkEscAktiv = false; });
            if (trap.test([&] { return e.Geaendert; })) {
                bool geschrieben = false;
                trap([&] {
                    geschrieben = Werteuebertragung::WerteSchreiben(sitzung, zeilen, f, e, stand, k);
                });
                if (geschrieben) {
                    trap([&] {
                        int16_t status = 0;
                        MGlobal::Variablen().schreiben(sitzung.MaschinenVariable("_zeiten_aender>"),
                                                       plattform::Wert(int16_t{1}), status);
                    });
                    if (trap.test([&] { return !e.NachOkMeldung.empty(); }))
                        trap([&] { MGlobal::Meldung(e.NachOkMeldung); });
                } else {
                    // Not on the machine (the operator was told): OK and ESC stay while the
                    // entries do (the operator may have chosen to see the machine's values).
                    trap([&] { e.OkEscAktiv = e.Geaendert; });
                }
            }
            return std::nullopt;
        case 11:
            // Decided before anything runs: the entries discarded below make the key exit again,
            // and this press must not end the panel. Nor does a press while entries are pending
            // and OK and ESC are not armed (inside OK's own routine): it is neither.
            if (!e.OkEscAktiv)
                return e.Geaendert ? std::nullopt : std::optional(Hostaktion::Beenden);
            trap([&] { e.OkEscAktiv = false; });
            if (trap.test([&] { return e.Geaendert; }))
                trap([&] { Werteuebertragung::WerteLesen(sitzung, zeilen, f, e, stand, k); });
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void Fusszeilenbefehle::DDZahlEmpfang_Change(Seitenkinder& k, int paar,
                                             const plattform::Wert& wert) {
    const Zeile* zeile = Zeilentabelle::ddIstwert(paar);
    Trap trap(zeile ? std::string(zeile->empfaenger) + "_Change" : "DDZahlEmpfang_Change");
    // A channel reports a value that stopped being current as empty: never shown as a count.
    trap([&] {
        Seitenkinder::kind(k.Istwert, zeile ? zeile->nummer : -1)
            .setCaption(wert.istLeer() ? "?" : wert.alsString());
    });
}

}  // namespace zyklora
