#include "editing/Werteuebertragung.h"

#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "core/Zyklora.h"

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
    bool gelesen = false;
    trap([&] {
        werte = MGlobal::Variablen().lesen(name);
        gelesen = true;
    });
    return gelesen;
}

void schreiben(const std::string& name, const Wert& wert) {
    int16_t status = 0;
    MGlobal::Variablen().schreiben(name, wert, status);
}

}  // namespace

void Werteuebertragung::WerteLesen(Zyklora& s) {
    Trap trap("WerteLesen");
    Wert Werte;
    trap([&] { s.Geaendert = false; });
    fusszeileZuruecksetzen(s, trap);
    if (lesen(trap, s.MaschinenVariable("_zeiten>"), Werte)) {
        for (uint8_t k = 0; k <= 15; ++k) {
            const int i = k + 1;
            const int16_t format = s.ZeilenFormat[static_cast<std::size_t>(i)];
            trap([&] {
                if (format == 2)
                    Zyklora::kind(s.Sollwert, i)
                        .setValue(Wert(Werte.element(k).alsDouble() / MsProMinute));
                else if (format == 3)
                    Zyklora::kind(s.Sollwert, i)
                        .setValue(Wert(Werte.element(k).alsDouble() / MsProStunde));
                else
                    Zyklora::kind(s.Sollwert, i).setValue(Werte.element(k));
            });
        }
    }
    if (lesen(trap, s.MaschinenVariable("_zaehler>"), Werte)) {
        for (uint8_t k = 0; k <= 7; ++k)
            trap([&] {
                Wert v = Werte.element(k);
                // The machine keeps counters as 16-bit words, written as such above 32767: a row
                // that cannot hold negative values shows the word unsigned, as it was entered.
                if (v.alsDouble() < 0 && s.ZeilenDef[static_cast<std::size_t>(k + 21)].abs_min >= 0)
                    v = Wert(static_cast<int32_t>(v.alsLong() + 65536));
                Zyklora::kind(s.Sollwert, k + 21).setValue(v);
            });
    }
    for (int n : {1, 3, 5}) {
        if (lesen(trap, s.MaschinenVariable("_ddzaehler_" + std::to_string(n) + ">"), Werte))
            trap([&] { Zyklora::kind(s.Sollwert, 30 + n).setValue(Werte); });
    }
    trap([&] { s.EingabeDarstellen(false); });
    trap([&] { s.FußzeileFreigabe(true); });
}

bool Werteuebertragung::WerteSchreiben(Zyklora& s) {
    Trap trap("WerteSchreiben");
    Wert Werte;
    bool alles = true;
    // A step that fails counts: its value did not reach the machine.
    auto schritt = [&](auto&& anweisung) {
        trap([&] {
            try {
                anweisung();
            } catch (...) {
                alles = false;
                throw;
            }
        });
    };
    trap([&] { s.Geaendert = false; });
    fusszeileZuruecksetzen(s, trap);
    // The machine's current array is the template the fields are copied into.
    if (!lesen(trap, s.MaschinenVariable("_zeiten>"), Werte))
        alles = false;
    else {
        for (uint8_t k = 0; k <= 15; ++k) {
            const int i = k + 1;
            const int16_t format = s.ZeilenFormat[static_cast<std::size_t>(i)];
            schritt([&] {
                const Wert v = Zyklora::kind(s.Sollwert, i).value();
                if (format == 2)
                    Werte.setzeElement(k, Wert(v.alsDouble() * MsProMinute));
                else if (format == 3)
                    Werte.setzeElement(k, Wert(v.alsDouble() * MsProStunde));
                else
                    Werte.setzeElement(k, v);
            });
        }
        schritt([&] { schreiben(s.MaschinenVariable("_zeiten>"), Werte); });
    }
    if (!lesen(trap, s.MaschinenVariable("_zaehler>"), Werte))
        alles = false;
    else {
        for (uint8_t k = 0; k <= 7; ++k) {
            schritt([&] {
                const Wert v = Zyklora::kind(s.Sollwert, k + 21).value();
                // Counters travel as 16-bit words: 40000 becomes -25536.
                if (v.alsDouble() > 32767)
                    Werte.setzeElement(k, Wert((65536 - v.alsDouble()) * -1));
                else
                    Werte.setzeElement(k, v);
            });
        }
        schritt([&] { schreiben(s.MaschinenVariable("_zaehler>"), Werte); });
    }
    for (int n : {1, 3, 5}) {
        // Read and write as one: a field that cannot be read writes nothing.
        schritt([&] {
            schreiben(s.MaschinenVariable("_ddzaehler_" + std::to_string(n) + ">"),
                      Zyklora::kind(s.Sollwert, 30 + n).value());
        });
    }
    trap([&] { s.EingabeDarstellen(false); });
    trap([&] { s.FußzeileFreigabe(true); });
    // What did not reach the machine stays pending.
    if (!alles) s.Geaendert = true;
    return alles;
}

}  // namespace zyklora
