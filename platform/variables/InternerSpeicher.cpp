/*
 * Keeps the panel's variables in a map from name to value and tells the channel's change handler
 * about real changes only. ausStartwerten fills a new store from the settings; afterwards values
 * come in through schreiben and out through lesen.
 */
#include "platform/variables/InternerSpeicher.h"

#include "platform/LaufzeitFehler.h"

namespace zyklora::plattform {

InternerSpeicher InternerSpeicher::ausStartwerten(const Startwerte& e) {
    InternerSpeicher speicher;
    // Seeding fills the map directly, without schreiben, and so reports no changes.
    auto setze = [&speicher](const std::string& name, Wert wert) {
        speicher.werte_[name] = std::move(wert);
    };
    setze("Ch-1.intern<.aktuelle_maschine>", e.aktuelleMaschine);
    setze("Ch-1.intern<.passwort>", e.startStufe);
    setze("Ch-1.param_client<.arabisch>", e.rechtsNachLinks);
    setze("Ch-1.param_client<.hintergrundgrafik>", e.hintergrundGrafik);
    setze("parameter<.maschinenanzahl>", static_cast<int16_t>(e.bezeichnungen.size()));
    setze("parameter<.aufloesung>", e.aufloesung);
    // Variable names count from 1 and the vector from 0: two designations give maschinenbez_1 and
    // maschinenbez_2.
    for (std::size_t n = 1; n <= e.bezeichnungen.size(); ++n)
        setze("parameter<.maschinenbez_" + std::to_string(n) + ">", e.bezeichnungen[n - 1]);
    return speicher;
}

Wert InternerSpeicher::lesen(const std::string& name) {
    // Names must match exactly, case included.
    auto it = werte_.find(name);
    if (it == werte_.end())
        throw LaufzeitFehler::klassisch(fehler::UngueltigerAufruf, "Prozessvariablen",
                                        "unknown variable '" + name + "'");
    return it->second;
}

void InternerSpeicher::schreiben(const std::string& name, const Wert& wert) {
    // try_emplace stores the value only for a new name. A new variable is reported whatever its
    // value, an existing one only when the value differs.
    auto [it, neu] = werte_.try_emplace(name, wert);
    if (!neu) {
        if (it->second == wert) return;
        it->second = wert;
    }
    // Reported after storing, so a handler that reads the variable again gets the new value.
    melden(name, wert);
}

}  // namespace zyklora::plattform
