/*
 * Joins a fixed stem, the shared `MGlobal::AufloesungStr` and an extension into a picture name;
 * the OK and ESC names carry no resolution.
 */
#include "page/Bildnamen.h"

#include "core/Skalierung.h"

namespace zyklora::Bildname {

std::string Beenden() {
    return "Standard\\F_Exit_" + MGlobal::AufloesungStr + ".gif";
}
std::string Leer() {
    return "Standard\\empty_" + MGlobal::AufloesungStr + ".gif";
}
std::string Motor() {
    return "Standard\\F_engine_" + MGlobal::AufloesungStr + ".gif";
}
std::string Maschine(const std::string& bezeichnung) {
    return "Standard\\Machinesymbol_" + bezeichnung + "_" + MGlobal::AufloesungStr + ".gif";
}
// Neither folder nor separator is added, so `basis` brings its own: "Standard\F3_" at level 5
// begins "Standard\F3_5_".
std::string Stufe(const std::string& basis, int stufe) {
    return basis + std::to_string(stufe) + "_" + MGlobal::AufloesungStr + ".gif";
}
std::string Ok() {
    return "Standard\\OK.wmf";
}
std::string Esc() {
    return "Standard\\ESC.wmf";
}
std::string Hintergrund() {
    return "Standard\\service_" + MGlobal::AufloesungStr + ".bmp";
}

}  // namespace zyklora::Bildname
