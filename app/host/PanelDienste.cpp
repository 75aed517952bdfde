#include "app/host/PanelDienste.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include "platform/Plattform.h"
#include "platform/qt/Fehleranzeige.h"
#include "platform/qt/QtBild.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/services/SprachTabelle.h"
#include "platform/services/UmgebungsDienst.h"
#include "platform/variables/InternerSpeicher.h"

namespace zyklora::host {

using namespace plattform;

namespace {

// What the settings put into the panel's internal variables at start: the store below knows
// nothing of the settings file, only these values.
InternerSpeicher::Startwerte startwerte(const PanelEinstellungen& e) {
    InternerSpeicher::Startwerte w;
    w.aktuelleMaschine = e.aktuelleMaschine;
    w.startStufe = e.startStufe;
    w.rechtsNachLinks = e.rechtsNachLinks;
    w.hintergrundGrafik = e.hintergrundGrafik;
    w.aufloesung = e.aufloesung;
    for (int n = 1; n <= e.maschinenAnzahl; ++n) w.bezeichnungen.push_back(e.bezeichnung(n));
    return w;
}

}  // namespace

PanelDienste::PanelDienste(const QString& panelOrdner, bool interaktiv)
    : ordner_(QDir(panelOrdner).absolutePath()) {
    const std::string ordner = ordner_.toStdString();
    einstellungen_ = PanelEinstellungen::ausOrdner(ordner);
    protokoll_ =
        std::make_shared<Protokoll>(QDir(ordner_).filePath(LogDatei).toStdString(), !interaktiv);
    for (const std::string& h : einstellungen_.hinweise) protokoll_->hinweis(h);

    auto intern = std::make_shared<InternerSpeicher>(
        InternerSpeicher::ausStartwerten(startwerte(einstellungen_)));
    linie_ = std::make_shared<SimulierteLinie>(einstellungen_.bezeichnungen,
                                               QDir(ordner_).filePath(LinienDatei).toStdString());
    for (const std::string& h : linie_->hinweise()) protokoll_->hinweis(h);
    // Changes reach the watchers from the event loop, never inside the write that caused them.
    laufzeit_ =
        std::make_shared<VariablenLaufzeit>(intern, linie_, [](std::function<void()> aufgabe) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(aufgabe),
                                      Qt::QueuedConnection);
        });

    Plattform& p = Plattform::instanz();
    p.setzeVariablen(laufzeit_);
    const bool bedienung = einstellungen_.bedienungErlaubt;
    p.setzeUmgebungsFabrik(
        [ordner, bedienung] { return std::make_unique<UmgebungsDienst>(ordner, bedienung); });
    std::shared_ptr<Protokoll> protokoll = protokoll_;
    p.setzeFehlermelderFabrik(
        [protokoll, interaktiv] { return std::make_unique<Fehleranzeige>(protokoll, interaktiv); });
    p.setzeMeldungen(std::make_shared<QtMeldungen>(protokoll_, interaktiv));
    spracheSetzen(einstellungen_.sprache, einstellungen_.rechtsNachLinks);
    p.setzeBildLader([](const std::string& pfad) { return QtBild::laden(pfad); });
}

void PanelDienste::spracheSetzen(const std::string& sprache, bool rechtsNachLinks) {
    auto texte = std::make_shared<SprachTabelle>(
        SprachTabelle::ausOrdner(ordner_.toStdString(), sprache, rechtsNachLinks));
    if (!texte->gelesen())
        protokoll_->hinweis("language texts 'Texte/" + sprache + ".txt' can not be read");
    texte->beiFehlendemText([protokoll = protokoll_.get(), sprache](const std::string& schluessel) {
        protokoll->hinweis("no " + sprache + " text for the key '" + schluessel + "'");
    });
    Plattform::instanz().setzeSprachtexte(texte);
}

PanelDienste::~PanelDienste() {
    Plattform::instanz().zuruecksetzen();
}

}  // namespace zyklora::host
