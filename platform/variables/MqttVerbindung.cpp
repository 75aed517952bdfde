/*
 * Keeps one MQTT client running on Qt's event loop. Socket notifiers and a 100 ms timer call
 * libmosquitto's loop functions and pass the result to nachLauf, which notices a lost connection,
 * destroys the client and plans the next attempt with a growing wait. Each attempt builds a fresh
 * client; the filters in abos outlive it and are subscribed again after a successful log-in.
 * libmosquitto's callbacks get the Intern object as their user pointer, change the state through
 * setzen and hand messages and refusals to the handlers. verbinden starts all this, so nothing is
 * sent before it.
 */
#include "platform/variables/MqttVerbindung.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace zyklora::plattform {

namespace {

// mosquitto_lib_init must run before other libmosquitto calls and is not thread-safe, so the first
// connection made in the process runs it once, whichever thread that is on.
void bibliothekStarten() {
    static std::once_flag einmal;
    std::call_once(einmal, [] { mosquitto_lib_init(); });
}

// The library's text for the code, followed by the broker's own reason string when it sent one.
// Reading the property allocates a copy, which is freed here.
std::string grundVon(int rc, const mosquitto_property* props) {
    std::string grund = mosquitto_reason_string(rc);
    char* zusatz = nullptr;
    if (props && mosquitto_property_read_string(props, MQTT_PROP_REASON_STRING, &zusatz, false)) {
        grund += std::string(": ") + zusatz;
        std::free(zusatz);
    }
    return grund;
}

}  // namespace

// libmosquitto holds this object's address as user pointer and the timers' lambdas capture it, so
// it must not move while the connection lives.
struct MqttVerbindung::Intern {
    Einstellungen e;
    mosquitto* mosq = nullptr;
    std::unique_ptr<QSocketNotifier> lesen, schreiben;
    QTimer pflege;       // keep-alive and retries of libmosquitto (mosquitto_loop_misc)
    QTimer wiederholen;  // the next connect attempt
    int wartezeitMs = 0;
    bool gestartet = false;
    Zustand zustand = Zustand::Getrennt;
    std::string meldung;
    bool abgewiesen = false;        // the last CONNACK refused the log-in
    bool connackImVersuch = false;  // the broker answered the current attempt's CONNECT
    std::vector<std::string> abos;
    // Topics by message id until the broker acknowledges them; an acknowledgement carries only the
    // id, and a refusal has to name the topic.
    std::map<int, std::string> offeneAbos, offeneSendungen;
    std::function<void(const Nachricht&)> nachricht;
    std::function<void(Zustand)> zustandHandler;
    std::function<void(const std::string&)> verweigert;

    // The text is replaced even when the state stays the same, so a retry that fails for another
    // reason shows in meldung() without a call of the handler. The state is set before the handler
    // runs, which may therefore ask zustand().
    void setzen(Zustand z, std::string text) {
        meldung = std::move(text);
        if (z == zustand) return;
        zustand = z;
        if (zustandHandler) zustandHandler(z);
    }

    std::string adresse() const { return e.host + ":" + std::to_string(e.port); }

    // A fresh client for every attempt: libmosquitto sends the QoS 1 messages of a lost
    // connection again after a reconnect, and a write must never arrive late. A new client
    // starts with nothing queued.
    bool anlegen() {
        // libmosquitto accepts a null client id only together with a clean start, the `true` here.
        mosq = mosquitto_new(e.clientId.empty() ? nullptr : e.clientId.c_str(), true, this);
        if (!mosq) {
            setzen(Zustand::Getrennt, "cannot create the MQTT client");
            return false;
        }
        mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
        if (!e.benutzer.empty())
            mosquitto_username_pw_set(mosq, e.benutzer.c_str(),
                                      e.passwort.empty() ? nullptr : e.passwort.c_str());
        if (e.tls) {
            int rc = mosquitto_tls_set(mosq, e.caDatei.empty() ? nullptr : e.caDatei.c_str(),
                                       nullptr,
                                       e.zertifikat.empty() ? nullptr : e.zertifikat.c_str(),
                                       e.schluessel.empty() ? nullptr : e.schluessel.c_str(),
                                       nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                setzen(Zustand::Getrennt,
                       std::string("TLS settings not usable: ") + mosquitto_strerror(rc));
                return false;
            }
        }
        // The will travels inside the CONNECT packet, so it has to be set before the connect
        // starts. The broker publishes it when the connection ends without a normal DISCONNECT.
        if (e.wille)
            mosquitto_will_set_v5(mosq, e.wille->topic.c_str(),
                                  static_cast<int>(e.wille->nutzlast.size()),
                                  e.wille->nutzlast.data(), 1, e.wille->behalten, nullptr);
        mosquitto_connect_v5_callback_set(mosq, &Intern::beiConnect);
        mosquitto_disconnect_v5_callback_set(mosq, &Intern::beiDisconnect);
        mosquitto_message_v5_callback_set(mosq, &Intern::beiMessage);
        mosquitto_subscribe_v5_callback_set(mosq, &Intern::beiSubscribe);
        mosquitto_publish_v5_callback_set(mosq, &Intern::beiPublish);
        return true;
    }

    /// `sofort` false: called from a notifier's own signal, which must not delete it.
    void abbauen(bool sofort) {
        // The notifiers go first: they watch the socket that mosquitto_destroy closes.
        for (auto* n : {&lesen, &schreiben}) {
            if (!*n) continue;
            (*n)->setEnabled(false);
            // From a notifier's own signal the unique_ptr only lets go, and Qt deletes the object
            // once control is back in the event loop.
            if (sofort)
                n->reset();
            else
                n->release()->deleteLater();
        }
        if (mosq) {
            mosquitto_destroy(mosq);
            mosq = nullptr;
        }
        // Message ids belong to one client: the next one counts afresh, and an old entry could be
        // taken for the topic of a new message.
        offeneAbos.clear();
        offeneSendungen.clear();
    }

    // Runs from the retry timer or from verbinden, not from a notifier's signal, so the old
    // notifiers may be deleted at once. Success of the asynchronous connect only means that it is
    // under way; the state changes when the CONNACK arrives.
    void versuchen() {
        abbauen(true);
        connackImVersuch = false;
        if (!anlegen()) {
            spaeter();
            return;
        }
        int rc = mosquitto_connect_async(mosq, e.host.c_str(), e.port, e.keepaliveS);
        if (rc != MOSQ_ERR_SUCCESS) {
            // Read before abbauen, whose system calls may overwrite errno.
            std::string grund = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
            abbauen(true);
            setzen(Zustand::Getrennt,
                   "broker not reachable at " + adresse() + " (" + grund + "), retrying");
            spaeter();
            return;
        }
        int fd = mosquitto_socket(mosq);
        lesen = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        schreiben = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(lesen.get(), &QSocketNotifier::activated, lesen.get(), [this] {
            if (mosq) nachLauf(mosquitto_loop_read(mosq, 1));
        });
        QObject::connect(schreiben.get(), &QSocketNotifier::activated, schreiben.get(), [this] {
            if (mosq) nachLauf(mosquitto_loop_write(mosq, 1));
        });
        schreibwunsch();
    }

    // The next attempt after the current wait, which doubles up to the longest; a refused
    // log-in waits the longest (a password or ACL is not fixed within a second).
    void spaeter() {
        // With the default 500 and 10000 ms the waits are 500, 1000, 2000, 4000, 8000 and then
        // 10000 ms. Starting the timer again replaces a pending attempt, so at most one is
        // planned.
        int ms = abgewiesen ? e.hoechsteWartezeitMs : std::max(1, wartezeitMs);
        wartezeitMs = std::min(e.hoechsteWartezeitMs, std::max(e.ersteWartezeitMs, wartezeitMs * 2));
        wiederholen.start(ms);
    }

    // An idle socket is nearly always writable, so a write notifier left on would fire without
    // pause. It is on only while libmosquitto has something to write, and has to be looked at
    // again after each step that may queue a packet.
    void schreibwunsch() {
        if (schreiben && mosq) schreiben->setEnabled(mosquitto_want_write(mosq));
    }

    // After every call into libmosquitto: a lost socket means the connection is gone; the
    // client is dropped and the next attempt planned. The state says what happened: a refused
    // log-in keeps its reason, a loss after a connect says "lost", else "not reachable".
    void nachLauf(int rc) {
        if (!mosq) return;
        // The return code alone does not settle it: the socket is checked too, as the library may
        // have closed it during the call.
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(mosq) != -1) {
            schreibwunsch();
            return;
        }
        std::string grund = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
        // Without a CONNACK an earlier refusal no longer counts, and the wait goes back to the
        // doubling one. With a CONNACK but a state other than Verbunden, beiConnect or
        // beiDisconnect has already set the text, and it stays.
        if (!connackImVersuch) {
            abgewiesen = false;
            setzen(Zustand::Getrennt,
                   "broker not reachable at " + adresse() + " (" + grund + "), retrying");
        } else if (zustand == Zustand::Verbunden) {
            setzen(Zustand::Getrennt,
                   "connection to the broker at " + adresse() + " lost (" + grund + "), retrying");
        }
        abbauen(false);
        spaeter();
    }

    static Intern* von(void* obj) { return static_cast<Intern*>(obj); }

    static void beiConnect(mosquitto* m, void* obj, int rc, int, const mosquitto_property* props) {
        Intern* d = von(obj);
        d->connackImVersuch = true;
        if (rc != 0) {
            d->abgewiesen = true;
            d->setzen(Zustand::Abgewiesen, "the broker at " + d->adresse() +
                                               " refused the log-in: " + grundVon(rc, props));
            return;
        }
        d->abgewiesen = false;
        // A successful log-in starts the back-off over, so the first retry after a loss comes
        // quickly.
        d->wartezeitMs = d->e.ersteWartezeitMs;
        // Subscribed before the state is reported: a filter the state handler adds through
        // abonnieren is then sent once, not a second time by this loop.
        for (const std::string& f : d->abos) {
            int mid = 0;
            if (mosquitto_subscribe_v5(m, &mid, f.c_str(), 1, 0, nullptr) == MOSQ_ERR_SUCCESS)
                d->offeneAbos[mid] = f;
        }
        d->setzen(Zustand::Verbunden, {});
    }

    // Only records the loss; the client is destroyed later in nachLauf, since libmosquitto is
    // still working with it during its callback. After a refused log-in the state is Abgewiesen
    // and is left alone, so the refusal's reason survives.
    static void beiDisconnect(mosquitto*, void* obj, int rc, const mosquitto_property* props) {
        Intern* d = von(obj);
        if (d->zustand != Zustand::Verbunden) return;
        // The broker's DISCONNECT carries an MQTT 5 reason (>= 0x80); a lost socket an error.
        std::string grund = rc >= 0x80 ? grundVon(rc, props) : mosquitto_strerror(rc);
        d->setzen(Zustand::Getrennt,
                  "connection to the broker at " + d->adresse() + " lost (" + grund + "), retrying");
    }

    static void beiMessage(mosquitto*, void* obj, const mosquitto_message* msg,
                           const mosquitto_property* props) {
        Intern* d = von(obj);
        if (!d->nachricht) return;
        // The message and its properties belong to libmosquitto and end with this callback, so the
        // handler gets copies. Payload and correlation are copied by length because they may
        // contain zero bytes.
        Nachricht n;
        n.topic = msg->topic;
        if (msg->payloadlen > 0)
            n.nutzlast.assign(static_cast<const char*>(msg->payload),
                              static_cast<std::size_t>(msg->payloadlen));
        n.behalten = msg->retain;
        char* antwort = nullptr;
        if (mosquitto_property_read_string(props, MQTT_PROP_RESPONSE_TOPIC, &antwort, false)) {
            n.antwortTopic = antwort;
            std::free(antwort);
        }
        void* korrelation = nullptr;
        uint16_t laenge = 0;
        if (mosquitto_property_read_binary(props, MQTT_PROP_CORRELATION_DATA, &korrelation,
                                           &laenge, false)) {
            n.korrelation.assign(static_cast<const char*>(korrelation), laenge);
            std::free(korrelation);
        }
        d->nachricht(n);
    }

    // Each SUBSCRIBE here carries one filter, so one result is expected: below 0x80 it is the
    // granted QoS, from 0x80 on a refusal. The filter is copied and its entry erased first, which
    // leaves the handler free to subscribe again.
    static void beiSubscribe(mosquitto*, void* obj, int mid, int anzahl, const int* qos,
                             const mosquitto_property*) {
        Intern* d = von(obj);
        auto it = d->offeneAbos.find(mid);
        if (it == d->offeneAbos.end()) return;
        std::string filter = it->second;
        d->offeneAbos.erase(it);
        for (int i = 0; i < anzahl; ++i)
            if (qos[i] >= 0x80 && d->verweigert) d->verweigert(filter);
    }

    // Called when the broker has answered a QoS 1 publish. Only a refusal is passed on, for
    // example 0x87 (not authorised); a success just drops the entry.
    static void beiPublish(mosquitto*, void* obj, int mid, int rc, const mosquitto_property*) {
        Intern* d = von(obj);
        auto it = d->offeneSendungen.find(mid);
        if (it == d->offeneSendungen.end()) return;
        std::string topic = it->second;
        d->offeneSendungen.erase(it);
        if (rc >= 0x80 && d->verweigert) d->verweigert(topic);
    }
};

MqttVerbindung::MqttVerbindung(Einstellungen einstellungen) : d_(std::make_unique<Intern>()) {
    bibliothekStarten();
    d_->e = std::move(einstellungen);
    // Keeps 1 <= first wait <= longest wait, which spaeter relies on: settings of 0 and -5 become
    // 1 and 1.
    d_->e.ersteWartezeitMs = std::max(1, d_->e.ersteWartezeitMs);
    d_->e.hoechsteWartezeitMs = std::max(d_->e.ersteWartezeitMs, d_->e.hoechsteWartezeitMs);
    d_->wartezeitMs = d_->e.ersteWartezeitMs;
    d_->meldung = "connecting to the broker at " + d_->adresse();
    d_->pflege.setInterval(100);
    QObject::connect(&d_->pflege, &QTimer::timeout, [d = d_.get()] {
        if (d->mosq) d->nachLauf(mosquitto_loop_misc(d->mosq));
    });
    d_->wiederholen.setSingleShot(true);
    QObject::connect(&d_->wiederholen, &QTimer::timeout, [d = d_.get()] { d->versuchen(); });
}

MqttVerbindung::~MqttVerbindung() {
    // Whoever listens may be going away with this connection: the goodbye tells nobody.
    d_->nachricht = nullptr;
    d_->zustandHandler = nullptr;
    d_->verweigert = nullptr;
    d_->pflege.stop();
    d_->wiederholen.stop();
    // A normal DISCONNECT makes the broker discard the will instead of publishing it.
    if (d_->mosq && d_->zustand == Zustand::Verbunden) mosquitto_disconnect(d_->mosq);
    d_->abbauen(true);
}

void MqttVerbindung::verbinden() {
    // Later calls do nothing. The first attempt is made within this call, and if it fails the
    // state stays Getrennt, so the state handler is not called for it.
    if (d_->gestartet) return;
    d_->gestartet = true;
    d_->pflege.start();
    d_->versuchen();
}

MqttVerbindung::Zustand MqttVerbindung::zustand() const { return d_->zustand; }

std::string MqttVerbindung::meldung() const { return d_->meldung; }

void MqttVerbindung::abonnieren(const std::string& filter) {
    // The list keeps a filter once, but a repeated call while connected still sends the SUBSCRIBE
    // again.
    if (std::find(d_->abos.begin(), d_->abos.end(), filter) == d_->abos.end())
        d_->abos.push_back(filter);
    if (d_->mosq && d_->zustand == Zustand::Verbunden) {
        int mid = 0;
        if (mosquitto_subscribe_v5(d_->mosq, &mid, filter.c_str(), 1, 0, nullptr) ==
            MOSQ_ERR_SUCCESS)
            d_->offeneAbos[mid] = filter;
        d_->schreibwunsch();
    }
}

bool MqttVerbindung::senden(const std::string& topic, const std::string& nutzlast, bool behalten) {
    return senden(topic, nutzlast, behalten, Eigenschaften{});
}

bool MqttVerbindung::senden(const std::string& topic, const std::string& nutzlast, bool behalten,
                            const Eigenschaften& eig) {
    // libmosquitto would keep a QoS 1 message made while disconnected and send it later.
    if (!d_->mosq || d_->zustand != Zustand::Verbunden) return false;
    mosquitto_property* props = nullptr;
    if (!eig.antwortTopic.empty())
        mosquitto_property_add_string(&props, MQTT_PROP_RESPONSE_TOPIC, eig.antwortTopic.c_str());
    if (!eig.korrelation.empty())
        mosquitto_property_add_binary(&props, MQTT_PROP_CORRELATION_DATA, eig.korrelation.data(),
                                      static_cast<uint16_t>(eig.korrelation.size()));
    // The broker drops the message if it could not deliver it within this time; 0 leaves the
    // property out and the message does not expire.
    if (eig.ablaufS > 0)
        mosquitto_property_add_int32(&props, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, eig.ablaufS);
    int mid = 0;
    int rc = mosquitto_publish_v5(d_->mosq, &mid, topic.c_str(), static_cast<int>(nutzlast.size()),
                                  nutzlast.data(), 1, behalten, props);
    // Publishing does not take over the property list, so it is freed on success and on failure.
    mosquitto_property_free_all(&props);
    // A failed publish may come from inside a callback of this client: the loss is taken up by
    // the next loop call, never here.
    if (rc != MOSQ_ERR_SUCCESS) return false;
    // True means handed to libmosquitto, not accepted by the broker: a refusal comes later through
    // beiPublish, which looks the topic up here.
    d_->offeneSendungen[mid] = topic;
    d_->schreibwunsch();
    return true;
}

void MqttVerbindung::beiNachricht(std::function<void(const Nachricht&)> handler) {
    d_->nachricht = std::move(handler);
}

void MqttVerbindung::beiZustand(std::function<void(Zustand)> handler) {
    d_->zustandHandler = std::move(handler);
}

void MqttVerbindung::beiVerweigert(std::function<void(const std::string& topic)> handler) {
    d_->verweigert = std::move(handler);
}

bool MqttVerbindung::warten(const std::function<bool()>& fertig, int ms) {
    using Uhr = std::chrono::steady_clock;
    const auto ende = Uhr::now() + std::chrono::milliseconds(std::max(0, ms));
    // The condition is tested before the connection and the clock, so an answer that came in the
    // last round counts even if the connection broke in that round. With `ms` of 0 or less it is
    // tested just once.
    while (!fertig()) {
        if (!d_->mosq || d_->zustand != Zustand::Verbunden) return false;
        // The rest is waited in slices of at most 50 ms; a quiet 120 ms wait takes about 50, 50
        // and 20.
        auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count();
        if (rest <= 0) return false;
        // Only the network: mosquitto_loop waits on the socket itself, no Qt event runs.
        int rc = mosquitto_loop(d_->mosq, static_cast<int>(std::min<long long>(rest, 50)), 1);
        d_->nachLauf(rc);
    }
    d_->schreibwunsch();
    return true;
}

// `e` is written only after all checks have passed, so a refused address leaves the settings as
// they were.
bool brokerAdresseLesen(const std::string& adresse, MqttVerbindung::Einstellungen& e,
                        std::string& fehler) {
    std::string rest;
    bool tls = false;
    if (adresse.rfind("mqtt://", 0) == 0) {
        rest = adresse.substr(7);
    } else if (adresse.rfind("mqtts://", 0) == 0) {
        rest = adresse.substr(8);
        tls = true;
    } else {
        fehler = "broker address \"" + adresse + "\" is neither mqtt://host:port nor mqtts://host:port";
        return false;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host, port;
    if (!rest.empty() && rest.front() == '[') {  // [IPv6]:port
        auto zu = rest.find(']');
        if (zu == std::string::npos) {
            fehler = "broker address \"" + adresse + "\": unclosed [";
            return false;
        }
        // "[::1]:1884" gives the host "::1" and the port "1884"; the brackets keep the address's
        // own colons apart from the one before the port.
        host = rest.substr(1, zu - 1);
        std::string danach = rest.substr(zu + 1);
        if (!danach.empty()) {
            if (danach.front() != ':') {
                fehler = "broker address \"" + adresse + "\": text after the host";
                return false;
            }
            port = danach.substr(1);
        }
    } else {
        auto dp = rest.rfind(':');
        host = rest.substr(0, dp);
        if (dp != std::string::npos) port = rest.substr(dp + 1);
        // The split is at the last colon, so an IPv6 address without brackets leaves a colon in
        // the host and is refused here. User names before an "@" are refused too.
        if (host.find_first_of("/:@?# ") != std::string::npos) {
            fehler = "broker address \"" + adresse + "\": not a host name";
            return false;
        }
    }
    if (host.empty()) {
        fehler = "broker address \"" + adresse + "\" names no host";
        return false;
    }
    int nummer = tls ? 8883 : 1883;
    // For a plain host a colon with nothing after it is an error, while no colon at all takes the
    // default port.
    if (!port.empty() || (rest.find(':') != std::string::npos && rest.front() != '[')) {
        // Five digits at most keep std::stoi from overflowing. Bad text becomes 0 and so falls
        // under the same range check as 99999.
        bool gut = !port.empty() && port.size() <= 5 &&
                   port.find_first_not_of("0123456789") == std::string::npos;
        nummer = gut ? std::stoi(port) : 0;
        if (nummer < 1 || nummer > 65535) {
            fehler = "broker address \"" + adresse + "\": port must be 1 … 65535";
            return false;
        }
    }
    e.host = host;
    e.port = nummer;
    e.tls = tls;
    return true;
}

}  // namespace zyklora::plattform
