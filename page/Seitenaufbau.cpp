/*
 * Builds what the page shows each time it appears: row definitions and limits come from the preset
 * database and go into the fields, followed by captions, units and the header notice.
 * DefinitionenLesen has to run before Beschriftungen and HinweisZeigen, because it fills the
 * AnzahlRechts count and the DefinitionenGelesen flag that they read from the shared
 * Zeilendefinitionen. Beschriftungen then locks the counter rows past that count and ends with the
 * column widths, which depend on the unit texts it has just set. The work is split into small
 * trapped steps, so several results are preset before a step that may fail.
 */
#include "page/Seitenaufbau.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "config/PresetDatenbank.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "page/Meldungstexte.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"

namespace zyklora {

using plattform::LaufzeitFehler;

std::string Seitenaufbau::LimitStr(const double& Zahl) {
    Trap trap("LimitStr");
    std::string ergebnis;
    trap([&] {
        // ergebnis is assigned only after the check, so a number without a three-decimal form
        // leaves it empty, the same text Grenzen passes for an unknown limit.
        const std::optional<std::string> text = plattform::dreiStellen(Zahl);
        if (!text) throw LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
        ergebnis = *text;
    });
    return ergebnis;
}

void Seitenaufbau::Uebernehmen(const Sitzung& sitzung, Zeilendefinitionen& zeilen, int zeile,
                               const PresetDef& record) {
    Trap trap("UserControl_Show");
    const std::size_t z = static_cast<std::size_t>(zeile);
    // Works on a copy so that the cap on hours does not reach the database record. 595 h are
    // 2,142,000,000 ms, under the signed 32-bit maximum of 2,147,483,647; a limit of 700 h is cut
    // to 595, while 100 h passes unchanged.
    PresetDef d = record;
    // Hours: the limits stay within what the machine's milliseconds can hold.
    if (sitzung.Format(zeile) == 3)
        for (double* wert : {&d.Min, &d.Max, &d.abs_min, &d.abs_max})
            if (trap.test([&] { return *wert > MaxStunden; })) trap([&] { *wert = MaxStunden; });
    zeilen.ZeilenDef[z] = d;
    // The second copy keeps the definition as built, since Beschriftungen later changes Pass and
    // nurSeitenstufe in ZeilenDef alone.
    zeilen.ZeilenDefGebaut[z] = d;
}

void Seitenaufbau::Grenzen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                           Seitenkinder& k, int zeile) {
    Trap trap("UserControl_Show");
    const std::size_t z = static_cast<std::size_t>(zeile);
    const Zeile* art = Zeilentabelle::finde(zeile);
    plattform::VWSVarIn* feld = nullptr;
    // kind throws for a row without a setpoint control; feld then stays null and the row is left
    // as it is.
    trap([&] { feld = &Seitenkinder::kind(k.Sollwert, zeile); });
    if (feld == nullptr || art == nullptr) return;
    // Limits only where they are known: a field without them takes nothing.
    const PresetDef& d = zeilen.ZeilenDef[z];
    const bool bekannt = d.grenzenBekannt();
    trap([&] { feld->setUntereGrenze(bekannt ? LimitStr(d.Min) : ""); });
    trap([&] { feld->setObereGrenze(bekannt ? LimitStr(d.Max) : ""); });
    // What the machine's element holds, in the field's raw unit, and the decimals it keeps.
    using plattform::Presetregeln;
    Presetregeln::Bereich bereich = Presetregeln::ZeitMs;  // also the DD counters' 32 bits
    if (art->art == Zeilenart::Zeit) {
        const int16_t format = sitzung.Format(zeile);
        // Converts the millisecond range to the field's raw unit: a bound of 7,200,000 would
        // become 120 in minutes (format 2) or 2 in hours (format 3). Other formats divide by 1,
        // because the design gives time fields milliseconds with a display factor of 1000.
        const double teiler = format == 2 ? 60000.0 : format == 3 ? 3600000.0 : 1.0;
        bereich = {bereich.unten / teiler, bereich.oben / teiler};
    } else if (art->art == Zeilenart::Zaehler) {
        // A counter gets the range without sign only when its absolute minimum is known and not
        // negative: 0 selects Zaehlerwort, while -5 or an unknown minimum selects the signed
        // range.
        bereich = d.bekannt(PresetDef::Feld::abs_min) && d.abs_min >= 0
                      ? Presetregeln::Zaehlerwort
                      : Presetregeln::ZaehlerwortMitVorzeichen;
    }
    trap([&] { feld->setWertebereich(std::pair{bereich.unten, bereich.oben}); });
    trap([&] { feld->setNachkommastellen(art->nachkommastellen()); });
}

void Seitenaufbau::DefinitionenLesen(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                     Seitenkinder& k) {
    Trap trap("UserControl_Show");
    int16_t Fundstelle = 0;
    // Count and flag are cleared before the database is touched, so a failed read leaves neither
    // from the previous showing of the page.
    trap([&] { zeilen.AnzahlRechts = 0; });
    trap([&] { zeilen.DefinitionenGelesen = false; });
    trap([&] {
        Fundstelle =
            INI_Datenbank_Einlesen(sitzung.PresetDatenbank(), sitzung.MaschinenBez, "alle");
    });
    // Fundstelle holds the result of the database read here and is reused below as a record index;
    // in both uses only values above 0 count as success.
    trap([&] { zeilen.DefinitionenGelesen = MService::DatenbankGelesen && Fundstelle > 0; });
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        if (!zeile.hatDatensatz()) continue;
        const int i = zeile.nummer;
        // Reset for each row, so that a failed lookup cannot leave the preceding row's index and
        // give this row a foreign definition.
        Fundstelle = -1;
        trap([&] {
            Fundstelle = INI_Daten_Lesen(sitzung.MaschinenVariable(zeile.variable), zeile.offset());
        });
        // A counter row is in use when it has a record and a caption text; rows in use are
        // counted, not located.
        if (zeile.art == Zeilenart::Zaehler && trap.test([&] {
                const std::string text =
                    Seitenkinder::objekt(k.VWLanguage).text(sitzung.TextSchluessel(zeile.textNr()));
                // Text keys begin with '@', so a text that still does is taken for an unresolved
                // key and the row for unused; an empty text does not rule the row out.
                return Fundstelle > 0 && (text.empty() || text[0] != '@');
            }))
            trap([&] { ++zeilen.AnzahlRechts; });
        if (trap.test([&] { return Fundstelle > 0; }))
            trap([&] {
                Uebernehmen(sitzung, zeilen, i,
                            MService::PresetDefs.at(static_cast<std::size_t>(Fundstelle)));
            });
        else
            trap([&] { Uebernehmen(sitzung, zeilen, i, PresetDef{}); });
        // Must follow Uebernehmen, because the limits are read back from ZeilenDef.
        trap([&] { Grenzen(sitzung, zeilen, k, i); });
    }
}

void Seitenaufbau::Beschriftungen(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                  Seitenkinder& k) {
    Trap trap("UserControl_Show");
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        const int i = zeile.nummer;
        const std::size_t z = static_cast<std::size_t>(i);
        const std::string beschriftung = sitzung.TextSchluessel(zeile.textNr());
        // The unit depends on the row's format, so a timer row's unit follows its configured
        // seconds, minutes or hours; other rows pass format 0.
        const std::string einheit =
            sitzung.TextSchluessel(zeile.einheitTextNr(sitzung.Format(i)));
        if (zeile.art == Zeilenart::DDIstwert) {
            trap([&] { Seitenkinder::kind(k.DDBeschriftung, i).setTextSchluessel(beschriftung); });
            trap([&] { Seitenkinder::kind(k.DDEinheit, i).setTextSchluessel(einheit); });
            continue;
        }
        // Counter rows past those in use show no caption and no operator reaches them.
        if (zeile.art != Zeilenart::Zaehler ||
            trap.test([&] { return zeile.element < zeilen.AnzahlRechts; })) {
            trap([&] { Seitenkinder::kind(k.Beschriftung, i).setTextSchluessel(beschriftung); });
        } else {
            // With AnzahlRechts at 3, elements 0 to 2 keep their captions and element 3 gets the
            // dash.
            trap([&] { Seitenkinder::kind(k.Beschriftung, i).setTextSchluessel("-"); });
            trap([&] {
                // ZeileDarstellen disables a row whose Pass exceeds the operator's level, which is
                // how this value locks it. The next DefinitionenLesen overwrites the lock along
                // with the definition.
                zeilen.ZeilenDef[z].Pass = Sperrstufe;
                zeilen.ZeilenDef[z].nurSeitenstufe = true;
            });
        }
        trap([&] { Seitenkinder::kind(k.Einheit, i).setTextSchluessel(einheit); });
    }
    Einheitenbreiten(k);
}

void Seitenaufbau::Einheitenbreiten(Seitenkinder& k) {
    Trap trap("UserControl_Show");
    // One width for the units of a column, so that its setpoints stay in line.
    for (const bool links : {true, false}) {
        struct Reihe {
            plattform::VWSIndex* einheit;
            plattform::Steuerelement* wert;
            plattform::VWSIndex* beschriftung;
        };
        // The right column mixes DD rows and setpoint rows, whose controls sit in different
        // arrays; gathering them here lets both share one width.
        std::vector<Reihe> reihen;
        for (const Zeile& zeile : Zeilentabelle::alle()) {
            if (zeile.links != links) continue;
            const std::size_t z = static_cast<std::size_t>(zeile.nummer);
            if (zeile.art == Zeilenart::DDIstwert)
                reihen.push_back({k.DDEinheit[z], k.Istwert[z], k.DDBeschriftung[z]});
            else if (zeile.istSollwert())
                reihen.push_back({k.Einheit[z], k.Sollwert[z], k.Beschriftung[z]});
        }
        float noetig = 0;
        for (const Reihe& r : reihen)
            trap([&] {
                if (r.einheit != nullptr) noetig = std::max(noetig, r.einheit->Textbreite());
            });
        for (const Reihe& r : reihen)
            trap([&] {
                // Checked before anything moves, so a row lacking one of its three controls is not
                // left half shifted.
                if (r.einheit == nullptr || r.wert == nullptr || r.beschriftung == nullptr)
                    throw plattform::LaufzeitFehler::klassisch(plattform::fehler::ObjektNichtGesetzt,
                                                               "Zyklora");
                // In whole pixels, as the page places its children.
                const float pixel = MGlobal::TwipsProPixelX > 0 ? MGlobal::TwipsProPixelX : 15;
                // Rounds up to whole pixels: for a text of 1000 twips in a unit 810 wide, 190 / 15
                // gives 12.67, so the unit grows by 13 pixels or 195 twips. A left unit at 8715
                // moves to 8520 and still ends at 9525.
                const float mehr = std::ceil((noetig - r.einheit->Width()) / pixel) * pixel;
                // Units only ever grow here, so a repeated run with the same texts changes
                // nothing, and a shorter language does not narrow them again.
                if (!(mehr > 0)) return;
                r.einheit->setLeft(r.einheit->Left() - mehr);
                r.einheit->setWidth(r.einheit->Width() + mehr);
                r.wert->setLeft(r.wert->Left() - mehr);
                // The caption gives up the space the value moves into; its width stops at zero
                // instead of turning negative.
                r.beschriftung->setWidth(std::max(0.0f, r.beschriftung->Width() - mehr));
            });
    }
}

void Seitenaufbau::HinweisZeigen(const Zeilendefinitionen& zeilen, const Wertestand& stand,
                                 Seitenkinder& k) {
    Trap trap("UserControl_Show");
    std::string hinweis;
    if (!zeilen.DefinitionenGelesen)
        hinweis = k.text(Meldungstext::DatenbankNichtGelesen,
                         "The preset definitions could not be read: no value can be entered.");
    if (stand.irgendeinVeraltet())
        hinweis += (hinweis.empty() ? "" : " ") +
                   k.text(Meldungstext::WerteNichtAktuell,
                          "The machine's values are not current: rows marked ? show no value "
                          "and take no entry until the machine's values arrive.");
    // Set even when hinweis is empty, so that a notice from an earlier showing disappears once its
    // cause is gone.
    trap([&] { Seitenkinder::objekt(k.Header).setHinweis(hinweis); });
}

}  // namespace zyklora
