#include "core/Dienste.h"

#include "platform/Plattform.h"

namespace zyklora::MGlobal {

plattform::ProzessVariablen& Variablen() {
    return plattform::Plattform::instanz().variablen();
}

// The environment service is the platform's, one per process: a host that installs the
// services of another panel folder replaces it.
plattform::Umgebung& Umgebung() {
    return plattform::Plattform::instanz().umgebung();
}

plattform::Aenderungen& Aenderungen() {
    return plattform::Plattform::instanz().aenderungen();
}

void Meldung(const std::string& text) {
    plattform::Plattform::instanz().meldungen().zeige(text);
}

bool Frage(const std::string& text) {
    return plattform::Plattform::instanz().meldungen().frage(text);
}

bool Pruefen(const std::string& text, const std::vector<plattform::Meldungen::Pruefzeile>& zeilen) {
    return plattform::Plattform::instanz().meldungen().pruefen(text, zeilen);
}

}  // namespace zyklora::MGlobal
