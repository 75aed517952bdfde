#include "editing/Werteuebertragung.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "editing/Sollwerteingabe.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Meldungstexte.h"
#include "page/Seitenaufbau.h"
#include "page/Zeilendarstellung.h"
#include "platform/Eingabemodell.h"
#include "platform/Farben.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"

namespace zyklora {

namespace {

using plattform::Wert;

using plattform::LaufzeitFehler;

// Runs `anweisung` in the trap; false (reported) when it failed. The first error of the line
// (not reachable, a conflict, a refusal) is kept in `ursache`, so the operator hears why.
template <class Anweisung>
bool erfassen(Trap& trap, std::optional<LaufzeitFehler>& ursache, Anweisung&& anweisung) {
    return trap.gelingt([&] {
        try {
            anweisung();
        } catch (const LaufzeitFehler& f) {
            const int32_t n = f.nummer();
            if (!ursache && (n == plattform::fehler::NichtErreichbar ||
                             n == plattform::fehler::Konflikt || n == plattform::fehler::Abgewiesen))
                ursache = f;
            throw;
        }
    });
}

// Reads one machine variable for showing it; false when it could not be read, so that the steps
// using it are skipped instead of working on the value of another variable. A machine that is
// not reachable is no fault of the page, and the marked rows and the header say it, so that is
// not reported; other errors are.
bool lesenZumZeigen(Trap& trap, const std::string& name, Wert& werte) {
    return trap.gelingt([&] {
        try {
            werte = MGlobal::Variablen().lesen(name);
        } catch (const LaufzeitFehler& f) {
            if (f.nummer() != plattform::fehler::NichtErreichbar) throw;
            werte = Wert();
        }
    }) && !werte.istLeer();
}

void schreiben(const std::string& name, const Wert& wert) {
    int16_t status = 0;
    MGlobal::Variablen().schreiben(name, wert, status);
}

// A setpoint variable of the machine with its full name.
struct Variable {
    std::string name;
    Sollwertvariable art;
    int ersteZeile() const { return art.ersteZeile; }
    int16_t elemente() const { return art.elemente; }
};

std::vector<Variable> variablen(const Sitzung& sitzung) {
    std::vector<Variable> v;
    for (const Sollwertvariable& a : Zeilentabelle::sollwertVariablen())
        v.push_back({sitzung.MaschinenVariable(a.variable), a});
    return v;
}

// The rows the variable fills.
int anzahl(const Variable& v) {
    return v.art.zeilen();
}

Wert element(const Variable& v, const Wert& wert, int zeile) {
    return v.elemente() == 0 ? wert
                             : wert.element(static_cast<std::size_t>(zeile - v.ersteZeile()));
}

bool gleich(const Wert& a, const Wert& b) {
    return a.istNumerisch() && b.istNumerisch() && a.alsDouble() == b.alsDouble();
}

// Shows the variable's rows as read (`gelesen`), each remembered as read, or, when it could not
// be read, marked as not current: "?" instead of an old value, and nothing of them is taken
// later as if it were the machine's. With `eingegebeneLassen` entered rows stay as they are.
// Rows whose value or mark changed are added to `geaendert`.
void zeigen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen, Eingabezustand& e,
            Wertestand& stand, Seitenkinder& k, Trap& trap, const Variable& v, bool gelesen,
            const Wert& werte, bool eingegebeneLassen, std::vector<int>& geaendert) {
    for (int n = 0; n < anzahl(v); ++n) {
        const int zeile = v.ersteZeile() + n;
        const std::size_t z = static_cast<std::size_t>(zeile);
        if (eingegebeneLassen && e.Eingegeben[z]) continue;
        const bool warVeraltet = stand.Veraltet[z];
        const Wert vorher = e.MaschinenWert[z];
        e.MaschinenWert[z] = Wert();
        stand.Veraltet[z] = true;  // until its value is shown
        if (gelesen)
            trap([&] {
                const Wert el = element(v, werte, zeile);
                Seitenkinder::kind(k.Sollwert, zeile)
                    .setValue(Werteuebertragung::feldwert(sitzung, zeilen, zeile, el));
                e.MaschinenWert[z] = el;
                stand.Veraltet[z] = false;
            });
        if (stand.Veraltet[z]) trap([&] { Seitenkinder::kind(k.Sollwert, zeile).setValue(Wert("?")); });
        if (warVeraltet != stand.Veraltet[z] || !gleich(vorher, e.MaschinenWert[z]))
            geaendert.push_back(zeile);
    }
}

// Reads the variable into the fields of its rows (see `zeigen`). False when it could not be read.
bool lesenUndZeigen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen, Eingabezustand& e,
                    Wertestand& stand, Seitenkinder& k, Trap& trap, const Variable& v, Wert& werte) {
    std::vector<int> geaendert;
    const bool gelesen = lesenZumZeigen(trap, v.name, werte);
    zeigen(sitzung, zeilen, e, stand, k, trap, v, gelesen, werte, false, geaendert);
    return gelesen;
}

std::string zeilenText(const Sitzung& sitzung, const Seitenkinder& k, int zeile) {
    return k.text(sitzung.TextSchluessel(Zeilentabelle::finde(zeile)->textNr()),
                  "row " + std::to_string(zeile));
}

// An element as the row shows it, in the row's unit; "?" for one not known.
std::string anzeigeText(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                        const Seitenkinder& k, int zeile, const Wert& element) {
    if (!element.istNumerisch()) return "?";
    try {
        return plattform::Eingabemodell::zahl(
            Werteuebertragung::feldwert(sitzung, zeilen, zeile, element).alsDouble() /
            Seitenkinder::kind(k.Sollwert, zeile).anzeigeFaktor());
    } catch (const plattform::LaufzeitFehler&) {
        return "?";
    }
}

// An element in the row's base unit as the change log keeps it, exact: ms for a timer in any
// format, a counter unsigned on a row that cannot be negative (as the row shows it), a plain
// number text; empty for one not known.
std::string basisText(const Sitzung& sitzung, const Zeilendefinitionen& zeilen, int zeile,
                      const Wert& element) {
    if (!element.istNumerisch()) return "";
    const Wert w = Zeilentabelle::ist(zeile, Zeilenart::Zaehler)
                       ? Werteuebertragung::feldwert(sitzung, zeilen, zeile, element)
                       : element;
    return plattform::zahlTextOhneExponent(w.alsDouble());
}

// The row's unit as the page shows it; empty when it has no unit label.
std::string einheitText(const Seitenkinder& k, int zeile) {
    try {
        return Seitenkinder::kind(k.Einheit, zeile).angezeigterText();
    } catch (const LaufzeitFehler&) {
        return "";
    }
}

// The variable's element of row `zeile` as the log names it: the full name, with "[index]" for
// an array's element.
std::string elementName(const Variable& v, int zeile) {
    return v.elemente() == 0 ? v.name : v.name + "[" + std::to_string(zeile - v.ersteZeile()) + "]";
}

}  // namespace

Wert Werteuebertragung::maschinenElement(const Sitzung& sitzung, int zeile, const Wert& v) {
    if (Zeilentabelle::ist(zeile, Zeilenart::Zeit)) {
        const int16_t format = sitzung.Format(zeile);
        double ms = v.alsDouble();
        if (format == 2) ms *= MsProMinute;
        if (format == 3) ms *= MsProStunde;
        return Wert(Wert(ms).alsLong());
    }
    if (Zeilentabelle::ist(zeile, Zeilenart::Zaehler)) {
        // Counters travel as 16-bit words: 40000 becomes -25536; more than a word holds is an
        // overflow, never a wrapped value.
        using plattform::Presetregeln;
        const double d = v.alsDouble();
        if (!(d >= Presetregeln::ZaehlerwortMitVorzeichen.unten &&
              d <= Presetregeln::Zaehlerwort.oben))
            throw plattform::LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora",
                                                       "a counter holds -32768 ... 65535");
        return Wert(Wert(d > 32767 ? d - 65536 : d).alsInteger());
    }
    return Wert(v.alsLong());
}

Wert Werteuebertragung::feldwert(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                 int zeile, const Wert& e) {
    if (Zeilentabelle::ist(zeile, Zeilenart::Zeit)) {
        const int16_t format = sitzung.Format(zeile);
        if (format == 2) return Wert(e.alsDouble() / MsProMinute);
        if (format == 3) return Wert(e.alsDouble() / MsProStunde);
        return e;
    }
    if (Zeilentabelle::ist(zeile, Zeilenart::Zaehler)) {
        // The machine keeps counters as 16-bit words, written as such above 32767: a row that
        // cannot hold negative values shows the word unsigned, as it was entered.
        if (e.alsDouble() < 0 && zeilen.ZeilenDef[static_cast<std::size_t>(zeile)].abs_min >= 0)
            return Wert(static_cast<int32_t>(e.alsLong() + 65536));
        return e;
    }
    return e;
}

void Werteuebertragung::WerteLesen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                   const Fusszeilenzustand& fuss, Eingabezustand& e,
                                   Wertestand& stand, Seitenkinder& k) {
    Trap trap("WerteLesen");
    Wert Werte;
    trap([&] { e.Geaendert = false; });
    trap([&] { e.Eingegeben.fill(false); });
    stand.NeuLesenFaellig = false;
    Fusszeilensteuerung::OkEscZuruecksetzen(trap, sitzung, fuss, k);
    for (const Variable& v : variablen(sitzung))
        lesenUndZeigen(sitzung, zeilen, e, stand, k, trap, v, Werte);
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
    trap([&] { Seitenaufbau::HinweisZeigen(zeilen, stand, k); });
    trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
}

void Werteuebertragung::WerteAuffrischen(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                         Eingabezustand& e, Wertestand& stand, Seitenkinder& k) {
    Trap trap("WerteAuffrischen");
    stand.NeuLesenFaellig = false;
    std::vector<int> geaendert;
    for (const Variable& v : variablen(sitzung)) {
        Wert werte;
        const bool gelesen = lesenZumZeigen(trap, v.name, werte);
        zeigen(sitzung, zeilen, e, stand, k, trap, v, gelesen, werte, true, geaendert);
    }
    // Only the rows that changed: a row marked red after an OK keeps its mark while the
    // machine holds what it held then.
    for (int zeile : geaendert)
        trap([&] { Zeilendarstellung::ZeileDarstellen(sitzung, zeilen, stand, k, zeile, false); });
    trap([&] { Seitenaufbau::HinweisZeigen(zeilen, stand, k); });
}

void Werteuebertragung::WerteNichtGeschrieben(Eingabezustand& e, Seitenkinder& k,
                                              const std::optional<LaufzeitFehler>& ursache) {
    Trap trap("Fußzeile_TasteClick");
    trap([&] { Sollwerteingabe::OkEscZeigen(e, k); });
    const int32_t nummer = ursache ? ursache->nummer() : 0;
    std::string text;
    if (nummer == plattform::fehler::NichtErreichbar)
        text = k.text(Meldungstext::NichtErreichbar,
                      "The machine is not reachable: the values were not written. They are "
                      "still pending: OK tries again once the machine is reachable, ESC "
                      "discards them.");
    else if (nummer == plattform::fehler::Abgewiesen)
        text = k.text(Meldungstext::Abgewiesen,
                      "The machine refused the values; nothing was written. They are still "
                      "pending: OK tries again, ESC reads the machine's values back. The "
                      "machine's reason:") +
               "\n" + ursache->beschreibung();
    else
        text = k.text(Meldungstext::NichtGeschrieben,
                      "The values could not be written to the machine. They are still pending: "
                      "OK tries again, ESC reads the machine's values back.");
    trap([&] { MGlobal::Meldung(text); });
}

bool Werteuebertragung::WerteSchreiben(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                       const Fusszeilenzustand& fuss, Eingabezustand& e,
                                       Wertestand& stand, Seitenkinder& k) {
    Trap trap("WerteSchreiben");
    trap([&] { e.NachOkMeldung.clear(); });
    // Why the line did not take the values, as far as it said.
    std::optional<LaufzeitFehler> ursache;
    const std::vector<Variable> vars = variablen(sitzung);
    auto text = [&](int zeile, const Wert& element) {
        return anzeigeText(sitzung, zeilen, k, zeile, element);
    };
    // A row changed on the machine since the page read it, one line of a question or a
    // refusal: the value read, the one on the machine now and the operator's entry, if any.
    auto geaendertZeile = [&](int zeile, const Wert& gelesen, const Wert& jetzt,
                              const Wert* eingegeben) {
        const std::string name = zeilenText(sitzung, k, zeile);
        return "\n" + (eingegeben != nullptr
                           ? plattform::einsetzen(
                                 k.text(Meldungstext::GelesenJetztEingegeben,
                                        "%1: %2 read, %3 on the machine now, %4 entered"),
                                 {name, text(zeile, gelesen), text(zeile, jetzt),
                                  text(zeile, *eingegeben)})
                           : plattform::einsetzen(
                                 k.text(Meldungstext::GelesenJetzt,
                                        "%1: %2 read, %3 on the machine now"),
                                 {name, text(zeile, gelesen), text(zeile, jetzt)}));
    };
    struct Schritt {
        const Variable* variable;
        Wert vorher;  // what the machine holds now
        Wert neu;
        bool schreiben = false;
        bool geschrieben = false;
    };
    std::vector<Schritt> schritte;
    // Per row the machine's element the operator knows of: as the page read it, or as a question
    // showed it. A row the machine changed beyond that is overwritten only when agreed.
    std::array<Wert, Zeilentabelle::MaxZeile + 1> bekannt = e.MaschinenWert;
    std::vector<plattform::Aenderung> aenderungen;
    std::vector<std::pair<std::size_t, int>> stellen;  // per entry: its step and row
    bool pruefen = false;
    for (int runde = 0;; ++runde) {
        for (int frage = 0;; ++frage) {
            // The machine's variables as they are now: what the operator did not enter stays.
            schritte.clear();
            bool alles = true;
            std::string geaendertAufMaschine;
            std::vector<std::pair<int, Wert>> jetztBekannt;
            std::vector<int> unlesbar;
            for (const Variable& v : vars) {
                Schritt sch{&v, Wert(), Wert()};
                bool eingegeben = false;
                for (int n = 0; n < anzahl(v); ++n)
                    eingegeben =
                        eingegeben || e.Eingegeben[static_cast<std::size_t>(v.ersteZeile() + n)];
                // A variable without entries need not be readable: it is not written. Its rows not
                // entered show no old value as current either.
                if (!erfassen(trap, ursache, [&] { sch.vorher = MGlobal::Variablen().lesen(v.name); })) {
                    alles = alles && !eingegeben;
                    zeigen(sitzung, zeilen, e, stand, k, trap, v, false, Wert(), true, unlesbar);
                    continue;
                }
                sch.neu = sch.vorher;
                for (int n = 0; n < anzahl(v); ++n) {
                    const int zeile = v.ersteZeile() + n;
                    const std::size_t z = static_cast<std::size_t>(zeile);
                    if (!e.Eingegeben[z]) continue;
                    alles = trap.gelingt([&] {
                        const Wert el = maschinenElement(
                            sitzung, zeile, Seitenkinder::kind(k.Sollwert, zeile).value());
                        if (v.elemente() == 0)
                            sch.neu = el;
                        else
                            sch.neu.setzeElement(static_cast<std::size_t>(n), el);
                        sch.schreiben = true;
                    }) && alles;
                    const Wert jetzt = element(v, sch.vorher, zeile);
                    if (gleich(jetzt, bekannt[z])) continue;
                    jetztBekannt.emplace_back(zeile, jetzt);
                    const Wert eingegeben = element(v, sch.neu, zeile);
                    geaendertAufMaschine += geaendertZeile(zeile, bekannt[z], jetzt, &eingegeben);
                }
                schritte.push_back(sch);
            }
            for (int zeile : unlesbar)
                trap([&] { Zeilendarstellung::ZeileDarstellen(sitzung, zeilen, stand, k, zeile, true); });
            if (!unlesbar.empty()) trap([&] { Seitenaufbau::HinweisZeigen(zeilen, stand, k); });
            if (!alles || frage > 3) {  // a machine that keeps changing them is not overwritten
                WerteNichtGeschrieben(e, k, ursache);
                return false;
            }
            if (geaendertAufMaschine.empty()) break;
            bool ueberschreiben = false;
            trap([&] {
                ueberschreiben = MGlobal::Frage(
                    k.text(Meldungstext::AufMaschineGeaendert,
                           "These entries were changed on the machine since the page read them. "
                           "Overwrite them with the entries?") +
                    geaendertAufMaschine);
            });
            if (!ueberschreiben) return false;  // still pending, nothing written
            // The question may have stood open a while: read again, so that nothing written comes
            // from a stale read, and ask again about what changed meanwhile.
            for (const auto& [zeile, wert] : jetztBekannt)
                bekannt[static_cast<std::size_t>(zeile)] = wert;
        }
        // What the OK changes: one log entry per entered element the machine holds differently.
        // Exactly these are reviewed and logged; an entry equal to the machine's value changes
        // nothing and is no entry of the log.
        aenderungen.clear();
        stellen.clear();
        std::vector<plattform::Meldungen::Pruefzeile> pruefliste;
        for (std::size_t i = 0; i < schritte.size(); ++i) {
            const Schritt& sch = schritte[i];
            if (!sch.schreiben) continue;
            const Variable& v = *sch.variable;
            for (int n = 0; n < anzahl(v); ++n) {
                const int zeile = v.ersteZeile() + n;
                if (!e.Eingegeben[static_cast<std::size_t>(zeile)]) continue;
                const Wert alt = element(v, sch.vorher, zeile), neu = element(v, sch.neu, zeile);
                if (gleich(alt, neu)) continue;
                plattform::Aenderung a;
                a.art = plattform::Aenderung::Art::Schreiben;
                a.maschine = sitzung.MaschinenBez;
                a.zeile = zeilenText(sitzung, k, zeile);
                a.element = elementName(v, zeile);
                a.alt = basisText(sitzung, zeilen, zeile, alt);
                a.neu = basisText(sitzung, zeilen, zeile, neu);
                const std::string einheit = einheitText(k, zeile);
                a.einheit = Zeilentabelle::ist(zeile, Zeilenart::Zeit) ? "ms" : einheit;
                pruefliste.push_back({a.zeile, text(zeile, alt), text(zeile, neu), einheit});
                aenderungen.push_back(std::move(a));
                stellen.emplace_back(i, zeile);
            }
        }

        // The review: the operator sees what will change and confirms it, or nothing is written.
        pruefen = false;
        if (!trap.gelingt([&] { pruefen = MGlobal::Umgebung().VorSchreibenPruefen(); })) {
            WerteNichtGeschrieben(e, k, ursache);  // whether to ask is not known: not written
            return false;
        }
        if (pruefen) {
            if (aenderungen.empty()) {
                // Nothing to confirm: the entries are what the machine holds, and the page shows
                // that instead of keeping entries that change nothing.
                trap([&] {
                    MGlobal::Meldung(k.text(Meldungstext::NichtsZuSchreiben,
                                            "The entries are the values the machine holds: nothing "
                                            "changes and nothing is written. The page shows the "
                                            "machine's values."));
                });
                WerteLesen(sitzung, zeilen, fuss, e, stand, k);
                return false;
            }
            bool bestaetigt = false;
            trap([&] {
                bestaetigt =
                    MGlobal::Pruefen(k.text(Meldungstext::VorSchreibenPruefen,
                                            "These values will be written to the machine. Write them?"),
                                     pruefliste);
            });
            if (!bestaetigt) return false;  // still pending, nothing written
            // The list stood open with the event loop running: another panel may have written
            // meanwhile. The whole variables go out, so any element changed since they were read
            // would be overwritten unseen: read again, ask again about entered rows that changed,
            // and show the list again.
            bool unveraendert = true;
            for (const Schritt& sch : schritte) {
                if (!sch.schreiben) continue;
                Wert jetzt;
                if (!erfassen(trap, ursache,
                              [&] { jetzt = MGlobal::Variablen().lesen(sch.variable->name); }) ||
                    !(jetzt == sch.vorher))
                    unveraendert = false;
            }
            if (!unveraendert) {
                if (runde >= 3) {  // a machine that keeps changing them is not overwritten
                    WerteNichtGeschrieben(e, k, ursache);
                    return false;
                }
                continue;
            }
        }
        break;
    }

    // The log takes the entries before anything is sent: a change it cannot record is not made.
    std::unique_ptr<plattform::Aenderungen::Vorgang> vorgang;
    if (!aenderungen.empty()) {
        std::string meldung;
        trap.gelingt([&] { vorgang = MGlobal::Aenderungen().beginnen(aenderungen, meldung); });
        if (!vorgang) {
            if (meldung.empty())
                meldung = k.text(Meldungstext::ProtokollVerweigert,
                                 "The change log can not take the change, so it is not made.");
            trap([&] { Sollwerteingabe::OkEscZeigen(e, k); });
            trap([&] {
                MGlobal::Meldung(meldung + "\n" +
                                 k.text(Meldungstext::NichtProtokolliert,
                                        "The values were not written. They are still pending: OK "
                                        "tries again, ESC reads the machine's values back."));
            });
            return false;
        }
    }
    // Concludes the log's entries with what `ergebnis` gives each (its step and row); false and
    // the log's message in `protokollMeldung` when the log could not store them.
    std::string protokollMeldung;
    auto mitProtokollGrund = [&](const std::string& text) {
        return protokollMeldung.empty() ? text : text + "\n" + protokollMeldung;
    };
    auto abschliessen = [&](auto&& ergebnis) {
        if (!vorgang) return true;
        std::vector<plattform::Aenderung> mitErgebnis = aenderungen;
        for (std::size_t i = 0; i < mitErgebnis.size(); ++i)
            ergebnis(mitErgebnis[i], stellen[i].first, stellen[i].second);
        bool gespeichert = false;
        trap([&] { gespeichert = vorgang->abschliessen(mitErgebnis, protokollMeldung); });
        vorgang.reset();
        return gespeichert;
    };
    // The first error of the write, whatever it was: the reason the log gives for a refusal.
    std::optional<LaufzeitFehler> grundFehler;
    auto mitGrund = [&](auto&& anweisung) {
        try {
            anweisung();
        } catch (const LaufzeitFehler& f) {
            if (!grundFehler) grundFehler = f;
            throw;
        }
    };
    // The machine did not take the values: each entry is logged as refused, with its reason.
    auto abgewiesen = [&] {
        // The panel's own kinds of refusal by name, so the log view can say them in the
        // operator's language; what the line said stays behind, for the export.
        const int32_t nummer = grundFehler ? grundFehler->nummer() : 0;
        const char* art = nummer == plattform::fehler::NichtErreichbar
                              ? plattform::Aenderung::NichtErreichbar
                          : nummer == plattform::fehler::Konflikt ? plattform::Aenderung::Konflikt
                                                                  : nullptr;
        const std::string grund =
            !grundFehler ? std::string(plattform::Aenderung::NichtGenommen)
            : art        ? std::string(art) + ": " + grundFehler->beschreibung()
                         : grundFehler->beschreibung();
        if (!abschliessen([&](plattform::Aenderung& a, std::size_t, int) { a.grund = grund; }))
            trap([&] {
                MGlobal::Meldung(mitProtokollGrund(
                    k.text(Meldungstext::AblehnungNichtProtokolliert,
                           "The change log could not store the machine's refusal.")));
            });
    };

    bool alles = true;

    // Not taken: the entries stay pending, and the operator hears why. When the machine refused
    // because values changed since they were read (another panel wrote), the page reads them
    // again, names the rows that changed and offers to show the machine's values.
    auto nichtGenommen = [&] {
        if (!ursache || ursache->nummer() != plattform::fehler::Konflikt) {
            WerteNichtGeschrieben(e, k, ursache);
            return;
        }
        std::string liste;
        for (const Schritt& sch : schritte) {
            const Variable& v = *sch.variable;
            Wert jetzt;
            if (!lesenZumZeigen(trap, v.name, jetzt)) continue;
            for (int n = 0; n < anzahl(v); ++n) {
                const int zeile = v.ersteZeile() + n;
                const Wert gelesen = element(v, sch.vorher, zeile), auf = element(v, jetzt, zeile);
                if (gleich(gelesen, auf)) continue;
                const Wert eingegeben = element(v, sch.neu, zeile);
                liste += geaendertZeile(zeile, gelesen, auf,
                                        e.Eingegeben[static_cast<std::size_t>(zeile)]
                                            ? &eingegeben
                                            : nullptr);
            }
        }
        trap([&] { Sollwerteingabe::OkEscZeigen(e, k); });
        bool ansehen = false;
        trap([&] {
            ansehen = MGlobal::Frage(
                k.text(Meldungstext::Konflikt,
                       "The machine refused the values: they were changed on the machine since "
                       "the page read them (another panel or the machine wrote). Nothing was "
                       "written; the entries are still pending.") +
                liste + "\n\n" +
                k.text(Meldungstext::KonfliktFrage,
                       "Show the machine's values now? Yes discards the entries, No keeps them "
                       "pending."));
        });
        if (ansehen) WerteLesen(sitzung, zeilen, fuss, e, stand, k);
    };

    // All or nothing as the machine sees it.
    trap([&] { MGlobal::Variablen().gruppeBeginnen(); });
    for (Schritt& sch : schritte) {
        if (!sch.schreiben || !alles) continue;
        alles = erfassen(trap, ursache, [&] {
            mitGrund([&] { schreiben(sch.variable->name, sch.neu); });
            sch.geschrieben = true;
        });
    }
    if (alles) {
        if (!erfassen(trap, ursache,
                      [&] { mitGrund([&] { MGlobal::Variablen().gruppeBeenden(true); }); })) {
            abgewiesen();
            nichtGenommen();
            return false;
        }
    } else {
        abgewiesen();
        bool zurueck = true;
        for (Schritt& sch : schritte) {
            if (!sch.geschrieben) continue;
            zurueck = trap.gelingt([&] { schreiben(sch.variable->name, sch.vorher); }) && zurueck;
        }
        trap([&] { MGlobal::Variablen().gruppeBeenden(false); });
        if (zurueck) {
            nichtGenommen();
        } else {
            trap([&] { e.Geaendert = true; });
            trap([&] {
                MGlobal::Meldung(k.text(
                    Meldungstext::TeilweiseGeschrieben,
                    "The values could not be written, and putting back what the machine held "
                    "failed too: the machine may hold part of the entries. ESC reads what it "
                    "holds."));
            });
        }
        return false;
    }

    // Written: read back what the machine holds, which the log confirms.
    std::vector<std::pair<bool, Wert>> zurueck(schritte.size());
    for (std::size_t i = 0; i < schritte.size(); ++i)
        zurueck[i].first = lesenZumZeigen(trap, schritte[i].variable->name, zurueck[i].second);
    const bool protokolliert = abschliessen([&](plattform::Aenderung& a, std::size_t i, int zeile) {
        if (zurueck[i].first)
            a.bestaetigt = basisText(sitzung, zeilen, zeile,
                                     element(*schritte[i].variable, zurueck[i].second, zeile));
        // Written but not read back: no value is claimed, and no refusal either. "?" keeps the
        // write from being taken for a refused one (undo compares against it and refuses).
        if (a.bestaetigt.empty()) {
            a.bestaetigt = "?";
            a.grund = plattform::Aenderung::NichtZurueckgelesen;
        }
    });
    if (!protokolliert) {
        // A change the log does not hold is not kept: the machine gets back what it held, all
        // or nothing, and the entries stay pending.
        bool zurueckGestellt = trap.gelingt([&] { MGlobal::Variablen().gruppeBeginnen(); });
        const bool gruppe = zurueckGestellt;
        for (Schritt& sch : schritte) {
            if (!sch.geschrieben || !zurueckGestellt) continue;
            zurueckGestellt = trap.gelingt([&] { schreiben(sch.variable->name, sch.vorher); });
        }
        if (gruppe) {
            if (zurueckGestellt)
                zurueckGestellt = trap.gelingt([&] { MGlobal::Variablen().gruppeBeenden(true); });
            else
                trap([&] { MGlobal::Variablen().gruppeBeenden(false); });
        }
        trap([&] { Sollwerteingabe::OkEscZeigen(e, k); });
        trap([&] {
            MGlobal::Meldung(mitProtokollGrund(
                zurueckGestellt
                     ? k.text(Meldungstext::ProtokollZurueckgesetzt,
                              "The machine took the values, but the change log could not store "
                              "the change: the machine got back the values it held. The entries "
                              "are still pending: OK tries again, ESC reads the machine's values "
                              "back.")
                     : k.text(Meldungstext::ProtokollNichtZurueckgesetzt,
                              "The machine took the values, but the change log could not store "
                              "the change, and putting back what the machine held failed too: "
                              "the machine may hold the entries without a log entry. ESC reads "
                              "what it holds.")));
        });
        return false;
    }

    // The page shows what the machine holds now, and says where that is not what was entered.
    trap([&] { e.Geaendert = false; });
    Fusszeilensteuerung::OkEscZuruecksetzen(trap, sitzung, fuss, k);
    std::vector<int> abweichend;
    for (std::size_t i = 0; i < schritte.size(); ++i) {
        const Schritt& sch = schritte[i];
        const Variable& v = *sch.variable;
        const auto& [zurueckGelesen, jetzt] = zurueck[i];
        std::vector<int> gezeigt;
        zeigen(sitzung, zeilen, e, stand, k, trap, v, zurueckGelesen, jetzt, false, gezeigt);
        if (!sch.geschrieben) continue;
        // A row not read back is not shown as if the machine held it.
        for (int n = 0; n < anzahl(v); ++n) {
            const int zeile = v.ersteZeile() + n;
            if (e.Eingegeben[static_cast<std::size_t>(zeile)] &&
                (!zurueckGelesen || !gleich(element(v, jetzt, zeile), element(v, sch.neu, zeile))))
                abweichend.push_back(zeile);
        }
    }
    trap([&] { e.Eingegeben.fill(false); });
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
    trap([&] { Seitenaufbau::HinweisZeigen(zeilen, stand, k); });
    trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
    if (!abweichend.empty()) {
        std::string liste;
        for (int zeile : abweichend) {
            trap([&] { Seitenkinder::kind(k.Sollwert, zeile).setForeColor(plattform::farbe::Rot); });
            liste += "\n" + zeilenText(sitzung, k, zeile) + ": " +
                     text(zeile, e.MaschinenWert[static_cast<std::size_t>(zeile)]);
        }
        // Shown by the caller once the change notice is out: the machine holds the values
        // whatever the operator does with the box.
        trap([&] {
            e.NachOkMeldung = k.text(Meldungstext::AndersGeschrieben,
                                     "The machine holds other values than entered (marked red):") +
                              liste;
        });
    }
    return true;
}

}  // namespace zyklora
