#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/variables/Kanal.h"
#include "platform/variables/Linienprotokoll.h"
#include "platform/variables/MqttVerbindung.h"

class QTimer;

namespace zyklora::plattform {

/// The machine channel over an MQTT 5 broker: the "Ch1." variables of the panel's machines as
/// the machines publish them, and writes that count only once the machine has answered that it
/// applied them. Runs on the thread that made it (libmosquitto on its event loop); a write waits
/// for the answer running the network only.
class MqttKanal : public Kanal {
  public:
    struct Einstellungen {
        MqttVerbindung::Einstellungen verbindung;
        std::string wurzel = Linienprotokoll::StandardWurzel;
        std::vector<std::string> maschinen;
        /// How long a write waits for the machine's answer (also the request's deadline).
        int schreibFristMs = 2000;
        /// A machine not heard from for this long counts as not reachable, its values as stale.
        int veraltetMs = 3000;
        /// Not empty: the line settings cannot be used (the reason); nothing connects, every
        /// read and write is refused, the status says why.
        std::string unbrauchbar;
    };
    /// The line's state for the header.
    enum class Linienstatus {
        Verbunden,
        MaschineOffline,        ///< connected, but a machine is offline, silent or unheard of
        BrokerNichtErreichbar,  ///< not connected (retrying), or the settings cannot be used
        Abgewiesen,             ///< the broker refused the log-in (password, not authorised)
    };
    /// Why the line is in its state, for a text in the operator's language.
    enum class Ursache {
        Verbunden,
        NichtNutzbar,     ///< the line settings cannot be used
        Abgewiesen,       ///< the broker refused the log-in
        Getrennt,         ///< not connected to the broker (yet), retrying
        MaschineFremd,    ///< the machine is not one of this panel
        NichtsGehoert,    ///< nothing heard from the machine since the connect
        MaschineOffline,  ///< the machine said it is offline
        MaschineStill,    ///< the machine fell silent: its values are stale
    };
    struct Status {
        Linienstatus art;
        /// For the log, in English with the technical reason, e.g. "line: machine X7 offline".
        std::string text;
        Ursache ursache = Ursache::Verbunden;
        /// The machine the state is about; empty when it is about the broker.
        std::string maschine;
    };

    explicit MqttKanal(Einstellungen einstellungen);
    ~MqttKanal() override;

    /// The machine's value; error NichtErreichbar when the broker or the machine is not
    /// reachable, the machine was not heard from within the stale time, or the value was not
    /// received since the last (re)connect.
    Wert lesen(const std::string& name) override;
    /// Outside a group: one request, success only when the machine answers it applied the
    /// value. Errors: NichtErreichbar (refused at once, nothing sent), Konflikt (the value
    /// changed since it was read), Abgewiesen (another refusal, or no answer in time).
    void schreiben(const std::string& name, const Wert& wert) override;
    /// Collects the writes until the group ends, each checked at once.
    void gruppeBeginnen() override;
    /// `behalten`: one request per machine with all collected writes, errors as `schreiben`;
    /// otherwise nothing is sent.
    void gruppeBeenden(bool behalten) override;

    Status status() const;
    /// At start: runs the event loop (no page exists yet) until every value of every machine
    /// was received, the first connect failed or was refused, or `ms` passed; true when ready.
    bool bereitWarten(int ms);
    /// True when the machine's values may be shown as current.
    bool erreichbar(const std::string& maschine) const;
    /// Notes for the panel's log: a malformed payload (once per topic until a good one comes),
    /// a topic the broker refused, a changed connection.
    void beiHinweis(std::function<void(const std::string&)> handler);

  private:
    using Uhr = std::chrono::steady_clock;
    struct Eintrag {
        Wert wert;
        uint64_t seq = 0;
        uint64_t verbindung = 0;  // the connection it was received on
        bool gueltig = false;
    };
    struct Maschine {
        bool online = false;
        uint64_t statusVerbindung = 0;
        Uhr::time_point gehoert{};
        std::map<std::string, Eintrag> werte;
    };
    struct Gesammelt {
        const Linienprotokoll::Variable* variable;
        Wert wert;
        uint64_t seq;
    };

    void empfangen(const MqttVerbindung::Nachricht& n);
    void zustandEmpfangen(const std::string& maschine, const std::string& variable,
                          const std::string& topic, const std::string& nutzlast);
    void hinweisEinmal(const std::string& topic, const std::string& text);
    /// Why `maschine` is not reachable now; empty when it is.
    std::string unerreichbar(const std::string& maschine) const;
    /// The same with its cause; `Ursache::Verbunden` and no text when it is reachable.
    Status grund(const std::string& maschine) const;
    Linienprotokoll::Ort ortVon(const std::string& name) const;
    void anfragen(const std::string& maschine, const std::vector<Gesammelt>& schreiben);
    void uebernehmen(const std::string& maschine, const std::vector<Linienprotokoll::Schreiben>& w);
    void hinweis(const std::string& text) const;
    /// Reports every variable of a machine that has stopped being current as empty, and its
    /// values again once it is current, so that watchers never show a stale value as current.
    void erreichbarkeitMelden();

    Einstellungen e_;
    std::unique_ptr<MqttVerbindung> verbindung_;
    std::string antwortTopic_;
    std::map<std::string, Maschine> maschinen_;
    uint64_t verbindungsNummer_ = 0;
    std::set<std::string> gemeldet_;
    std::function<void(const std::string&)> hinweis_;
    bool gruppe_ = false;
    std::map<std::string, std::map<std::string, Gesammelt>> gesammelt_;
    // The request waiting for its answer.
    uint64_t naechsteAnfrage_ = 1;
    std::string erwartet_;
    std::string erwartetTopic_;
    std::optional<Linienprotokoll::Antwort> antwort_;
    std::string antwortFehler_;
    bool setVerweigert_ = false;
    /// Per machine: reachable as last reported to the watchers.
    std::map<std::string, bool> gemeldetErreichbar_;
    // Staleness comes with time, not with a message: looked at regularly.
    std::unique_ptr<QTimer> wache_;
};

}  // namespace zyklora::plattform
