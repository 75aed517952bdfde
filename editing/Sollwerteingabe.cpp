/*
 * Turns a touch on a setpoint field into an entry: one of two panels is opened on the row, and the
 * input panel's events later mark, end or take back that entry. EingabeZeile carries the row from
 * the touch to those events and goes back to 0 when the panel closes. Eingegeben holds the pending
 * mark of each row, while Geaendert says for the page as a whole that something is pending and so
 * decides whether closing the panel leads to OK and ESC or to the normal footer. Most steps run in
 * a Trap call of their own, so the steps after a failing one are still attempted.
 */
#include "editing/Sollwerteingabe.h"

#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "editing/Werteuebertragung.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Meldungstexte.h"
#include "page/Zeilendarstellung.h"
#include "platform/Farben.h"

namespace zyklora {

// Passes three gates before it changes anything: input must be permitted and neither panel may be
// active. It then disables the setpoint fields and branches on GrenzModus: the input panel is
// opened directly, the limits panel after its limits have been loaded in full.
void Sollwerteingabe::Sollwert_MouseDown(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                         Fusszeilenzustand& fuss, Eingabezustand& e,
                                         const Wertestand& stand, Seitenkinder& k, int16_t index) {
    using namespace MGlobal;
    Trap trap("Sollwert_MouseDown");
    if (trap.test([&] { return sitzung.EingabeErlaubt == 0; })) {
        trap([&] { Meldung(Seitenkinder::objekt(k.VWLanguage).text(Meldungstext::NichtErlaubt)); });
        return;
    }
    // Both flags are read before deciding, so a flag that cannot be read is reported.
    bool maskeOffen = false, iniOffen = false;
    trap([&] { maskeOffen = Seitenkinder::objekt(k.Eingabemaske).MaskeAktiv(); });
    trap([&] { iniOffen = Seitenkinder::objekt(k.IniEingabe).IniAktiv(); });
    if (maskeOffen || iniOffen) return;  // a panel is open already
    for (const Zeile& zeile : Zeilentabelle::alle())
        if (zeile.istSollwert())
            trap([&] { Seitenkinder::kind(k.Sollwert, zeile.nummer).setEnabled(false); });
    // The panels open over the other column than the row's.
    const Zeile* zeile = Zeilentabelle::finde(index);
    // A row missing from the table is placed by its number: up to AnzahlZeiten it counts as left.
    // A left row puts either panel at 9600, any other row puts the input panel at 4200 and the
    // limits panel at 0, each times FaktorX.
    const bool links = zeile != nullptr ? zeile->links : index <= Zeilentabelle::AnzahlZeiten;
    if (!e.GrenzModus) {
        auto& maske = k.Eingabemaske;
        // Must be set before the panel is shown, since the panel's change event carries no row
        // number and marks whatever row stands here.
        trap([&] { e.EingabeZeile = index; });
        trap([&] {
            Seitenkinder::objekt(maske).setMaskeFeld(&Seitenkinder::kind(k.Sollwert, index));
        });
        // The panel names the row and its unit as the row shows them, in the page's language.
        std::string beschriftung, einheit;
        trap([&] { beschriftung = Seitenkinder::kind(k.Beschriftung, index).angezeigterText(); });
        trap([&] { einheit = Seitenkinder::kind(k.Einheit, index).angezeigterText(); });
        trap([&] { Seitenkinder::objekt(maske).setMaskeZeile(beschriftung, einheit); });
        trap([&] { Seitenkinder::objekt(maske).setLeft((links ? 9600 : 4200) * FaktorX); });
        trap([&] { Seitenkinder::objekt(maske).setMaskeAktiv(true); });
        trap([&] { Seitenkinder::objekt(maske).setVisible(true); });
        trap([&] { Fusszeilensteuerung::FußzeileAus(fuss, k); });
        return;
    }
    auto& ini = k.IniEingabe;
    // The limits panel never offers another row's limits: each member is loaded on its own,
    // and when one of them fails, or the row's definition is not known, the panel stays shut.
    const bool bekannt = zeilen.ZeileBekannt(index);
    // The range test guards the table access. An index outside 1 to MaxZeile gets an empty
    // definition, so the loading below can run without reading past the table.
    const PresetDef d = index >= 1 && index <= Zeilentabelle::MaxZeile
                            ? zeilen.ZeilenDef[static_cast<std::size_t>(index)]
                            : PresetDef{};
    const bool zaehler = Zeilentabelle::ist(index, Zeilenart::Zaehler);
    // Only the current limits of a time row in seconds travel in milliseconds.
    const bool ms = Zeilentabelle::ist(index, Zeilenart::Zeit) && sitzung.Format(index) != 2 &&
                    sitzung.Format(index) != 3;
    // No row is current while the panel is being loaded. AktZeile gets the index further down,
    // after all members have been accepted, so the early return leaves it at 0.
    trap([&] { e.AktZeile = 0; });
    bool geladen = true;
    // The statement runs before geladen is consulted. With the operands swapped, the first failure
    // would skip the remaining members, and their errors would go unreported.
    auto laden = [&](auto&& anweisung) { geladen = trap.gelingt(anweisung) && geladen; };
    laden([&] { Seitenkinder::objekt(ini).setIniFeld(&Seitenkinder::kind(k.Sollwert, index)); });
    laden([&] { Seitenkinder::objekt(ini).setIniParam1(zaehler ? "param_w1" : "param_l1"); });
    laden([&] { Seitenkinder::objekt(ini).setIniParam2(zaehler ? "param_w2" : "param_l2"); });
    // For a time row whose format is neither 2 nor 3, a Min of 5 is passed as 5000. The absolute
    // limits below are passed unscaled in either case.
    laden([&] { Seitenkinder::objekt(ini).setIniMin(ms ? d.Min * 1000 : d.Min); });
    laden([&] { Seitenkinder::objekt(ini).setIniMax(ms ? d.Max * 1000 : d.Max); });
    laden([&] { Seitenkinder::objekt(ini).setIniAbsMin(d.abs_min); });
    laden([&] { Seitenkinder::objekt(ini).setIniAbsMax(d.abs_max); });
    laden([&] { Seitenkinder::objekt(ini).setIniPass(d.Pass); });
    if (!bekannt || !geladen) {
        trap([&] {
            MGlobal::Meldung(k.text(
                bekannt ? Meldungstext::GrenzenNichtGeladen : Meldungstext::DefinitionUnbekannt,
                bekannt ? "The limits panel could not be loaded with this row's limits; it stays "
                          "closed."
                        : "The preset database holds no readable limits or level for this row. "
                          "Correct its record with zyklora-presets."));
        });
        // The fields were disabled above and no panel opens whose closing would redraw them, so
        // the redraw has to happen here before returning.
        trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, true); });
        return;
    }
    trap([&] { e.AktZeile = index; });
    trap([&] { Seitenkinder::objekt(ini).setLeft((links ? 9600 : 0) * FaktorX); });
    trap([&] { Seitenkinder::objekt(ini).setIniAktiv(true); });
    trap([&] { Seitenkinder::objekt(ini).setVisible(true); });
    trap([&] { Seitenkinder::objekt(ini).SetFocus(); });
    trap([&] { Fusszeilensteuerung::FußzeileAus(fuss, k); });
}

void Sollwerteingabe::Eingabemaske_EingabeAenderung(Eingabezustand& e, Seitenkinder& k) {
    Trap trap("Eingabemaske_EingabeAenderung");
    // Only a value the input panel changed is an entry: OK writes exactly these rows.
    trap([&] {
        // With no row in entry EingabeZeile is 0, which fails this test: no mark is set and the
        // array is not indexed.
        if (e.EingabeZeile >= 1 && e.EingabeZeile <= Zeilentabelle::MaxZeile)
            e.Eingegeben[static_cast<std::size_t>(e.EingabeZeile)] = true;
    });
    trap([&] { OkEscZeigen(e, k); });
}

// Sets the page-wide pending state and switches the keys to match. It is also called when a panel
// closes and when values are proposed, so it has to bear being repeated while entries are already
// pending. The Trap keeps the name of the change event for these callers too.
void Sollwerteingabe::OkEscZeigen(Eingabezustand& e, Seitenkinder& k) {
    Trap trap("Eingabemaske_EingabeAenderung");
    trap([&] { e.Geaendert = true; });
    Fusszeilensteuerung::OkEscSetzen(trap, k);
    trap([&] { e.OkEscAktiv = true; });
}

void Sollwerteingabe::Eingabemaske_Eingabefertig(const Sitzung& sitzung,
                                                 const Zeilendefinitionen& zeilen,
                                                 const Fusszeilenzustand& fuss, Eingabezustand& e,
                                                 const Wertestand& stand, Seitenkinder& k) {
    Trap trap("Eingabemaske_Eingabefertig");
    trap([&] { Seitenkinder::objekt(k.Eingabemaske).setMaskeAktiv(false); });
    trap([&] { Seitenkinder::objekt(k.Eingabemaske).setVisible(false); });
    trap([&] { e.EingabeZeile = 0; });
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, true); });
    // Geaendert covers all rows, not just the one being closed. If row 3 was changed earlier and
    // row 5 is now closed untouched, OK and ESC stay, because row 3 still waits to be written.
    if (trap.test([&] { return e.Geaendert; }))
        trap([&] { OkEscZeigen(e, k); });
    else
        trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
}

// Takes back the entry of one row and leaves those of other rows alone. The outcome for the page
// depends on what is still marked afterwards, so the marks are counted after the row's own mark
// has been dealt with.
void Sollwerteingabe::Eingabemaske_Maschinenwert(const Sitzung& sitzung,
                                                 const Zeilendefinitionen& zeilen,
                                                 const Fusszeilenzustand& fuss, Eingabezustand& e,
                                                 Wertestand& stand, Seitenkinder& k) {
    Trap trap("Eingabemaske_Maschinenwert");
    // Copied because EingabeZeile is reset to 0 further down.
    const int zeile = e.EingabeZeile;
    if (zeile >= 1 && zeile <= Zeilentabelle::MaxZeile) {
        const std::size_t z = static_cast<std::size_t>(zeile);
        const plattform::Wert maschine = e.MaschinenWert[z];
        // Without a value read the row keeps its entry: nothing known to put back.
        if (!maschine.istNumerisch()) {
            trap([&] {
                MGlobal::Meldung(k.text(Meldungstext::MaschinenwertUnbekannt,
                                        "The machine's value of this row is not known: the "
                                        "entry stays pending."));
            });
        } else if (trap.gelingt([&] {
                       // The mark is cleared on success alone. If the field does not take the
                       // value, it keeps its colour and its mark, and the entry remains pending.
                       Seitenkinder::kind(k.Sollwert, zeile)
                           .setValue(Werteuebertragung::feldwert(sitzung, zeilen, zeile, maschine));
                   })) {
            trap([&] {
                Seitenkinder::kind(k.Sollwert, zeile).setForeColor(plattform::farbe::Schwarz);
            });
            e.Eingegeben[z] = false;
        }
    }
    // With rows 3 and 5 pending, taking back row 3 leaves this true through row 5, and OK and ESC
    // stay. Taking back row 5 as well makes it false, and the page returns to its normal state.
    bool offen = false;
    for (bool eingegeben : e.Eingegeben) offen = offen || eingegeben;
    trap([&] { Seitenkinder::objekt(k.Eingabemaske).setMaskeAktiv(false); });
    trap([&] { Seitenkinder::objekt(k.Eingabemaske).setVisible(false); });
    trap([&] { e.EingabeZeile = 0; });
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, true); });
    if (offen) {
        trap([&] { OkEscZeigen(e, k); });
    } else {
        // Geaendert has to fall together with the last mark: left set, it would bring OK and ESC
        // back at the next closing of the panel and keep proposals refused as if entries were
        // pending.
        trap([&] { e.Geaendert = false; });
        trap([&] { e.OkEscAktiv = false; });
        Fusszeilensteuerung::OkEscZuruecksetzen(trap, sitzung, fuss, k);
        trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
    }
    // What the machine holds now: changes of the row while it was entered were not shown.
    stand.NeuLesenFaellig = true;
}

}  // namespace zyklora
