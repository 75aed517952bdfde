#include "page/Seitenaufbau.h"

#include <utility>

#include "config/PresetDatenbank.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Hintergrund.h"
#include "platform/Presetregeln.h"

namespace zyklora {

void Seitenaufbau::Uebernehmen(Zyklora& s, int zeile, const PresetDef& record) {
    Trap trap("UserControl_Show");
    const std::size_t z = static_cast<std::size_t>(zeile);
    PresetDef d = record;
    // Hours: the limits stay within what the machine's milliseconds can hold.
    if (zeile >= 1 && zeile <= 16 && s.ZeilenFormat[z] == 3)
        for (double* wert : {&d.Min, &d.Max, &d.abs_min, &d.abs_max})
            if (trap.test([&] { return *wert > MaxStunden; })) trap([&] { *wert = MaxStunden; });
    s.ZeilenDef[z] = d;
    s.ZeilenDefGebaut[z] = d;
}

void Seitenaufbau::Grenzen(Zyklora& s, int zeile) {
    Trap trap("UserControl_Show");
    const std::size_t z = static_cast<std::size_t>(zeile);
    plattform::VWSVarIn* feld = nullptr;
    trap([&] { feld = &Zyklora::kind(s.Sollwert, zeile); });
    if (feld == nullptr) return;
    // Limits only where they are known: a field without them takes nothing.
    const bool bekannt = s.ZeilenDef[z].grenzenBekannt();
    trap([&] { feld->setUntereGrenze(bekannt ? s.LimitStr(s.ZeilenDef[z].Min) : ""); });
    trap([&] { feld->setObereGrenze(bekannt ? s.LimitStr(s.ZeilenDef[z].Max) : ""); });
    // What the machine's element holds, in the field's raw unit, and the decimals it keeps.
    using plattform::Presetregeln;
    Presetregeln::Bereich bereich = Presetregeln::ZeitMs;  // also the DD counters' 32 bits
    int16_t stellen = 3;
    if (zeile <= 16) {
        const int16_t format = s.ZeilenFormat[z];
        const double teiler = format == 2 ? 60000.0 : format == 3 ? 3600000.0 : 1.0;
        bereich = {bereich.unten / teiler, bereich.oben / teiler};
    } else {
        stellen = 0;
        if (zeile >= 21 && zeile <= 28)
            bereich =
                s.ZeilenDef[z].bekannt(PresetDef::Feld::abs_min) && s.ZeilenDef[z].abs_min >= 0
                    ? Presetregeln::Zaehlerwort
                    : Presetregeln::ZaehlerwortMitVorzeichen;
    }
    trap([&] { feld->setWertebereich(std::pair{bereich.unten, bereich.oben}); });
    trap([&] { feld->setNachkommastellen(stellen); });
}

void Seitenaufbau::UserControl_Show(Zyklora& s) {
    Trap trap("UserControl_Show");
    int16_t Fundstelle = 0;

    // Definitions, limits and the right rows in use. Every row starts from nothing: a row
    // without a readable definition keeps none of an earlier build and takes no value.
    trap([&] { s.AnzahlRechts = 0; });
    trap([&] { s.DefinitionenGelesen = false; });
    trap([&] { Fundstelle = INI_Datenbank_Einlesen(s.PresetDatenbank(), s.MaschinenBez, "alle"); });
    trap([&] { s.DefinitionenGelesen = MService::DatenbankGelesen && Fundstelle > 0; });
    for (int i = 1; i <= Zyklora::MaxZeile; ++i) {
        Fundstelle = -1;
        if (i >= 1 && i <= 16) {
            trap([&] {
                Fundstelle =
                    INI_Daten_Lesen(s.MaschinenVariable("_zeiten>"), static_cast<int16_t>(i - 1));
            });
        } else if (i >= 21 && i <= 28) {
            trap([&] {
                Fundstelle =
                    INI_Daten_Lesen(s.MaschinenVariable("_zaehler>"), static_cast<int16_t>(i - 21));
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
        if (trap.test([&] { return Fundstelle > 0; }))
            trap([&] {
                Uebernehmen(s, i, MService::PresetDefs.at(static_cast<std::size_t>(Fundstelle)));
            });
        else
            trap([&] { Uebernehmen(s, i, PresetDef{}); });
        trap([&] { Grenzen(s, i); });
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

    // A page that takes no value says so where the operator looks.
    trap([&] {
        Zyklora::objekt(s.Header).setHinweis(
            s.DefinitionenGelesen
                ? std::string()
                : s.Meldungstext(Zyklora::DatenbankNichtGelesen,
                                 "The preset definitions could not be read: no value "
                                 "can be entered."));
    });

    // Values and row display.
    trap([&] { s.WerteLesen(); });
    trap([&] { s.EingabeDarstellen(false); });

    // Background, frame and separators; then the footer keys.
    trap([&] { Hintergrund::Zeichnen(s); });
    trap([&] { Fusszeilensteuerung::TastenZeigen(s); });
}

}  // namespace zyklora
