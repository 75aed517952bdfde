#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/services/Aenderungsdienst.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/Protokoll.h"
#include "platform/variables/MqttKanal.h"
#include "platform/variables/SimulierteLinie.h"
#include "platform/variables/VariablenLaufzeit.h"

namespace zyklora::host {

/// The process-wide services of a panel on its panel folder, installed into the platform for
/// the page: settings, log, process-variable runtime with the simulated line, environment
/// service, error display, message boxes, language texts, pictures and the change log. The machine line is the
/// MQTT channel when [Line] Broker= is set, else the simulated line.
class PanelDienste {
  public:
    /// Reads the panel folder's settings and installs every service. `interaktiv` false runs
    /// without an operator: message boxes are only logged, the error display stays closed.
    /// `vorrang`, when given, changes the settings before anything uses them.
    PanelDienste(const QString& panelOrdner, bool interaktiv,
                 const std::function<void(plattform::PanelEinstellungen&)>& vorrang = {});
    ~PanelDienste();

    const plattform::PanelEinstellungen& einstellungen() const { return einstellungen_; }
    plattform::Protokoll& protokoll() { return *protokoll_; }
    /// The simulated line; null when the panel is on an MQTT broker.
    plattform::SimulierteLinie* simulierteLinie() { return simuliert_.get(); }
    /// The line over MQTT; null for the simulated line.
    plattform::MqttKanal* mqttLinie() { return mqtt_.get(); }
    /// What the header says of the line, in the active language: empty for the simulated
    /// line; `ok` false while the broker or a machine is not reachable or the broker refused
    /// the panel. A change of the technical reason behind it is logged.
    struct Linienanzeige {
        std::string text;
        bool ok = true;
    };
    Linienanzeige linienAnzeige() const;
    plattform::VariablenLaufzeit& laufzeit() { return *laufzeit_; }
    /// The change log of the panel folder, installed into the platform.
    plattform::Aenderungsdienst& aenderungen() { return *aenderungen_; }
    const QString& panelOrdner() const { return ordner_; }
    /// Makes `sprache` the language of the texts.
    void spracheSetzen(const std::string& sprache, bool rechtsNachLinks);

    /// Name of the log file in the panel folder.
    static constexpr const char* LogDatei = "zyklora-panel.log";
    /// Name of the simulated line's presets file in the panel folder.
    static constexpr const char* LinienDatei = "Parameter/Line.ini";

  private:
    QString ordner_;
    plattform::PanelEinstellungen einstellungen_;
    std::shared_ptr<plattform::Protokoll> protokoll_;
    std::shared_ptr<plattform::SimulierteLinie> simuliert_;
    std::shared_ptr<plattform::MqttKanal> mqtt_;
    std::shared_ptr<plattform::VariablenLaufzeit> laufzeit_;
    std::shared_ptr<plattform::Aenderungsdienst> aenderungen_;
    // The cause of the line's state last logged: its text may change with every look (a
    // silent machine's time counts up), the cause only when something happened.
    mutable std::optional<plattform::MqttKanal::Status> gemeldeterLinienstatus_;
};

}  // namespace zyklora::host
