#include "app/host/PanelDienste.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include "platform/Plattform.h"
#include "platform/Textform.h"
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

MqttKanal::Einstellungen kanalEinstellungen(const PanelEinstellungen& p) {
    const Linieneinstellungen& l = p.linie;
    MqttKanal::Einstellungen k;
    k.wurzel = l.wurzel;
    k.maschinen = p.bezeichnungen;
    k.schreibFristMs = l.schreibFristMs;
    k.veraltetMs = l.veraltetMs;
    k.unbrauchbar = l.unbrauchbar;
    std::string fehler;
    if (k.unbrauchbar.empty() && !brokerAdresseLesen(l.broker, k.verbindung, fehler))
        k.unbrauchbar = fehler;
    k.verbindung.benutzer = l.benutzer;
    k.verbindung.passwort = l.passwort;
    k.verbindung.clientId = l.clientId;
    k.verbindung.caDatei = l.caDatei;
    k.verbindung.zertifikat = l.zertifikat;
    k.verbindung.schluessel = l.schluessel;
    return k;
}

}  // namespace

PanelDienste::PanelDienste(const QString& panelOrdner, bool interaktiv,
                           const std::function<void(PanelEinstellungen&)>& vorrang)
    : ordner_(QDir(panelOrdner).absolutePath()) {
    const std::string ordner = ordner_.toStdString();
    einstellungen_ = PanelEinstellungen::ausOrdner(ordner);
    if (vorrang) vorrang(einstellungen_);
    protokoll_ =
        std::make_shared<Protokoll>(QDir(ordner_).filePath(LogDatei).toStdString(), !interaktiv);
    for (const std::string& h : einstellungen_.hinweise) protokoll_->hinweis(h);

    auto intern = std::make_shared<InternerSpeicher>(
        InternerSpeicher::ausStartwerten(startwerte(einstellungen_)));
    std::shared_ptr<Kanal> linie;
    if (einstellungen_.linie.broker.empty()) {
        simuliert_ = std::make_shared<SimulierteLinie>(
            einstellungen_.bezeichnungen, QDir(ordner_).filePath(LinienDatei).toStdString());
        for (const std::string& h : simuliert_->hinweise()) protokoll_->hinweis(h);
        linie = simuliert_;
    } else {
        // A broker that is set but cannot be used is a line that is not reachable, with the
        // reason: never the simulated line in its place.
        mqtt_ = std::make_shared<MqttKanal>(kanalEinstellungen(einstellungen_));
        mqtt_->beiHinweis([protokoll = protokoll_.get()](const std::string& h) {
            protokoll->hinweis(h);
        });
        if (!einstellungen_.linie.unbrauchbar.empty()) {
            gemeldeterLinienstatus_ = mqtt_->status();  // logged once, not again at the header
            protokoll_->hinweis(gemeldeterLinienstatus_->text);
        }
        // The page starts on the machines' values when they come in time; else it starts
        // without them and the header says why.
        else if (!mqtt_->bereitWarten(std::min(einstellungen_.linie.veraltetMs, 1500)))
            protokoll_->hinweis("line: the page starts before all machine values came (" +
                                mqtt_->status().text + ")");
        linie = mqtt_;
    }
    // Changes reach the watchers from the event loop, never inside the write that caused them.
    laufzeit_ =
        std::make_shared<VariablenLaufzeit>(intern, linie, [](std::function<void()> aufgabe) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(aufgabe),
                                      Qt::QueuedConnection);
        });

    Plattform& p = Plattform::instanz();
    p.setzeVariablen(laufzeit_);
    const bool bedienung = einstellungen_.bedienungErlaubt;
    const bool pruefen = einstellungen_.vorSchreibenPruefen;
    p.setzeUmgebungsFabrik([ordner, bedienung, pruefen] {
        return std::make_unique<UmgebungsDienst>(ordner, bedienung, pruefen);
    });
    std::shared_ptr<Protokoll> protokoll = protokoll_;
    p.setzeFehlermelderFabrik(
        [protokoll, interaktiv] { return std::make_unique<Fehleranzeige>(protokoll, interaktiv); });
    p.setzeMeldungen(std::make_shared<QtMeldungen>(protokoll_, interaktiv));
    spracheSetzen(einstellungen_.sprache, einstellungen_.rechtsNachLinks);
    p.setzeBildLader([](const std::string& pfad) { return QtBild::laden(pfad); });
    // A log that can not be had is still installed: it refuses every change with the reason,
    // so nothing is changed unlogged.
    aenderungen_ = Aenderungsdienst::oeffnen(
        ordner, einstellungen_.panelName,
        static_cast<std::uintmax_t>(einstellungen_.aenderungslogMiB) * 1024 * 1024);
    if (!aenderungen_->unbrauchbar().empty()) protokoll_->hinweis(aenderungen_->unbrauchbar());
    aenderungen_->beiHinweis([protokoll](const std::string& h) { protokoll->hinweis(h); });
    aenderungen_->setzeBenutzer({}, einstellungen_.startStufe);
    p.setzeAenderungen(aenderungen_);
}

PanelDienste::Linienanzeige PanelDienste::linienAnzeige() const {
    if (!mqtt_) return {};
    const MqttKanal::Status s = mqtt_->status();
    // The header says what the state means in the operator's language; the technical reason
    // (the broker's answer, the setting that cannot be used) goes to the log once its cause
    // changes: the header looks every second, and a silent machine's text counts the time up.
    const auto& g = gemeldeterLinienstatus_;
    if (!g || g->art != s.art || g->ursache != s.ursache || g->maschine != s.maschine) {
        gemeldeterLinienstatus_ = s;
        protokoll_->hinweis(s.text);
    }
    using U = MqttKanal::Ursache;
    std::string text;
    switch (s.ursache) {
        case U::Verbunden:
            text = sprachtext("Panel.LineConnected", "line connected");
            break;
        case U::NichtNutzbar:
            text = sprachtext("Panel.LineNotUsable",
                              "line not usable: its settings are wrong (see the panel's log)");
            break;
        case U::Abgewiesen:
            text = sprachtext("Panel.LineRefused",
                              "line: the broker refused the log-in of this panel");
            break;
        case U::Getrennt:
            text = sprachtext("Panel.LineNoBroker", "line: broker not reachable, retrying");
            break;
        case U::MaschineFremd:
            text = einsetzen(
                sprachtext("Panel.LineMachineUnknown", "line: machine %1 is not one of this panel"),
                {s.maschine});
            break;
        case U::NichtsGehoert:
            text = einsetzen(
                sprachtext("Panel.LineNothingHeard", "line: nothing heard from machine %1"),
                {s.maschine});
            break;
        case U::MaschineOffline:
            text = einsetzen(sprachtext("Panel.LineMachineOffline", "line: machine %1 offline"),
                             {s.maschine});
            break;
        case U::MaschineStill:
            text = einsetzen(sprachtext("Panel.LineMachineSilent",
                                        "line: machine %1 silent, its values are stale"),
                             {s.maschine});
            break;
    }
    return {text, s.art == MqttKanal::Linienstatus::Verbunden};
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
