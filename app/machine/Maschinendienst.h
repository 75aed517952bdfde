#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/machine/Maschinenoptionen.h"
#include "platform/variables/Linienprotokoll.h"
#include "platform/variables/MqttVerbindung.h"
#include "platform/variables/SimulierteLinie.h"

namespace zyklora::maschine {

/// The machines of a line file served on an MQTT 5 broker, on Qt's event loop: one connection
/// per machine (its own last will and its own identity for the broker's ACL), retained state
/// and status, and every write request checked, applied all or nothing, persisted and answered.
class Maschinendienst {
  public:
    explicit Maschinendienst(Maschinenoptionen optionen);
    ~Maschinendienst();
    Maschinendienst(const Maschinendienst&) = delete;
    Maschinendienst& operator=(const Maschinendienst&) = delete;

    /// Reads the line file, takes its lock and starts connecting every machine; false with the
    /// reason in `fehler` when the line can not be served.
    bool starten(std::string& fehler);

    /// The designations served, in order.
    std::vector<std::string> maschinen() const;
    /// The sequence number `variable` of `maschine` has now (0 when it is not served).
    uint64_t seq(const std::string& maschine, const std::string& variable) const;
    /// The machines' model (presets, DD values, change notice).
    plattform::SimulierteLinie& linie() { return *linie_; }
    /// What the line file held that could not be read, and what went wrong while serving.
    const std::vector<std::string>& hinweise() const { return hinweise_; }

  private:
    struct Maschine;
    using Anfrage = plattform::Linienprotokoll::Anfrage;
    using Antwort = plattform::Linienprotokoll::Antwort;

    void verbindungAufbauen(Maschine& m);
    void verbunden(Maschine& m);
    void statusSenden(Maschine& m);
    void zustandSenden(Maschine& m, const plattform::Linienprotokoll::Variable& v);
    void nachricht(Maschine& m, const plattform::MqttVerbindung::Nachricht& n);
    void bearbeiten(Maschine& m, const plattform::MqttVerbindung::Nachricht& n);
    Antwort pruefen(const Maschine& m, const Anfrage& a) const;
    Antwort anwenden(Maschine& m, const Anfrage& a);
    void trennen(Maschine& m);
    void geaendert(const std::string& name);
    void hinweis(std::string text);

    Maschinenoptionen optionen_;
    std::unique_ptr<plattform::SimulierteLinie> linie_;
    std::map<std::string, std::unique_ptr<Maschine>> maschinen_;
    std::vector<std::string> reihenfolge_;
    std::vector<std::string> hinweise_;
    int sperre_ = -1;
    /// While a request is applied, its changes are collected: their new sequence numbers go
    /// into the answer, and they are published after it.
    bool sammeln_ = false;
    std::vector<std::string> gesammelt_;
    QObject kontext_;
    QTimer herzschlag_, zaehler_;
};

}  // namespace zyklora::maschine
