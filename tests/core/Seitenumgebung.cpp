/*
 * Sets up and takes down the surroundings of a page test: module state, platform, container and
 * page. The module's state outlives a single test, so it is reset both before and after each one.
 */
#include "tests/core/Seitenumgebung.h"

#include "core/Dienste.h"
#include "core/Fehlerbericht.h"
#include "core/Skalierung.h"
#include "platform/Wert.h"

namespace zyklora::test {

void modulZuruecksetzen() {
    MGlobal::Fehlermelder.reset();
    MGlobal::FehlerAnzahl = 0;
    MGlobal::UmgebungFreigeben();
    MGlobal::Aufloesung = 0;
    MGlobal::AufloesungStr.clear();
    MGlobal::FaktorX = MGlobal::FaktorY = 0;
    MGlobal::TwipsProPixelX = MGlobal::TwipsProPixelY = 0;
    MGlobal::Arabisch = false;
}

Seitentest::Seitentest() { modulZuruecksetzen(); }

// The page goes before the container it was given by reference. The module then drops its display
// and environment while the platform still exists, so the platform must go last.
Seitentest::~Seitentest() {
    seite.reset();
    container.reset();
    modulZuruecksetzen();
    plattform.reset();
}

void Seitentest::starten(std::unique_ptr<plattform::QtSeitenContainer> c) {
    // Keeps a platform the test has already created and prepared.
    if (!plattform) plattform = std::make_unique<TestPlattform>(panel);
    container = c ? std::move(c) : std::make_unique<plattform::QtSeitenContainer>();
    seite = std::make_unique<Zyklora>(*container);
    seite->UserControl_Initialize();
}

std::vector<std::string> Seitentest::berichte() const {
    std::vector<std::string> liste;
    if (!plattform) return liste;
    for (const auto& b : plattform->protokoll().fehlerberichte())
        liste.push_back(b.prozedur + ":" + plattform::Wert(b.nummer).alsString());
    return liste;
}

}  // namespace zyklora::test
