#include "editing/Fusszeilenbefehle.h"

#include "core/Dienste.h"
#include "core/Trap.h"
#include "core/Zyklora.h"

namespace zyklora {

void Fusszeilenbefehle::Fußzeile_TasteClick(Zyklora& s, int16_t taste) {
    Trap trap("Fußzeile_TasteClick");
    auto& fuss = s.Fußzeile;
    switch (taste) {
        case 4: {
            bool offen = false;
            trap([&] { offen = Zyklora::objekt(s.IniEingabe).IniAktiv(); });
            trap([&] { offen = offen || Zyklora::objekt(s.Eingabemaske).MaskeAktiv(); });
            if (offen || s.OkEscAktiv) return;
            if (s.PasswortStufe != 5) return;
            const int32_t farbe = s.GrenzModus ? Hellgrau : Gruen;
            trap([&] { s.GrenzModus = !s.GrenzModus; });
            trap([&] { Zyklora::objekt(fuss).setTasteHintergrund(4, farbe); });
            trap([&] { s.TastenFarbe[4] = farbe; });
            return;
        }
        case 10:
            trap([&] { s.OkEscAktiv = false; });
            if (trap.test([&] { return s.Geaendert; })) {
                bool geschrieben = false;
                trap([&] { geschrieben = s.WerteSchreiben(); });
                if (geschrieben) {
                    trap([&] {
                        int16_t status = 0;
                        MGlobal::Variablen().schreiben(s.MaschinenVariable("_zeiten_aender>"),
                                                       plattform::Wert(int16_t{1}), status);
                    });
                    if (trap.test([&] { return !s.NachOkMeldung.empty(); }))
                        trap([&] { MGlobal::Meldung(s.NachOkMeldung); });
                } else {
                    // Not on the machine (the operator was told): OK and ESC stay as they were.
                    trap([&] { s.OkEscAktiv = true; });
                }
            }
            return;
        case 11:
            if (!s.OkEscAktiv) return;
            trap([&] { s.OkEscAktiv = false; });
            if (trap.test([&] { return s.Geaendert; })) trap([&] { s.WerteLesen(); });
            return;
        default:
            return;
    }
}

void Fusszeilenbefehle::DDZahlEmpfang_Change(Zyklora& s, int nummer, const plattform::Wert& wert) {
    Trap trap("DDZahlEmpfang_" + std::to_string(nummer) + "_Change");
    trap([&] { Zyklora::kind(s.Istwert, 30 + nummer).setCaption(wert.alsString()); });
}

}  // namespace zyklora
