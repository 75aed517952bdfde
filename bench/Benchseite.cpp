/*
 * Brings a page up in the constructor, from the folder's files to the first paint, and takes it
 * down again in reverse order.
 */
#include "bench/Benchseite.h"

#include "core/Fehlerbericht.h"
#include "tests/fixtures/Malzaehler.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::bench {

Benchseite::Benchseite(const std::function<void(const test::Testpanel&)>& ordner, bool linienDatei,
                       const std::function<void(Hostplattform&)>& dienste) {
    ordner(panel);
    // A fresh module state: the environment service of an earlier folder must not stay.
    test::modulZuruecksetzen();
    plattform = std::make_unique<Hostplattform>(panel.ordner(), linienDatei);
    if (dienste) dienste(*plattform);
    container = std::make_unique<plattform::QtSeitenContainer>();
    seite = std::make_unique<Zyklora>(*container);
    // Set up before show(), so that the first paints are not missed.
    test::Malzaehler maler(container.get());
    seite->UserControl_Initialize();
    container->show();
    seite->UserControl_Resize();
    seite->UserControl_Show();
    bereit_ = maler.abwartenAlleSichtbaren(5000) && MGlobal::FehlerAnzahl == 0;
}

Benchseite::~Benchseite() {
    // Resetting by hand lets the module state be cleared after page, container and platform are
    // gone; the members' own destruction would come too late.
    seite.reset();
    container.reset();
    plattform.reset();
    test::modulZuruecksetzen();
}

// Null when the child is not a QWidget.
QWidget* Benchseite::widget(plattform::Steuerelement* kind) {
    return dynamic_cast<QWidget*>(kind);
}

}  // namespace zyklora::bench
