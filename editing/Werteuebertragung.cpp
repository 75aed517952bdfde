#include "editing/Werteuebertragung.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "platform/Eingabemodell.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"

namespace zyklora {

namespace {

using plattform::Wert;

// Keys 10 and 11 back from OK and ESC to their normal pictures and texts, key 10 disabled.
void fusszeileZuruecksetzen(Zyklora& s, Trap& trap) {
    auto& fuss = s.Fußzeile;
    trap([&] { Zyklora::objekt(fuss).setTasteHintergrund(10, 0xC0C0C0); });
    trap([&] { Zyklora::objekt(fuss).setTasteFreigabe(10, false); });
    trap([&] { Zyklora::objekt(fuss).setTasteBild(10, s.Tasten[10].Bild); });
    trap([&] {
        Zyklora::objekt(fuss).setTasteBild(11,
                                           "Standard\\F_Exit_" + MGlobal::AufloesungStr + ".gif");
    });
    trap([&] {
        Zyklora::objekt(fuss).setTasteTextNr(10, Wert(1010 + 100 * s.Maschine).alsInteger());
    });
    trap([&] {
        Zyklora::objekt(fuss).setTasteTextNr(11, Wert(1011 + 100 * s.Maschine).alsInteger());
    });
}

// Reads one machine variable; false (reported) when it could not be read, so that the steps
// using it are skipped instead of working on the value of another variable.
bool lesen(Trap& trap, const std::string& name, Wert& werte) {
    return trap.gelingt([&] { werte = MGlobal::Variablen().lesen(name); });
}

void schreiben(const std::string& name, const Wert& wert) {
    int16_t status = 0;
    MGlobal::Variablen().schreiben(name, wert, status);
}

// The machine variables of the page: the time array, the counter array, three DD setpoints.
struct Variable {
    std::string name;
    int ersteZeile;  // row of element 0
    int elemente;    // 0: a single value
};

std::vector<Variable> variablen(const Zyklora& s) {
    return {{s.MaschinenVariable("_zeiten>"), 1, 16},
            {s.MaschinenVariable("_zaehler>"), 21, 8},
            {s.MaschinenVariable("_ddzaehler_1>"), 31, 0},
            {s.MaschinenVariable("_ddzaehler_3>"), 33, 0},
            {s.MaschinenVariable("_ddzaehler_5>"), 35, 0}};
}

// The rows the variable fills.
int anzahl(const Variable& v) {
    return v.elemente == 0 ? 1 : v.elemente;
}

Wert element(const Variable& v, const Wert& wert, int zeile) {
    return v.elemente == 0 ? wert : wert.element(static_cast<std::size_t>(zeile - v.ersteZeile));
}

bool gleich(const Wert& a, const Wert& b) {
    return a.istNumerisch() && b.istNumerisch() && a.alsDouble() == b.alsDouble();
}

// Reads the variable into the fields of its rows, each remembered as read. A variable that
// cannot be read leaves its rows without a value read: nothing of them is taken later as if it
// were the machine's. False when it could not be read.
bool lesenUndZeigen(Zyklora& s, Trap& trap, const Variable& v, Wert& werte) {
    for (int k = 0; k < anzahl(v); ++k)
        s.MaschinenWert[static_cast<std::size_t>(v.ersteZeile + k)] = Wert();
    if (!lesen(trap, v.name, werte)) return false;
    for (int k = 0; k < anzahl(v); ++k) {
        const int zeile = v.ersteZeile + k;
        trap([&] {
            const Wert e = element(v, werte, zeile);
            Zyklora::kind(s.Sollwert, zeile).setValue(Werteuebertragung::feldwert(s, zeile, e));
            s.MaschinenWert[static_cast<std::size_t>(zeile)] = e;
        });
    }
    return true;
}

std::string zeilenText(const Zyklora& s, int zeile) {
    return s.Meldungstext(s.TextSchluessel(zeile + 10).c_str(), "row " + std::to_string(zeile));
}

// An element as the row shows it, in the row's unit; "?" for one not known.
std::string anzeigeText(Zyklora& s, int zeile, const Wert& element) {
    if (!element.istNumerisch()) return "?";
    try {
        return plattform::Eingabemodell::zahl(
            Werteuebertragung::feldwert(s, zeile, element).alsDouble() /
            Zyklora::kind(s.Sollwert, zeile).anzeigeFaktor());
    } catch (const plattform::LaufzeitFehler&) {
        return "?";
    }
}

}  // namespace

Wert Werteuebertragung::maschinenElement(const Zyklora& s, int zeile, const Wert& v) {
    if (zeile >= 1 && zeile <= 16) {
        const int16_t format = s.ZeilenFormat[static_cast<std::size_t>(zeile)];
        double ms = v.alsDouble();
        if (format == 2) ms *= MsProMinute;
        if (format == 3) ms *= MsProStunde;
        return Wert(Wert(ms).alsLong());
    }
    if (zeile >= 21 && zeile <= 28) {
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

Wert Werteuebertragung::feldwert(const Zyklora& s, int zeile, const Wert& e) {
    if (zeile >= 1 && zeile <= 16) {
        const int16_t format = s.ZeilenFormat[static_cast<std::size_t>(zeile)];
        if (format == 2) return Wert(e.alsDouble() / MsProMinute);
        if (format == 3) return Wert(e.alsDouble() / MsProStunde);
        return e;
    }
    if (zeile >= 21 && zeile <= 28) {
        // The machine keeps counters as 16-bit words, written as such above 32767: a row that
        // cannot hold negative values shows the word unsigned, as it was entered.
        if (e.alsDouble() < 0 && s.ZeilenDef[static_cast<std::size_t>(zeile)].abs_min >= 0)
            return Wert(static_cast<int32_t>(e.alsLong() + 65536));
        return e;
    }
    return e;
}

void Werteuebertragung::WerteLesen(Zyklora& s) {
    Trap trap("WerteLesen");
    Wert Werte;
    trap([&] { s.Geaendert = false; });
    trap([&] { s.Eingegeben.fill(false); });
    fusszeileZuruecksetzen(s, trap);
    for (const Variable& v : variablen(s)) lesenUndZeigen(s, trap, v, Werte);
    trap([&] { s.EingabeDarstellen(false); });
    trap([&] { s.FußzeileFreigabe(true); });
}

bool Werteuebertragung::WerteSchreiben(Zyklora& s) {
    Trap trap("WerteSchreiben");
    trap([&] { s.NachOkMeldung.clear(); });
    const std::vector<Variable> vars = variablen(s);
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
    std::array<Wert, Zyklora::MaxZeile + 1> bekannt = s.MaschinenWert;
    for (int frage = 0;; ++frage) {
        // The machine's variables as they are now: what the operator did not enter stays.
        schritte.clear();
        bool alles = true;
        std::string geaendertAufMaschine;
        std::vector<std::pair<int, Wert>> jetztBekannt;
        for (const Variable& v : vars) {
            Schritt sch{&v, Wert(), Wert()};
            bool eingegeben = false;
            for (int k = 0; k < anzahl(v); ++k)
                eingegeben = eingegeben || s.Eingegeben[static_cast<std::size_t>(v.ersteZeile + k)];
            // A variable without entries need not be readable: it is not written.
            if (!lesen(trap, v.name, sch.vorher)) {
                alles = alles && !eingegeben;
                continue;
            }
            sch.neu = sch.vorher;
            for (int k = 0; k < anzahl(v); ++k) {
                const int zeile = v.ersteZeile + k;
                const std::size_t z = static_cast<std::size_t>(zeile);
                if (!s.Eingegeben[z]) continue;
                alles = trap.gelingt([&] {
                    const Wert e =
                        maschinenElement(s, zeile, Zyklora::kind(s.Sollwert, zeile).value());
                    if (v.elemente == 0)
                        sch.neu = e;
                    else
                        sch.neu.setzeElement(static_cast<std::size_t>(k), e);
                    sch.schreiben = true;
                }) && alles;
                const Wert jetzt = element(v, sch.vorher, zeile);
                if (gleich(jetzt, bekannt[z])) continue;
                jetztBekannt.emplace_back(zeile, jetzt);
                geaendertAufMaschine +=
                    "\n" + zeilenText(s, zeile) + ": " + anzeigeText(s, zeile, bekannt[z]) +
                    " read, " + anzeigeText(s, zeile, jetzt) + " on the machine now, " +
                    anzeigeText(s, zeile, element(v, sch.neu, zeile)) + " entered";
            }
            schritte.push_back(sch);
        }
        if (!alles || frage > 3) {  // a machine that keeps changing them is not overwritten
            s.WerteNichtGeschrieben();
            return false;
        }
        if (geaendertAufMaschine.empty()) break;
        bool ueberschreiben = false;
        trap([&] {
            ueberschreiben = MGlobal::Frage(
                s.Meldungstext(Zyklora::AufMaschineGeaendert,
                               "These entries were changed on the machine since the page read "
                               "them. Overwrite them with the entries?") +
                geaendertAufMaschine);
        });
        if (!ueberschreiben) return false;  // still pending, nothing written
        // The question may have stood open a while: read again, so that nothing written comes
        // from a stale read, and ask again about what changed meanwhile.
        for (const auto& [zeile, wert] : jetztBekannt)
            bekannt[static_cast<std::size_t>(zeile)] = wert;
    }
    bool alles = true;

    // All or nothing as the machine sees it.
    trap([&] { MGlobal::Variablen().gruppeBeginnen(); });
    for (Schritt& sch : schritte) {
        if (!sch.schreiben || !alles) continue;
        alles = trap.gelingt([&] {
            schreiben(sch.variable->name, sch.neu);
            sch.geschrieben = true;
        });
    }
    if (alles) {
        if (!trap.gelingt([&] { MGlobal::Variablen().gruppeBeenden(true); })) {
            s.WerteNichtGeschrieben();
            return false;
        }
    } else {
        bool zurueck = true;
        for (Schritt& sch : schritte) {
            if (!sch.geschrieben) continue;
            zurueck = trap.gelingt([&] { schreiben(sch.variable->name, sch.vorher); }) && zurueck;
        }
        trap([&] { MGlobal::Variablen().gruppeBeenden(false); });
        if (zurueck) {
            s.WerteNichtGeschrieben();
        } else {
            trap([&] { s.Geaendert = true; });
            trap([&] {
                MGlobal::Meldung(s.Meldungstext(
                    Zyklora::TeilweiseGeschrieben,
                    "The values could not be written, and putting back what the machine held "
                    "failed too: the machine may hold part of the entries. ESC reads what it "
                    "holds."));
            });
        }
        return false;
    }

    // Written: the page shows what the machine holds now, and says where that is not what was
    // entered.
    trap([&] { s.Geaendert = false; });
    fusszeileZuruecksetzen(s, trap);
    std::vector<int> abweichend;
    for (Schritt& sch : schritte) {
        const Variable& v = *sch.variable;
        Wert jetzt;
        const bool zurueckGelesen = lesenUndZeigen(s, trap, v, jetzt);
        if (!sch.geschrieben) continue;
        // A row not read back is not shown as if the machine held it.
        for (int k = 0; k < anzahl(v); ++k) {
            const int zeile = v.ersteZeile + k;
            if (s.Eingegeben[static_cast<std::size_t>(zeile)] &&
                (!zurueckGelesen || !gleich(element(v, jetzt, zeile), element(v, sch.neu, zeile))))
                abweichend.push_back(zeile);
        }
    }
    trap([&] { s.Eingegeben.fill(false); });
    trap([&] { s.EingabeDarstellen(false); });
    trap([&] { s.FußzeileFreigabe(true); });
    if (!abweichend.empty()) {
        std::string liste;
        for (int zeile : abweichend) {
            trap([&] { Zyklora::kind(s.Sollwert, zeile).setForeColor(Rot); });
            liste += "\n" + zeilenText(s, zeile) + ": " +
                     anzeigeText(s, zeile, s.MaschinenWert[static_cast<std::size_t>(zeile)]);
        }
        // Shown by the caller once the change notice is out: the machine holds the values
        // whatever the operator does with the box.
        trap([&] {
            s.NachOkMeldung = s.Meldungstext(Zyklora::AndersGeschrieben,
                                             "The machine holds other values than entered "
                                             "(marked red):") +
                              liste;
        });
    }
    return true;
}

}  // namespace zyklora
