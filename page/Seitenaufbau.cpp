#include "page/Seitenaufbau.h"

#include "config/PresetDatenbank.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Hintergrund.h"

namespace zyklora {

void Seitenaufbau::UserControl_Show(Zyklora& s) {
    Trap trap("UserControl_Show");
    int16_t Fundstelle = 0;

    // Definitions, limits and the right rows in use.
    trap([&] { s.AnzahlRechts = 0; });
    trap([&] { Fundstelle = INI_Datenbank_Einlesen(s.PresetDatenbank(), s.MaschinenBez, "alle"); });
    if (trap.test([&] { return Fundstelle > 0; })) {
        for (int i = 1; i <= Zyklora::MaxZeile; ++i) {
            if (i >= 1 && i <= 16) {
                trap([&] {
                    Fundstelle = INI_Daten_Lesen(s.MaschinenVariable("_zeiten>"),
                                                 static_cast<int16_t>(i - 1));
                });
                if (trap.test([&] {
                        return s.ZeilenFormat[static_cast<std::size_t>(i)] == 3 && Fundstelle > 0;
                    })) {
                    // Hours: the limits stay within what the machine's milliseconds can hold.
                    PresetDef* r = nullptr;
                    trap([&] {
                        r = &MService::PresetDefs.at(static_cast<std::size_t>(Fundstelle));
                    });
                    if (r != nullptr) {
                        for (double* wert : {&r->Min, &r->Max, &r->abs_min, &r->abs_max})
                            if (trap.test([&] { return *wert > MaxStunden; }))
                                trap([&] { *wert = MaxStunden; });
                    }
                }
            } else if (i >= 21 && i <= 28) {
                trap([&] {
                    Fundstelle = INI_Daten_Lesen(s.MaschinenVariable("_zaehler>"),
                                                 static_cast<int16_t>(i - 21));
                });
                // A right row is in use when it has a record and a caption text; rows in use
                // are counted, not located.
                if (trap.test([&] {
                        const std::string text =
                            Zyklora::objekt(s.VWLanguage).text(s.TextSchluessel(i + 10));
                        return Fundstelle > 0 && (text.empty() || text[0] != '@');
                    }))
                    trap([&] { ++s.AnzahlRechts; });
            } else if (i == 31 || i == 33 || i == 35) {
                trap([&] {
                    Fundstelle = INI_Daten_Lesen(
                        s.MaschinenVariable("_ddzaehler_" + std::to_string(i - 30) + ">"), 0);
                });
            } else {
                continue;
            }
            const std::size_t z = static_cast<std::size_t>(i);
            if (trap.test([&] { return Fundstelle > 0; }))
                trap([&] {
                    s.ZeilenDef[z] = MService::PresetDefs.at(static_cast<std::size_t>(Fundstelle));
                });
            trap([&] {
                Zyklora::kind(s.Sollwert, i).setUntereGrenze(s.LimitStr(s.ZeilenDef[z].Min));
            });
            trap([&] {
                Zyklora::kind(s.Sollwert, i).setObereGrenze(s.LimitStr(s.ZeilenDef[z].Max));
            });
        }
    }

    // Footer key configuration.
    trap([&] { Fusszeilensteuerung::TastenLesen(s); });

    // Row labels.
    for (int i = 1; i <= Zyklora::MaxZeile; ++i) {
        const std::size_t z = static_cast<std::size_t>(i);
        if (i >= 1 && i <= 16) {
            trap([&] {
                Zyklora::kind(s.Beschriftung, i).setTextSchluessel(s.TextSchluessel(i + 10));
            });
            trap([&] {
                const int16_t format = s.ZeilenFormat[z];
                Zyklora::kind(s.Einheit, i)
                    .setTextSchluessel(s.TextSchluessel(format == 3   ? 3
                                                        : format == 2 ? 2
                                                                      : 29));
            });
        } else if (i >= 21 && i <= 28) {
            if (trap.test([&] { return i <= 20 + s.AnzahlRechts; })) {
                trap([&] {
                    Zyklora::kind(s.Beschriftung, i).setTextSchluessel(s.TextSchluessel(i + 10));
                });
            } else {
                trap([&] { Zyklora::kind(s.Beschriftung, i).setTextSchluessel("-"); });
                trap([&] {
                    s.ZeilenDef[z].Pass = Sperrstufe;
                    s.ZeilenDef[z].nurSeitenstufe = true;
                });
            }
            trap([&] { Zyklora::kind(s.Einheit, i).setTextSchluessel(s.TextSchluessel(39)); });
        } else if (i == 31 || i == 33 || i == 35) {
            trap([&] {
                Zyklora::kind(s.Beschriftung, i).setTextSchluessel(s.TextSchluessel(i + 10));
            });
            trap([&] { Zyklora::kind(s.Einheit, i).setTextSchluessel(s.TextSchluessel(49)); });
        } else if (i == 32 || i == 34 || i == 36) {
            trap([&] {
                Zyklora::kind(s.DDBeschriftung, i).setTextSchluessel(s.TextSchluessel(i + 10));
            });
            trap([&] { Zyklora::kind(s.DDEinheit, i).setTextSchluessel(s.TextSchluessel(49)); });
        }
    }

    // Values and row display.
    trap([&] { s.WerteLesen(); });
    trap([&] { s.EingabeDarstellen(false); });

    // Background, frame and separators; then the footer keys.
    trap([&] { Hintergrund::Zeichnen(s); });
    trap([&] { Fusszeilensteuerung::TastenZeigen(s); });
}

}  // namespace zyklora
