/*
 * Serves a panel's machine variables from a cache fed by MQTT and sends writes as requests that
 * wait for the machine's answer. Incoming messages update an entry per machine and variable,
 * stamped with the number of the connection it came over; a read uses an entry only when that
 * number is still the current one. Reachability is worked out anew at each question from
 * connection state, machine status and time since the last message, and changes are passed to
 * watchers. A write carries the cached sequence number, so the machine can detect a conflict, and
 * blocks until answer, refusal or timeout. The members for the pending request hold one request at
 * a time.
 */
#include "platform/variables/MqttKanal.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "platform/LaufzeitFehler.h"

namespace zyklora::plattform {

namespace lp = Linienprotokoll;

namespace {

const char* const Quelle = "Line";

// An answer sent just before the deadline still has to travel back.
constexpr int AntwortZuschlagMs = 250;

LaufzeitFehler nichtErreichbar(const std::string& text) {
    return LaufzeitFehler(fehler::NichtErreichbar, text, Quelle);
}

std::string hostname() {
    char name[256] = {};
    // The array starts zeroed and the last byte is kept out of the call, so the name stays
    // terminated even when it is cut to 255 characters.
    if (::gethostname(name, sizeof name - 1) != 0) return "host";
    return name;
}

}  // namespace

MqttKanal::MqttKanal(Einstellungen einstellungen) : e_(std::move(einstellungen)) {
    // Creates an empty entry for each configured machine. Membership in this map is what later
    // decides whether a topic or a variable name belongs to this panel, so no other names may be
    // added to it.
    for (const std::string& m : e_.maschinen) maschinen_[m];
    if (e_.verbindung.clientId.empty())
        e_.verbindung.clientId = "zyklora-panel-" + hostname() + "-" + std::to_string(::getpid());
    // Must follow the choice of the client id: the reply topic contains it, and a topic built from
    // an empty id would not be this panel's own.
    antwortTopic_ = lp::antwortTopic(e_.wurzel, e_.verbindung.clientId);
    // With unusable settings no connection object is made. grund() tests for that null pointer
    // first, so reads and writes then fail with the reason from the settings.
    if (!e_.unbrauchbar.empty()) return;
    verbindung_ = std::make_unique<MqttVerbindung>(e_.verbindung);
    // Handlers and subscriptions are set up before verbinden(), so that nothing arriving early in
    // the connection goes unhandled.
    verbindung_->beiNachricht([this](const MqttVerbindung::Nachricht& n) { empfangen(n); });
    verbindung_->beiZustand([this](MqttVerbindung::Zustand z) {
        if (z == MqttVerbindung::Zustand::Verbunden) {
            // Every value counts as stale until the machine has published it again.
            ++verbindungsNummer_;
            hinweis("line: connected to the broker at " + e_.verbindung.host + ":" +
                    std::to_string(e_.verbindung.port));
        } else {
            hinweis("line: " + verbindung_->meldung());
        }
        erreichbarkeitMelden();
    });
    verbindung_->beiVerweigert([this](const std::string& topic) {
        // A refusal can also concern a subscription; only one for the topic of the pending write
        // ends the wait in anfragen().
        if (topic == erwartetTopic_) setVerweigert_ = true;
        hinweis("line: the broker refused " + topic + " (not authorised by its ACL)");
    });
    for (const std::string& m : e_.maschinen) {
        verbindung_->abonnieren(lp::statusTopic(e_.wurzel, m));
        verbindung_->abonnieren(lp::zustandFilter(e_.wurzel, m));
    }
    verbindung_->abonnieren(antwortTopic_);
    verbindung_->verbinden();
    wache_ = std::make_unique<QTimer>();
    // A machine falling silent produces no message, so a timer has to notice it. It looks four
    // times per staleness period within 50 to 500 ms: 1000 ms gives 250, 100 ms gives 50, 10000 ms
    // gives 500.
    wache_->setInterval(std::clamp(e_.veraltetMs / 4, 50, 500));
    QObject::connect(wache_.get(), &QTimer::timeout, [this] { erreichbarkeitMelden(); });
    wache_->start();
}

// Compares each machine's reachability with the one last reported and acts only on a change. A
// machine not yet reported counts as unreachable, so a start without connection sends nothing to
// watchers.
void MqttKanal::erreichbarkeitMelden() {
    for (const std::string& name : e_.maschinen) {
        const bool jetzt = erreichbar(name);
        bool& vorher = gemeldetErreichbar_[name];
        if (jetzt == vorher) continue;
        vorher = jetzt;
        const Maschine& m = maschinen_[name];
        for (const lp::Variable& v : lp::variablen()) {
            if (!jetzt) {
                // An empty value tells watchers that the variable is gone. The cached entry itself
                // stays, and counts again if the machine returns within the same connection.
                melden(lp::name(name, v), Wert());
                continue;
            }
            // Entries of an earlier connection are left out here; their values reach the watchers
            // when the machine's states arrive again.
            auto it = m.werte.find(v.name);
            if (it != m.werte.end() && it->second.gueltig &&
                it->second.verbindung == verbindungsNummer_)
                melden(lp::name(name, v), it->second.wert);
        }
    }
}

MqttKanal::~MqttKanal() = default;

void MqttKanal::beiHinweis(std::function<void(const std::string&)> handler) {
    hinweis_ = std::move(handler);
}

void MqttKanal::hinweis(const std::string& text) const {
    if (hinweis_) hinweis_(text);
}

// Reports the first malformed payload of a topic and stays silent on the following ones until a
// good payload there erases the topic from the set. The text plays no part: a different error on
// the same topic is not reported either.
void MqttKanal::hinweisEinmal(const std::string& topic, const std::string& text) {
    if (gemeldet_.insert(topic).second) hinweis("line: malformed payload on " + topic + ": " + text);
}

// Sorts a message by its topic: the reply topic first, then root, machine and kind.
// "zyklora/X7/state/zeiten" with root "zyklora" gives machine "X7" and kind "state/zeiten", of
// which "zeiten" is handed on. Topics that do not fit are dropped without a hint.
void MqttKanal::empfangen(const MqttVerbindung::Nachricht& n) {
    if (n.topic == antwortTopic_) {
        std::string fehler;
        auto a = lp::antwortLesen(n.nutzlast, fehler);
        if (!a) {
            hinweisEinmal(n.topic, fehler);
            // An unreadable answer to the pending request ends its wait at once instead of running
            // into the timeout. The test for an empty expectation keeps a message without
            // correlation data from matching while no request is pending.
            if (n.korrelation == erwartet_ && !erwartet_.empty()) antwortFehler_ = fehler;
            return;
        }
        gemeldet_.erase(n.topic);
        // A late answer to an earlier request is not this one's; its values come as states.
        if (n.korrelation == erwartet_ && !erwartet_.empty()) antwort_ = std::move(*a);
        return;
    }
    const std::string praefix = e_.wurzel + "/";
    if (n.topic.compare(0, praefix.size(), praefix) != 0) return;
    std::string rest = n.topic.substr(praefix.size());
    auto strich = rest.find('/');
    if (strich == std::string::npos) return;
    std::string maschine = rest.substr(0, strich);
    std::string art = rest.substr(strich + 1);
    auto it = maschinen_.find(maschine);
    if (it == maschinen_.end()) return;
    if (art == "status") {
        std::string fehler;
        auto s = lp::statusLesen(n.nutzlast, fehler);
        if (!s) {
            hinweisEinmal(n.topic, fehler);
            return;
        }
        gemeldet_.erase(n.topic);
        Maschine& m = it->second;
        // A repeated status is not worth a hint: only a flip, or the first status heard over this
        // connection, is reported.
        if (m.online != s->online || m.statusVerbindung != verbindungsNummer_)
            hinweis("line: machine " + maschine + (s->online ? " online" : " offline"));
        m.online = s->online;
        m.statusVerbindung = verbindungsNummer_;
        m.gehoert = Uhr::now();
        // Comes after the three fields are set, because the reachability is computed from them.
        // Calling it here spares watchers the wait for the next timer tick.
        erreichbarkeitMelden();
        return;
    }
    if (art.rfind("state/", 0) == 0) zustandEmpfangen(maschine, art.substr(6), n.topic, n.nutzlast);
}

void MqttKanal::zustandEmpfangen(const std::string& maschine, const std::string& variable,
                                 const std::string& topic, const std::string& nutzlast) {
    Maschine& m = maschinen_[maschine];
    const lp::Variable* v = lp::variable(variable);
    if (!v) {
        hinweisEinmal(topic, "no variable of the line is called \"" + variable + "\"");
        return;
    }
    std::string fehler;
    auto z = lp::zustandLesen(*v, nutzlast, fehler);
    Eintrag& e = m.werte[variable];
    if (!z) {
        // Never shown: the last good value is no longer the machine's, so watchers hear it
        // is gone rather than keep showing it.
        e.gueltig = false;
        melden(lp::name(maschine, *v), Wert());
        hinweisEinmal(topic, fehler);
        return;
    }
    gemeldet_.erase(topic);
    // A readable state also counts as a sign of life; an unreadable one has returned above and
    // does not postpone staleness.
    m.gehoert = Uhr::now();
    e = {z->wert, z->seq, verbindungsNummer_, true};
    melden(lp::name(maschine, *v), z->wert);
}

// The empty string means reachable, so each failing case in grund() has to supply a text.
std::string MqttKanal::unerreichbar(const std::string& maschine) const {
    return grund(maschine).text;
}

// Checks from the outside in, and the first obstacle found is the answer: settings, broker
// connection, known machine, status heard over this connection, online, not silent too long. The
// later checks rely on the earlier ones having passed.
MqttKanal::Status MqttKanal::grund(const std::string& maschine) const {
    using L = Linienstatus;
    using U = Ursache;
    if (!verbindung_)
        return {
            L::BrokerNichtErreichbar, "line not usable: " + e_.unbrauchbar, U::NichtNutzbar, {}};
    switch (verbindung_->zustand()) {
        case MqttVerbindung::Zustand::Abgewiesen:
            return {L::Abgewiesen, "line: " + verbindung_->meldung(), U::Abgewiesen, {}};
        case MqttVerbindung::Zustand::Getrennt:
            return {L::BrokerNichtErreichbar, "line: " + verbindung_->meldung(), U::Getrennt, {}};
        case MqttVerbindung::Zustand::Verbunden:
            break;
    }
    auto it = maschinen_.find(maschine);
    if (it == maschinen_.end())
        return {L::MaschineOffline, "line: machine " + maschine + " is not one of this panel",
                U::MaschineFremd, maschine};
    const Maschine& m = it->second;
    // A status from before a reconnect does not count, even if it said online: the machine may
    // have stopped while the panel was cut off.
    if (m.statusVerbindung != verbindungsNummer_)
        return {L::MaschineOffline,
                "line: nothing heard from machine " + maschine +
                    " (not running, or the broker's ACL does not let this panel read it)",
                U::NichtsGehoert, maschine};
    if (!m.online)
        return {L::MaschineOffline, "line: machine " + maschine + " offline", U::MaschineOffline,
                maschine};
    auto still = std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - m.gehoert);
    // The limit itself is still allowed: with 2000 ms set, 2000 ms of silence passes and 2001 ms
    // is stale.
    if (still.count() > e_.veraltetMs)
        return {L::MaschineOffline,
                "line: machine " + maschine + " silent for " + std::to_string(still.count()) +
                    " ms, its values are stale",
                U::MaschineStill, maschine};
    return {L::Verbunden, {}, U::Verbunden, {}};
}

bool MqttKanal::erreichbar(const std::string& maschine) const {
    return unerreichbar(maschine).empty();
}

MqttKanal::Status MqttKanal::status() const {
    // The empty machine name is harmless here, since grund() returns for the missing or
    // unconnected line before it looks up a machine.
    if (!verbindung_ || verbindung_->zustand() != MqttVerbindung::Zustand::Verbunden)
        return grund({});
    // The first machine with a problem, in the order of the settings, stands for the whole line.
    for (const std::string& m : e_.maschinen) {
        Status s = grund(m);
        if (s.ursache != Ursache::Verbunden) return s;
    }
    return {Linienstatus::Verbunden, "line connected", Ursache::Verbunden, {}};
}

// Runs the event loop until every machine is reachable and has a current value for every variable,
// the first connection attempt has failed, or the time is up. False means not ready, whichever of
// these ended the wait.
bool MqttKanal::bereitWarten(int ms) {
    if (!verbindung_) return false;
    auto bereit = [&] {
        if (status().art != Linienstatus::Verbunden) return false;
        for (const auto& [name, m] : maschinen_)
            for (const lp::Variable& v : lp::variablen()) {
                auto it = m.werte.find(v.name);
                if (it == m.werte.end() || !it->second.gueltig ||
                    it->second.verbindung != verbindungsNummer_)
                    return false;
            }
        return true;
    };
    // The connection also counts as separated while its first attempt is still running; the
    // message beginning with "connecting" tells the two apart, so that text must stay in step with
    // MqttVerbindung.
    auto erstesMalGescheitert = [&] {
        return verbindung_->zustand() == MqttVerbindung::Zustand::Abgewiesen ||
               (verbindung_->zustand() == MqttVerbindung::Zustand::Getrennt &&
                verbindung_->meldung().rfind("connecting", 0) != 0);
    };
    const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
    while (!bereit() && !erstesMalGescheitert() && Uhr::now() < ende)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so that values delivered by the last round of events count even when the
    // time has just run out.
    return bereit();
}

// A name that is no line variable and one of a machine not configured here fail alike. Callers may
// therefore use maschinen_.at() with the result.
lp::Ort MqttKanal::ortVon(const std::string& name) const {
    auto o = lp::ort(name);
    if (!o || !maschinen_.count(o->maschine))
        throw LaufzeitFehler::klassisch(fehler::UngueltigerAufruf, Quelle,
                                        "unknown machine variable '" + name + "'");
    return *o;
}

// Answers from the cache without any traffic. Reachability is checked first, so a stale machine
// yields an error rather than its last value.
Wert MqttKanal::lesen(const std::string& name) {
    lp::Ort o = ortVon(name);
    std::string grund = unerreichbar(o.maschine);
    if (!grund.empty()) throw nichtErreichbar(grund);
    const Maschine& m = maschinen_.at(o.maschine);
    auto it = m.werte.find(o.variable->name);
    if (it == m.werte.end() || !it->second.gueltig || it->second.verbindung != verbindungsNummer_)
        throw nichtErreichbar("line: machine " + o.maschine + " has not published " +
                              o.variable->name + " since the connection was made");
    return it->second.wert;
}

void MqttKanal::schreiben(const std::string& name, const Wert& wert) {
    lp::Ort o = ortVon(name);
    std::string fehlertext, code;
    // The value is checked before the line, so a wrong value is reported as such even while the
    // machine is offline. "range" becomes an overflow error; "type" and "count" become a type
    // error.
    if (!lp::pruefen(*o.variable, wert, fehlertext, &code))
        throw LaufzeitFehler::klassisch(
            code == "range" ? fehler::Ueberlauf : fehler::TypenUnvertraeglich, Quelle, fehlertext);
    std::string grund = unerreichbar(o.maschine);
    if (!grund.empty()) throw nichtErreichbar(grund);
    const Eintrag& e = maschinen_.at(o.maschine).werte[o.variable->name];
    // Without a current entry there is no sequence number to base the request on, so a variable
    // that was not received cannot be written.
    if (!e.gueltig || e.verbindung != verbindungsNummer_)
        throw nichtErreichbar("line: machine " + o.maschine + " has not published " +
                              o.variable->name + " since the connection was made");
    // The request is based on the value the page read last: the machine refuses it when the
    // value changed since.
    Gesammelt g{o.variable, wert, e.seq};
    if (gruppe_) {
        // Within a group a second write to the same variable replaces the first, together with its
        // sequence number. Nothing is sent until gruppeBeenden().
        gesammelt_[o.maschine].insert_or_assign(o.variable->name, std::move(g));
        return;
    }
    anfragen(o.maschine, {g});
}

void MqttKanal::gruppeBeginnen() {
    gruppe_ = true;
    // Starting a group while one is open discards what that one had collected.
    gesammelt_.clear();
}

void MqttKanal::gruppeBeenden(bool behalten) {
    if (!gruppe_) return;
    gruppe_ = false;
    // The group is closed and its writes are moved out before anything is sent, so an exception
    // from anfragen() leaves no remains for the next group.
    auto alle = std::move(gesammelt_);
    gesammelt_.clear();
    if (!behalten) return;
    for (auto& [maschine, schreiben] : alle) {
        std::vector<Gesammelt> liste;
        for (auto& [variable, g] : schreiben) liste.push_back(std::move(g));
        // One request goes out per machine, so writes are applied together within a machine, not
        // across machines. An exception ends the loop, and the remaining machines get no request.
        anfragen(maschine, liste);
    }
}

// Sends one request and blocks until its fate is known; returning normally means the machine
// accepted it, every other outcome throws.
void MqttKanal::anfragen(const std::string& maschine, const std::vector<Gesammelt>& schreiben) {
    std::string grund = unerreichbar(maschine);
    if (!grund.empty()) throw nichtErreichbar(grund);
    lp::Anfrage a;
    a.frist = lp::jetztMs() + e_.schreibFristMs;
    for (const Gesammelt& g : schreiben) a.schreiben.push_back({g.variable, g.wert, g.seq});
    MqttVerbindung::Eigenschaften eig;
    eig.antwortTopic = antwortTopic_;
    eig.korrelation = e_.verbindung.clientId + "#" + std::to_string(naechsteAnfrage_++);
    // The broker drops the request when no machine took it in time; the machine checks the
    // deadline: nothing is applied late by any path.
    eig.ablaufS = static_cast<uint32_t>(std::max(1, (e_.schreibFristMs + 999) / 1000));
    // The expectation is set and old results are cleared before sending, so that an answer or
    // refusal arriving early is not lost or mixed with an earlier one.
    erwartet_ = eig.korrelation;
    erwartetTopic_ = lp::setTopic(e_.wurzel, maschine);
    antwort_.reset();
    antwortFehler_.clear();
    setVerweigert_ = false;
    // Clears the expectation on every way out, exceptions included. An answer arriving after a
    // timeout then matches nothing and is ignored.
    struct Ende {
        MqttKanal& k;
        ~Ende() {
            k.erwartet_.clear();
            k.erwartetTopic_.clear();
        }
    } ende{*this};
    if (!verbindung_->senden(erwartetTopic_, lp::anfrageKodieren(a), false, eig))
        throw nichtErreichbar("line: " + verbindung_->meldung());
    bool beantwortet = verbindung_->warten(
        [&] { return antwort_.has_value() || !antwortFehler_.empty() || setVerweigert_; },
        e_.schreibFristMs + AntwortZuschlagMs);
    // Tested first because a refusal also ends the wait, and in that case there is no answer to
    // take below.
    if (setVerweigert_)
        throw LaufzeitFehler(fehler::Abgewiesen,
                             "line: the broker does not let this panel write to machine " +
                                 maschine + " (not authorised by its ACL)",
                             Quelle);
    if (!beantwortet) {
        if (verbindung_->zustand() != MqttVerbindung::Zustand::Verbunden)
            throw nichtErreichbar("line: the connection to the broker was lost before machine " +
                                  maschine +
                                  " answered; its values are shown again once it is reachable");
        throw LaufzeitFehler(fehler::Abgewiesen,
                             "line: machine " + maschine + " did not answer within " +
                                 std::to_string(e_.schreibFristMs) + " ms; nothing is applied "
                                 "after that",
                             Quelle);
    }
    if (!antwortFehler_.empty())
        throw LaufzeitFehler(fehler::Abgewiesen,
                             "line: machine " + maschine + " sent an answer that cannot be read: " +
                                 antwortFehler_,
                             Quelle);
    lp::Antwort antwort = std::move(*antwort_);
    antwort_.reset();
    if (antwort.ok) {
        uebernehmen(maschine, antwort.werte);
        return;
    }
    if (antwort.code == "conflict") {
        // The rows that changed: every value whose sequence number is not the one the write was
        // based on, and the one the machine named.
        std::vector<std::string> namen;
        auto nennen = [&](const std::string& v) {
            if (!v.empty() && std::find(namen.begin(), namen.end(), v) == namen.end())
                namen.push_back(v);
        };
        nennen(antwort.variable);
        // A write based on sequence number 7 is named when the machine now reports 9, and not when
        // it still reports 7. Variables are compared by address, so both sides must point to the
        // same table entry.
        for (const lp::Schreiben& c : antwort.werte)
            for (const Gesammelt& g : schreiben)
                if (g.variable == c.variable && g.seq != c.seq) nennen(c.variable->name);
        // Done before throwing: the cache and the watchers get the machine's present values, and a
        // repeated write is based on their sequence numbers.
        uebernehmen(maschine, antwort.werte);
        std::string liste;
        for (const std::string& n : namen) liste += (liste.empty() ? "" : ", ") + n;
        throw LaufzeitFehler(fehler::Konflikt,
                             "line: machine " + maschine + " refused the write: " + liste +
                                 " changed since it was read (another panel or the machine "
                                 "changed it)" +
                                 (antwort.grund.empty() ? "" : "; " + antwort.grund),
                             Quelle);
    }
    throw LaufzeitFehler(fehler::Abgewiesen,
                         "line: machine " + maschine + " refused the write (" + antwort.code +
                             (antwort.variable.empty() ? "" : ", " + antwort.variable) + ")" +
                             (antwort.grund.empty() ? "" : ": " + antwort.grund),
                         Quelle);
}

// Takes over the values of an answer without waiting for the states to be published. Each item
// must have its variable set, as the pointer is used unchecked.
void MqttKanal::uebernehmen(const std::string& maschine, const std::vector<lp::Schreiben>& werte) {
    Maschine& m = maschinen_[maschine];
    for (const lp::Schreiben& w : werte) {
        Eintrag& e = m.werte[w.variable->name];
        // The state published with the answer may have come first, or a newer one since.
        if (e.gueltig && e.verbindung == verbindungsNummer_ && e.seq >= w.seq) continue;
        e = {w.wert, w.seq, verbindungsNummer_, true};
        melden(lp::name(maschine, *w.variable), w.wert);
    }
}

}  // namespace zyklora::plattform
