#include "bench/Hostplattform.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/Plattform.h"
#include "platform/variables/InternerSpeicher.h"

namespace zyklora::bench {

using namespace plattform;

Hostplattform::Hostplattform(const std::string& ordner, bool linienDatei)
    : dienste_(std::make_unique<host::PanelDienste>(QString::fromStdString(ordner), false)) {
    linie_ = dienste_->simulierteLinie();
    laufzeit_ = &dienste_->laufzeit();
    if (linienDatei) return;
    // The host's services with one part changed: a runtime like the host's on a line without
    // a file, delivering from the event loop in the same way.
    const PanelEinstellungen& e = dienste_->einstellungen();
    InternerSpeicher::Startwerte start{e.aktuelleMaschine, e.startStufe, e.rechtsNachLinks,
                                       e.hintergrundGrafik, e.aufloesung, e.bezeichnungen};
    imSpeicher_ = std::make_shared<SimulierteLinie>(e.bezeichnungen, "");
    linie_ = imSpeicher_.get();
    eigeneLaufzeit_ = std::make_shared<VariablenLaufzeit>(
        std::make_shared<InternerSpeicher>(InternerSpeicher::ausStartwerten(start)), imSpeicher_,
        [](std::function<void()> aufgabe) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(aufgabe),
                                      Qt::QueuedConnection);
        });
    laufzeit_ = eigeneLaufzeit_.get();
    Plattform::instanz().setzeVariablen(eigeneLaufzeit_);
}

// The host's services go first: they take the runtime out of the platform.
Hostplattform::~Hostplattform() {
    dienste_.reset();
    eigeneLaufzeit_.reset();
    imSpeicher_.reset();
}

}  // namespace zyklora::bench
