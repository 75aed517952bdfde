/*
 * Works out which footer keys are live and what they show, from the INI entries of the current
 * machine, the operator's level and the machine count. `TastenLesen` fills `Tasten`, which
 * `TastenZeigen` hands to the footer and `OkEscZuruecksetzen` needs to give key 10 its picture
 * back, so reading has to come first. `FußzeileAus` and `FußzeileEin` are a pair around
 * `TastenFarbe`: one stores the colours, the other paints them. The footer calls are wrapped
 * singly in a `Trap`; the two OK/ESC methods use the one their caller passes in.
 */
#include "page/Fusszeilensteuerung.h"

#include <string>

#include "config/IniDatei.h"
#include "core/Dienste.h"
#include "core/Trap.h"
#include "page/Bildnamen.h"
#include "platform/Farben.h"
#include "platform/Textform.h"

namespace zyklora {

namespace {

using plattform::farbe::Hellgrau;

// The text numbers of keys 10 and 11 in their OK and ESC form: two labels, so that the key
// that writes never reads like the one that discards.
constexpr int16_t OkTextNr = 10000;
constexpr int16_t EscTextNr = 10001;

// Read from the process variable on each call and not cached, so key 9 follows the machine count
// as it is at that moment.
bool mehrereMaschinen() {
    return MGlobal::Variablen().lesen("parameter<.maschinenanzahl>").alsInteger() > 1;
}

// The text number of key `taste` on machine `maschine`.
int16_t textNr(const Sitzung& sitzung, int taste) {
    // Each machine has a block of 100 numbers, which keys up to 11 cannot leave: key 10 on machine
    // 2 gives 1000 + 200 + 10 = 1210.
    return plattform::Wert(1000 + 100 * sitzung.Maschine + taste).alsInteger();
}

}  // namespace

bool Fusszeilensteuerung::TasteHatFunktion(int taste) {
    // What Fußzeile_TasteClick carries out or hands to the host.
    return taste == 2 || taste == 3 || taste == 4 || taste == 9 || taste == 10 || taste == 11;
}

void Fusszeilensteuerung::FußzeileFreigabe(const Sitzung& sitzung, Fusszeilenzustand& f,
                                           Seitenkinder& k, bool Freigabe) {
    if (Freigabe)
        FußzeileEin(sitzung, f, k);
    else
        FußzeileAus(f, k);
}

void Fusszeilensteuerung::FußzeileEin(const Sitzung& sitzung, const Fusszeilenzustand& f,
                                      Seitenkinder& k) {
    Trap trap("FußzeileFreigabe");
    auto& fuss = k.Fußzeile;
    // This loop enables but does not disable: a key that fails its test keeps the state it had.
    // Keys 4 and 9 ignore `Aktiv` and depend on level 5 and on the machine count alone.
    for (uint8_t i = 1; i <= 10; ++i) {
        if (trap.test([&] {
                if (i == 4) return sitzung.PasswortStufe == 5;
                if (i == 9) return mehrereMaschinen();
                return f.Tasten[i].Aktiv && TasteHatFunktion(i);
            }))
            trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(i, true); });
        trap([&] { Seitenkinder::objekt(fuss).setTasteHintergrund(i, f.TastenFarbe[i]); });
    }
    trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(11, true); });
}

void Fusszeilensteuerung::FußzeileAus(Fusszeilenzustand& f, Seitenkinder& k) {
    Trap trap("FußzeileFreigabe");
    auto& fuss = k.Fußzeile;
    for (uint8_t i = 1; i <= 11; ++i) {
        // The colour has to be read before the key turns grey. For the same reason the footer must
        // be switched on again before the next call here, or light grey would replace the
        // remembered colours.
        trap([&] { f.TastenFarbe[i] = Seitenkinder::objekt(fuss).TasteHintergrundLesen(i); });
        trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(i, false); });
        trap([&] { Seitenkinder::objekt(fuss).setTasteHintergrund(i, Hellgrau); });
    }
}

void Fusszeilensteuerung::TastenLesen(const Sitzung& sitzung, Fusszeilenzustand& f,
                                      Seitenkinder& k) {
    Trap trap("UserControl_Show");
    auto& fuss = k.Fußzeile;
    const std::string maschine = "Machine" + std::to_string(sitzung.Maschine);
    trap([&] { OpenIni(sitzung.SeitenIni(), true, false); });
    for (uint8_t i = 1; i <= 10; ++i) {
        // Whether a key is active is stored per machine, its picture once for all machines: key F2
        // on machine 3 reads "F2" in section "Machine3", then "F2" in section "Footer".
        const std::string eintrag = "F" + std::to_string(i);
        trap([&] { f.Tasten[i].Aktiv = InputIniBoolean(maschine, eintrag, false); });
        if (trap.test([&] { return f.Tasten[i].Aktiv; }))
            trap([&] { f.Tasten[i].Bild = InputIniString("Footer", eintrag, true); });
        else
            trap([&] { f.Tasten[i].Bild = Bildname::Leer(); });
        trap([&] { Seitenkinder::objekt(fuss).setTasteTextNr(i, textNr(sitzung, i)); });
    }
    // Replaces whatever the loop stored for key 3, since its picture also depends on the level. It
    // must stay before `CloseIni`, as it still reads from the file.
    std::string stufenBild;
    trap([&] { stufenBild = InputIniString("Footer", "F3", true); });
    trap([&] { f.Tasten[3].Bild = Bildname::Stufe(stufenBild, sitzung.PasswortStufe); });
    trap([&] { CloseIni(); });
}

void Fusszeilensteuerung::TastenZeigen(const Sitzung& sitzung, const Fusszeilenzustand& f,
                                       Seitenkinder& k) {
    Trap trap("UserControl_Show");
    auto& fuss = k.Fußzeile;
    const std::string motor = Bildname::Motor();
    if (trap.test([] { return mehrereMaschinen(); }))
        trap([&] {
            Seitenkinder::objekt(fuss).setTasteBild(9, Bildname::Maschine(sitzung.MaschinenBez));
        });
    trap([&] { FußzeileEin(sitzung, f, k); });
    if (trap.test([&] { return sitzung.PasswortStufe == 5; }))
        trap([&] { Seitenkinder::objekt(fuss).setTasteBild(4, motor); });
    for (uint8_t i = 1; i <= 10; ++i) {
        // Key 4 passes even when it is not configured, because its picture hangs on the level.
        // Other inactive keys are skipped and keep the picture they have.
        if (!trap.test([&] { return f.Tasten[i].Aktiv || i == 4; })) continue;
        std::string t;
        trap([&] { t = plattform::ohneRand(f.Tasten[i].Bild, " "); });
        if (!trap.test([&] { return !t.empty(); })) continue;
        if (i == 4) {
            if (trap.test([&] { return sitzung.PasswortStufe == 5; }))
                trap([&] { Seitenkinder::objekt(fuss).setTasteBild(4, motor); });
        } else if (i != 9) {
            trap([&] { Seitenkinder::objekt(fuss).setTasteBild(i, t); });
            // A configured key without a function shows its picture, disabled.
            if (TasteHatFunktion(i))
                trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(i, true); });
        }
    }
    // `Tasten` ends at index 10, so key 11 has no configured picture and gets the exit picture
    // here and in `OkEscZuruecksetzen`.
    trap([&] { Seitenkinder::objekt(fuss).setTasteBild(11, Bildname::Beenden()); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(11, true); });
}

void Fusszeilensteuerung::OkEscZuruecksetzen(Trap& trap, const Sitzung& sitzung,
                                             const Fusszeilenzustand& f, Seitenkinder& k) {
    // Key 11 stays enabled while key 10 is switched off, so the exit key remains usable after the
    // entries are settled.
    auto& fuss = k.Fußzeile;
    trap([&] { Seitenkinder::objekt(fuss).setTasteHintergrund(10, Hellgrau); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(10, false); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteBild(10, f.Tasten[10].Bild); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteBild(11, Bildname::Beenden()); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteTextNr(10, textNr(sitzung, 10)); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteTextNr(11, textNr(sitzung, 11)); });
}

// Leaves `Tasten` and the colours untouched, which is what lets `OkEscZuruecksetzen` restore the
// normal form. Key 10 is enabled here even if the configuration has it inactive.
void Fusszeilensteuerung::OkEscSetzen(Trap& trap, Seitenkinder& k) {
    auto& fuss = k.Fußzeile;
    trap([&] { Seitenkinder::objekt(fuss).setTasteBild(10, Bildname::Ok()); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteBild(11, Bildname::Esc()); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteTextNr(10, OkTextNr); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteTextNr(11, EscTextNr); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(10, true); });
    trap([&] { Seitenkinder::objekt(fuss).setTasteFreigabe(11, true); });
}

}  // namespace zyklora
