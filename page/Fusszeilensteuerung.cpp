#include "page/Fusszeilensteuerung.h"

#include <string>

#include "config/IniDatei.h"
#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "platform/Textform.h"

namespace zyklora {

namespace {

bool mehrereMaschinen() {
    return MGlobal::Variablen().lesen("parameter<.maschinenanzahl>").alsInteger() > 1;
}

}  // namespace

std::string Fusszeilensteuerung::SeitenIni(const Zyklora& s) {
    return s.OCXName + "\\" + s.OCXName + ".ini";
}

void Fusszeilensteuerung::FußzeileFreigabe(Zyklora& s, bool Freigabe) {
    Trap trap("FußzeileFreigabe");
    auto& fuss = s.Fußzeile;
    if (Freigabe) {
        for (uint8_t i = 1; i <= 10; ++i) {
            if (trap.test([&] {
                    if (i == 4) return s.PasswortStufe == 5;
                    if (i == 9) return mehrereMaschinen();
                    return s.Tasten[i].Aktiv;
                }))
                trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(i, true); });
            trap([&] { Zyklora::objekt(fuss).setTasteHintergrund(i, s.TastenFarbe[i]); });
        }
        trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(11, true); });
    } else {
        for (uint8_t i = 1; i <= 11; ++i) {
            trap([&] { s.TastenFarbe[i] = Zyklora::objekt(fuss).TasteHintergrundLesen(i); });
            trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(i, false); });
            trap([&] { Zyklora::objekt(fuss).setTasteHintergrund(i, Hellgrau); });
        }
    }
}

void Fusszeilensteuerung::TastenLesen(Zyklora& s) {
    Trap trap("UserControl_Show");
    auto& fuss = s.Fußzeile;
    const std::string maschine = "Machine" + std::to_string(s.Maschine);
    trap([&] { OpenIni(SeitenIni(s), true, false); });
    for (uint8_t i = 1; i <= 10; ++i) {
        const std::string eintrag = "F" + std::to_string(i);
        trap([&] { s.Tasten[i].Aktiv = InputIniBoolean(maschine, eintrag, false); });
        if (trap.test([&] { return s.Tasten[i].Aktiv; }))
            trap([&] { s.Tasten[i].Bild = InputIniString("Footer", eintrag, true); });
        else
            trap([&] { s.Tasten[i].Bild = "Standard\\empty_" + MGlobal::AufloesungStr + ".gif"; });
        trap([&] {
            Zyklora::objekt(fuss).setTasteTextNr(
                i, plattform::Wert(1000 + 100 * s.Maschine + i).alsInteger());
        });
    }
    std::string stufenBild;
    trap([&] { stufenBild = InputIniString("Footer", "F3", true); });
    trap([&] {
        s.Tasten[3].Bild =
            stufenBild + std::to_string(s.PasswortStufe) + "_" + MGlobal::AufloesungStr + ".gif";
    });
    trap([&] { CloseIni(); });
}

void Fusszeilensteuerung::TastenZeigen(Zyklora& s) {
    Trap trap("UserControl_Show");
    auto& fuss = s.Fußzeile;
    const std::string motor = "Standard\\F_engine_" + MGlobal::AufloesungStr + ".gif";
    if (trap.test([] { return mehrereMaschinen(); }))
        trap([&] {
            Zyklora::objekt(fuss).setTasteBild(9, "Standard\\Machinesymbol_" + s.MaschinenBez +
                                                      "_" + MGlobal::AufloesungStr + ".gif");
        });
    trap([&] { s.FußzeileFreigabe(true); });
    if (trap.test([&] { return s.PasswortStufe == 5; }))
        trap([&] { Zyklora::objekt(fuss).setTasteBild(4, motor); });
    for (uint8_t i = 1; i <= 10; ++i) {
        if (!trap.test([&] { return s.Tasten[i].Aktiv || i == 4; })) continue;
        std::string t;
        trap([&] { t = plattform::ohneRand(s.Tasten[i].Bild, " "); });
        if (!trap.test([&] { return !t.empty(); })) continue;
        if (i == 4) {
            if (trap.test([&] { return s.PasswortStufe == 5; }))
                trap([&] { Zyklora::objekt(fuss).setTasteBild(4, motor); });
        } else if (i != 9) {
            trap([&] { Zyklora::objekt(fuss).setTasteBild(i, t); });
            trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(i, true); });
        }
    }
    trap([&] {
        Zyklora::objekt(fuss).setTasteBild(11,
                                           "Standard\\F_Exit_" + MGlobal::AufloesungStr + ".gif");
    });
    trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(11, true); });
}

}  // namespace zyklora
