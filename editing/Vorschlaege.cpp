/*
 * Offers whole sets of setpoints as pending entries, compares two such sets, and proposes the
 * values from before the last logged write. Values travel as row number and base value, so sets
 * read from different machines and numbers from the change log can be compared directly;
 * conversion to the field's unit happens when a value is shown or entered. Nothing is written to a
 * machine here: accepted values go into the fields, are marked in Eingegeben and wait for OK or
 * ESC, as keypad entries do. Taking back a write ends in the same proposal path and therefore
 * meets the same checks.
 */
#include "editing/Vorschlaege.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "editing/Sollwerteingabe.h"
#include "editing/Werteuebertragung.h"
#include "page/Meldungstexte.h"
#include "platform/Eingabemodell.h"
#include "platform/Farben.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"

namespace zyklora {

namespace {

using plattform::Sollwert;
using plattform::Vorschlagsergebnis;
using plattform::Wert;

// The third DD row is on the page only when configured.
bool gezeigt(const Sitzung& sitzung, int zeile) {
    // The row type is tested first, so a number that is no setpoint row is refused whatever the
    // configuration says.
    if (!Zeilentabelle::istSollwertzeile(zeile)) return false;
    return sitzung.Mit3DD || zeile != Zeilentabelle::zeilen(Zeilenart::DDSollwert)[2]->nummer;
}

// The base unit of a row's machine element: milliseconds as they are, a counter's word
// unsigned on a row that cannot be negative, the DD preset as it is.
double basis(const Sitzung& sitzung, const Zeilendefinitionen& zeilen, int zeile,
             const Wert& element) {
    // Times skip feldwert, which would give the field's unit instead of the milliseconds that sets
    // are compared in.
    if (Zeilentabelle::ist(zeile, Zeilenart::Zeit)) return element.alsDouble();
    return Werteuebertragung::feldwert(sitzung, zeilen, zeile, element).alsDouble();
}

// The field value of base value `b` (whole, checked by the caller): a timer in its format's
// unit, a counter and a DD preset as they are.
Wert feldAusBasis(const Sitzung& sitzung, int zeile, double b) {
    // Inverse of basis for time rows: in format 2, 90000 ms becomes 1.5 minutes. Other formats
    // fall through and keep their milliseconds, which the display factor then scales.
    if (Zeilentabelle::ist(zeile, Zeilenart::Zeit)) {
        if (sitzung.Format(zeile) == 2) return Wert(b / Werteuebertragung::MsProMinute);
        if (sitzung.Format(zeile) == 3) return Wert(b / Werteuebertragung::MsProStunde);
    }
    return Wert(b);
}

// The fallback text, such as "row 12", serves both an unknown row and a label without a text, so a
// refusal can name its row in either case.
std::string beschriftung(const Sitzung& sitzung, const Seitenkinder& k, int zeile) {
    const Zeile* z = Zeilentabelle::finde(zeile);
    const std::string ersatz = "row " + std::to_string(zeile);
    return z ? k.text(sitzung.TextSchluessel(z->textNr()), ersatz) : ersatz;
}

// Base value `b` of row `zeile` as the row shows it, in its decimals and display unit.
std::string anzeige(const Sitzung& sitzung, const Seitenkinder& k, int zeile, double b) {
    double faktor = 1.0;
    try {
        faktor = Seitenkinder::kind(k.Sollwert, zeile).anzeigeFaktor();
    } catch (const plattform::LaufzeitFehler&) {
        // no field: the value as the machine holds it
    }
    // A base value of 1500 in a field with display factor 1000 reads 1.5. A factor of zero or
    // below is replaced by 1, which keeps the division defined.
    return plattform::Eingabemodell::zahl(feldAusBasis(sitzung, zeile, b).alsDouble() /
                                          (faktor > 0 ? faktor : 1.0));
}

bool ganz(double b) {
    // The finite test is needed because infinity equals its own floor and would otherwise pass as
    // a whole number.
    return std::isfinite(b) && std::floor(b) == b;
}

// A number text of the change log ("1500", "-25.5"); nothing for another text.
std::optional<double> zahl(const std::string& text) {
    double d = 0;
    const char* ende = text.data() + text.size();
    auto [p, fehler] = std::from_chars(text.data(), ende, d);
    // from_chars stops at the first character it cannot use, so "12abc" would yield 12 without the
    // comparison of p with the end. It also accepts "inf" and "nan", which the last test turns
    // away.
    if (text.empty() || fehler != std::errc() || p != ende || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The row of a logged element, "name[index]" or a scalar's name, on this machine; 0 for none.
int zeileVon(const Sitzung& sitzung, const std::string& element) {
    // Splits off the index, then looks for the variable whose name on this machine matches. An
    // element "x[2]" of an array whose first row is 5 gives row 7.
    std::string name = element;
    std::optional<int> index;
    if (!name.empty() && name.back() == ']') {
        const std::size_t auf = name.rfind('[');
        if (auf == std::string::npos) return 0;
        int i = -1;
        // Takes the text between the brackets: for "abc[12]" the size is 7 and the bracket is at
        // 3, so two characters are read from position 4. Digits must fill it completely; "[]" and
        // "[1a]" give no row.
        const std::string ziffern = name.substr(auf + 1, name.size() - auf - 2);
        auto [p, fehler] = std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), i);
        if (ziffern.empty() || fehler != std::errc() || p != ziffern.data() + ziffern.size())
            return 0;
        index = i;
        name.resize(auf);
    }
    for (const Sollwertvariable& v : Zeilentabelle::sollwertVariablen()) {
        if (sitzung.MaschinenVariable(v.variable) != name) continue;
        // Shape must match as well as name: a scalar logged with an index gives no row, and
        // neither does an array without one or with an index outside its elements. A negative
        // index parses as a number and is caught by the range test.
        if (v.elemente == 0) return index ? 0 : v.ersteZeile;
        if (!index || *index < 0 || *index >= v.elemente) return 0;
        return v.ersteZeile + *index;
    }
    return 0;
}

// What stops values from being offered at all, or nothing.
std::optional<std::string> hindernis(const Sitzung& sitzung, const Eingabezustand& e,
                                     Seitenkinder& k, Trap& trap) {
    if (trap.test([&] { return sitzung.EingabeErlaubt == 0; }))
        return k.text(Meldungstext::NichtErlaubt, "Input is not permitted on this panel.");
    // Tested before the panels, because a proposal on top of pending entries would mix both sets
    // under one OK, and discarding one would discard the other.
    if (e.Geaendert)
        return k.text(Meldungstext::EingabenOffen,
                      "Entries are pending: write them with OK or discard them with ESC first.");
    bool offen = true;  // a panel whose state cannot be read counts as open
    trap([&] {
        offen = Seitenkinder::objekt(k.Eingabemaske).MaskeAktiv() ||
                Seitenkinder::objekt(k.IniEingabe).IniAktiv();
    });
    if (offen) return k.text(Meldungstext::PanelOffen, "An input panel is open: close it first.");
    // Entries are never pending in limits-edit mode: a tap there edits limits, not values.
    if (e.GrenzModus)
        return k.text(Meldungstext::GrenzModusAn,
                      "Limits-edit mode is on: end it with key 4 first.");
    return std::nullopt;
}

// The reasons are appended directly to the heading, so callers start each with a line break. An
// empty text is allowed and leaves the heading alone.
Vorschlagsergebnis abgelehnt(const Seitenkinder& k, const std::string& gruende) {
    return {false, k.text(Meldungstext::NichtVorgeschlagen,
                          "The values are not offered; nothing was changed:") +
                       gruende};
}

}  // namespace

// Reads each setpoint variable once and spreads it over its rows. The result may be incomplete: a
// row is missing when it is not on the page, its variable could not be read or its element is not
// numeric. Callers must therefore look rows up by number, not by position.
std::vector<Sollwert> Vorschlaege::sollwerte(const Sitzung& sitzung,
                                             const Zeilendefinitionen& zeilen,
                                             const std::string& bezeichnung) {
    Trap trap("sollwerte");
    // Another machine's variables are the same names with its designation.
    Sitzung maschine = sitzung;
    // Changes the copy alone. Which rows are shown and how values are converted still follows the
    // session of this page.
    if (!bezeichnung.empty()) maschine.MaschinenBez = bezeichnung;
    std::vector<Sollwert> werte;
    for (const Sollwertvariable& v : Zeilentabelle::sollwertVariablen()) {
        Wert gelesen;
        // A machine that is not reachable is no fault of the page: its rows are left out.
        const bool ok = trap.gelingt([&] {
            try {
                gelesen = MGlobal::Variablen().lesen(maschine.MaschinenVariable(v.variable));
            } catch (const plattform::LaufzeitFehler& f) {
                // Other errors are thrown on to the surrounding trap and make gelingt fail. An
                // unreachable machine ends as an empty value instead, and both cases leave the
                // variable out below.
                if (f.nummer() != plattform::fehler::NichtErreichbar) throw;
                gelesen = Wert();
            }
        });
        if (!ok || gelesen.istLeer()) continue;
        for (int n = 0; n < v.zeilen(); ++n) {
            const int zeile = v.ersteZeile + n;
            if (!gezeigt(sitzung, zeile)) continue;
            // Each row has its own trap, so one element that cannot be taken does not cost the
            // variable its other rows.
            trap([&] {
                const Wert el =
                    v.elemente == 0 ? gelesen : gelesen.element(static_cast<std::size_t>(n));
                if (el.istNumerisch())
                    werte.push_back(
                        {static_cast<int16_t>(zeile), basis(sitzung, zeilen, zeile, el)});
            });
        }
    }
    return werte;
}

// Works in two passes. The first checks the values and collects either reasons or entries without
// touching a field; the second runs if no reason was found, and fills and marks the fields. Values
// the machine already holds are dropped along the way and do not count as refused.
Vorschlagsergebnis Vorschlaege::vorschlagen(const Sitzung& sitzung,
                                            const Zeilendefinitionen& zeilen,
                                            const Fusszeilenzustand& fuss, Eingabezustand& e,
                                            Wertestand& stand, Seitenkinder& k,
                                            const std::vector<Sollwert>& werte) {
    Trap trap("vorschlagen");
    if (std::optional<std::string> grund = hindernis(sitzung, e, k, trap))
        return abgelehnt(k, "\n" + *grund);
    // Every row checked before any is marked: all or nothing.
    struct Eintrag {
        int zeile;
        Wert feld;
    };
    std::vector<Eintrag> eintraege;
    std::string gruende;
    std::map<int, bool> gesehen;
    for (const Sollwert& w : werte) {
        const int zeile = w.zeile;
        const std::size_t z = static_cast<std::size_t>(zeile);
        auto ablehnen = [&](const std::string& grund) {
            gruende += "\n" + beschriftung(sitzung, k, zeile) + ": " + grund;
        };
        // The map creates a missing row as false. The first occurrence goes through the normal
        // checks, but the second adds a reason, and that refuses the whole set even if both values
        // are equal.
        if (gesehen[zeile]) {
            ablehnen(k.text(Meldungstext::ZeileDoppelt, "given more than once"));
            continue;
        }
        gesehen[zeile] = true;
        auto nichtAufSeite = [&] {
            ablehnen(k.text(Meldungstext::ZeileNichtAufSeite, "no setpoint row of this page"));
        };
        // Has to come before the uses of z below: the number comes from the caller, and this test
        // keeps it from indexing the arrays when it is no setpoint row.
        if (!Zeilentabelle::istSollwertzeile(zeile)) {
            nichtAufSeite();
            continue;
        }
        if (!ganz(w.wert)) {
            ablehnen(
                k.text(Meldungstext::KeineGanzeZahl, "no whole number of the row's base unit") +
                " (" + plattform::Eingabemodell::zahl(w.wert) + ")");
            continue;
        }
        const Wert& maschine = e.MaschinenWert[z];
        // Compared in base units and against the last value read. An outdated value proves
        // nothing, so such a row goes on to the checks below and is refused there.
        if (!stand.Veraltet[z] && maschine.istNumerisch() &&
            basis(sitzung, zeilen, zeile, maschine) == w.wert)
            continue;  // the machine holds it: nothing to enter, wherever the row is
        if (!gezeigt(sitzung, zeile) || k.Sollwert[z] == nullptr) {
            nichtAufSeite();
            continue;
        }
        if (stand.Veraltet[z] || !maschine.istNumerisch()) {
            ablehnen(
                k.text(Meldungstext::ZeileNichtAktuell, "shows no current value of the machine"));
            continue;
        }
        if (!zeilen.ZeileBekannt(zeile)) {
            ablehnen(k.text(Meldungstext::ZeileOhneGrenzen,
                            "its limits or level are unknown: it takes no value"));
            continue;
        }
        // A row is open when its level is not above the session's: Pass 2 at PasswortStufe 2 is
        // accepted, Pass 3 is not.
        if (zeilen.ZeilenDef[z].Pass > sitzung.PasswortStufe) {
            ablehnen(k.text(Meldungstext::ZeileGesperrt, "locked at your level"));
            continue;
        }
        // The keypad's own limits: the field's input limits within what the machine holds.
        const Wert feld = feldAusBasis(sitzung, zeile, w.wert);
        plattform::Eingabemodell modell = plattform::Eingabemodell::ohneGrenzen();
        trap([&] {
            modell = plattform::Eingabemodell::fuerFeld(Seitenkinder::kind(k.Sollwert, zeile));
        });
        trap([&] { modell.setEinheit(Seitenkinder::kind(k.Einheit, zeile).angezeigterText()); });
        // The value is checked as the text the keypad model shows for it, in field units, so a
        // proposal is judged by the same model as a typed entry.
        const plattform::Eingabemodell::Pruefung p = modell.pruefenGenau(modell.anzeige(feld));
        if (!p.gueltig) {
            ablehnen(p.meldung);
            continue;
        }
        eintraege.push_back({zeile, feld});
    }
    if (!gruende.empty()) return abgelehnt(k, gruende);
    // Reached when all given values match the machine, and also for an empty set. It reports
    // success, but arms no keys because there is nothing to write.
    if (eintraege.empty())
        return {true, k.text(Meldungstext::SchonAufMaschine,
                             "The machine holds these values already: nothing is pending.")};
    bool alles = true;
    for (const Eintrag& eintrag : eintraege) {
        // Here alles stands first on purpose: after one failure the remaining fields are left
        // untouched, since the set is going to be discarded anyway.
        alles = alles && trap.gelingt([&] {
            Seitenkinder::kind(k.Sollwert, eintrag.zeile).setValue(eintrag.feld);
            Seitenkinder::kind(k.Sollwert, eintrag.zeile)
                .setForeColor(plattform::farbe::Dunkelgruen);
            // Marked last within the same trap, so a field that refused its value or colour does
            // not become a pending entry that OK would write.
            e.Eingegeben[static_cast<std::size_t>(eintrag.zeile)] = true;
        });
    }
    if (!alles) {
        // Part of them marked: discarded as ESC does, so that no half of the set stays pending.
        Werteuebertragung::WerteLesen(sitzung, zeilen, fuss, e, stand, k);
        return abgelehnt(k, "");
    }
    // Sets Geaendert, so another proposal is refused until this one has been written or discarded.
    Sollwerteingabe::OkEscZeigen(e, k);
    return {true, ""};
}

// Matches the two sets by row number and returns the differences in the order of the row table,
// whatever order the sets came in. If a set names a row twice, its last value counts.
std::vector<plattform::Unterschied> Vorschlaege::vergleichen(const Sitzung& sitzung,
                                                             const Seitenkinder& k,
                                                             const std::vector<Sollwert>& links,
                                                             const std::vector<Sollwert>& rechts) {
    std::map<int, double> l, r;
    for (const Sollwert& w : links) l[w.zeile] = w.wert;
    for (const Sollwert& w : rechts) r[w.zeile] = w.wert;
    std::vector<plattform::Unterschied> unterschiede;
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        const int i = zeile.nummer;
        const auto a = l.find(i), b = r.find(i);
        if (!zeile.istSollwert() || (a == l.end() && b == r.end())) continue;
        // Compares base values rather than shown texts, so two values that look alike after
        // rounding are still listed. A row present in just one set counts as a difference and gets
        // a dash on the other side.
        if (a != l.end() && b != r.end() && a->second == b->second) continue;
        std::string einheit;
        try {
            einheit = Seitenkinder::kind(k.Einheit, i).angezeigterText();
        } catch (const plattform::LaufzeitFehler&) {
            // a row without a unit label: no unit
        }
        auto text = [&](const std::map<int, double>& seite,
                        std::map<int, double>::const_iterator w) {
            return w != seite.end() ? anzeige(sitzung, k, i, w->second) : std::string("\u2013");
        };
        unterschiede.push_back({static_cast<int16_t>(i), beschriftung(sitzung, k, i), text(l, a),
                                text(r, b), einheit});
    }
    return unterschiede;
}

// Goes from the log to a proposal in three steps: it turns the confirmed elements of the last
// write into rows, checks that the machine still holds the confirmed values, and proposes the old
// ones. A failure in any step ends it before a field is changed.
Vorschlagsergebnis Vorschlaege::letztesSchreibenZuruecknehmen(const Sitzung& sitzung,
                                                              const Zeilendefinitionen& zeilen,
                                                              const Fusszeilenzustand& fuss,
                                                              Eingabezustand& e, Wertestand& stand,
                                                              Seitenkinder& k) {
    Trap trap("letztesSchreibenZuruecknehmen");
    if (std::optional<std::string> grund = hindernis(sitzung, e, k, trap))
        return abgelehnt(k, "\n" + *grund);
    std::vector<plattform::Aenderung> schreiben;
    std::string fehler;
    try {
        schreiben = MGlobal::Aenderungen().letzterSchreibvorgang(sitzung.MaschinenBez);
    } catch (const plattform::LaufzeitFehler& f) {
        fehler = f.beschreibung();
    }
    const std::string unbrauchbar =
        k.text(Meldungstext::LogUnbrauchbar,
               "The change log cannot tell what the last write changed: nothing is taken back.");
    if (!fehler.empty()) return {false, unbrauchbar + "\n" + fehler};
    // Only what the machine confirmed was written; a refused element changed nothing.
    struct Element {
        int zeile;
        double alt, bestaetigt;
    };
    std::vector<Element> elemente;
    for (const plattform::Aenderung& a : schreiben) {
        if (a.art != plattform::Aenderung::Art::Schreiben || a.bestaetigt.empty()) continue;
        const int zeile = zeileVon(sitzung, a.element);
        const std::optional<double> alt = zahl(a.alt), bestaetigt = zahl(a.bestaetigt);
        // One element without a row or with an unreadable number ends the whole attempt, since
        // taking back the rest would restore a state that never existed.
        if (zeile == 0 || !alt || !bestaetigt)
            return {false, unbrauchbar + "\n" + a.zeile + " (" + a.element + "): " + a.alt + " / " +
                               a.bestaetigt};
        elemente.push_back({zeile, *alt, *bestaetigt});
    }
    if (elemente.empty())
        return {false, k.text(Meldungstext::KeinSchreibvorgang,
                              "The change log holds no write of this machine to take back.")};
    // The machine must hold what that write left: another panel or the machine may have
    // written since, and taking back would undo their change too.
    std::map<int, double> jetzt;
    // Read afresh from the machine rather than taken from the values the page last showed, so that
    // a change made in the meantime is noticed.
    for (const Sollwert& w : sollwerte(sitzung, zeilen, "")) jetzt[w.zeile] = w.wert;
    std::string geaendert;
    std::vector<Sollwert> vorher;
    for (const Element& el : elemente) {
        vorher.push_back({static_cast<int16_t>(el.zeile), el.alt});
        const auto w = jetzt.find(el.zeile);
        // Example: the log says 1500 became 2000. If the machine holds 2000, the row passes and
        // 1500 is proposed; if it holds 1800, the row is reported as changed. A row missing from
        // the reading fails too and is shown with a question mark.
        if (w != jetzt.end() && w->second == el.bestaetigt) continue;
        geaendert +=
            "\n" +
            plattform::einsetzen(
                k.text(Meldungstext::GeschriebenJetzt, "%1: %2 written, %3 on the machine now"),
                {beschriftung(sitzung, k, el.zeile), anzeige(sitzung, k, el.zeile, el.bestaetigt),
                 w == jetzt.end() ? std::string("?") : anzeige(sitzung, k, el.zeile, w->second)});
    }
    if (!geaendert.empty())
        return {false, k.text(Meldungstext::SeitdemGeaendert,
                              "The last write is not taken back: these rows were changed on the "
                              "machine since that write (or cannot be read):") +
                           geaendert};
    // The old values face the full set of checks again, including current limits and password
    // level, and then wait as pending entries. The write is undone on the machine when the
    // operator confirms with OK.
    return vorschlagen(sitzung, zeilen, fuss, e, stand, k, vorher);
}

}  // namespace zyklora
