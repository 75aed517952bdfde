#include "core/Dienste.h"

#include <memory>

#include "platform/Plattform.h"

namespace zyklora::MGlobal {

namespace {
std::unique_ptr<plattform::Umgebung> umgebung;
}

plattform::ProzessVariablen& Variablen() {
    return plattform::Plattform::instanz().variablen();
}

plattform::Umgebung& Umgebung() {
    if (!umgebung) umgebung = plattform::Plattform::instanz().erzeugeUmgebung();
    return *umgebung;
}

bool UmgebungVorhanden() {
    return umgebung != nullptr;
}

void UmgebungFreigeben() {
    umgebung.reset();
}

void Meldung(const std::string& text) {
    plattform::Plattform::instanz().meldungen().zeige(text);
}

}  // namespace zyklora::MGlobal
