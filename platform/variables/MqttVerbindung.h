#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// One client connection to an MQTT 5 broker on libmosquitto, driven from Qt's event loop of
/// the thread that made it (its socket in QSocketNotifiers, a timer for keep-alive and
/// reconnects): every callback runs on that thread, nothing needs a lock. Publishes are never
/// queued while disconnected. Used by the panel's machine channel and by zyklora-machine.
class MqttVerbindung {
  public:
    struct Wille {
        std::string topic;
        std::string nutzlast;
        bool behalten = true;
    };
    struct Einstellungen {
        std::string host = "127.0.0.1";
        int port = 1883;
        /// TLS ("mqtts://"): the CA file, and optionally a client certificate and its key.
        bool tls = false;
        std::string caDatei, zertifikat, schluessel;
        std::string benutzer, passwort;
        std::string clientId;
        int keepaliveS = 10;
        std::optional<Wille> wille;
        /// Reconnect back-off: from `ersteWartezeitMs`, doubling up to `hoechsteWartezeitMs`.
        int ersteWartezeitMs = 500;
        int hoechsteWartezeitMs = 10000;
    };
    /// A message received.
    struct Nachricht {
        std::string topic;
        std::string nutzlast;
        bool behalten = false;
        /// MQTT 5 properties of a request (empty when absent).
        std::string antwortTopic;
        std::string korrelation;
    };
    /// MQTT 5 properties of a message sent.
    struct Eigenschaften {
        std::string antwortTopic;
        std::string korrelation;
        /// Message expiry interval in seconds; 0: none.
        uint32_t ablaufS = 0;
    };
    /// The connection's state as the operator should hear it.
    enum class Zustand {
        Getrennt,      ///< not connected yet, or retrying after a loss (see `meldung()`)
        Verbunden,
        Abgewiesen,    ///< the broker refused the log-in (wrong user or password, not authorised)
    };

    explicit MqttVerbindung(Einstellungen einstellungen);
    ~MqttVerbindung();
    MqttVerbindung(const MqttVerbindung&) = delete;
    MqttVerbindung& operator=(const MqttVerbindung&) = delete;

    /// Starts connecting; reconnects with back-off after every loss until destroyed. A refused
    /// log-in is retried too (an ACL or password may be fixed meanwhile), at the longest wait.
    void verbinden();
    Zustand zustand() const;
    /// Why the connection is not up (the broker's reason or the socket's error), for the log
    /// and the header; empty while connected.
    std::string meldung() const;

    /// Subscribes `filter` at QoS 1 now (when connected) and after every reconnect.
    void abonnieren(const std::string& filter);
    /// Publishes at QoS 1; false (nothing kept for later) when not connected.
    bool senden(const std::string& topic, const std::string& nutzlast, bool behalten);
    /// The same with MQTT 5 properties (a request's response topic, correlation, expiry).
    bool senden(const std::string& topic, const std::string& nutzlast, bool behalten,
                const Eigenschaften& eigenschaften);

    /// Every message received, on the connection's thread.
    void beiNachricht(std::function<void(const Nachricht&)> handler);
    /// Every change of `zustand()`.
    void beiZustand(std::function<void(Zustand)> handler);
    /// A subscription or a publish the broker refused (ACL), with the topic.
    void beiVerweigert(std::function<void(const std::string& topic)> handler);

    /// Runs only the network (no other events of the thread: nothing of the page can run
    /// meanwhile) until `fertig()` holds, for at most `ms`; false when the time ran out or the
    /// connection was lost first.
    bool warten(const std::function<bool()>& fertig, int ms);

  private:
    struct Intern;
    std::unique_ptr<Intern> d_;
};

/// `mqtt://host:port` or `mqtts://host:port` into the connection's settings; nothing (reason in
/// `fehler`) for another scheme, a missing host or a port outside 1 … 65535.
bool brokerAdresseLesen(const std::string& adresse, MqttVerbindung::Einstellungen& e,
                        std::string& fehler);

}  // namespace zyklora::plattform
