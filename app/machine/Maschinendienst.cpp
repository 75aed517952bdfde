#include "app/machine/Maschinendienst.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "platform/LaufzeitFehler.h"

namespace zyklora::maschine {

namespace lp = plattform::Linienprotokoll;
using plattform::MqttVerbindung;
using plattform::Wert;
using plattform::WertTyp;

struct Maschinendienst::Maschine {
    std::string bez;
    std::unique_ptr<MqttVerbindung> verbindung;
    std::map<std::string, uint64_t> seq;  // variable → its sequence number now
    int anfragen = 0;
    bool getrennt = false;  // the connection was dropped on purpose once
};

namespace {

// The section names of a line file in their order: the machines it holds presets for.
std::vector<std::string> sektionenLesen(const std::string& datei, bool& gelesen) {
    std::vector<std::string> sektionen;
    std::ifstream ein(datei);
    gelesen = static_cast<bool>(ein);
    auto gestutzt = [](std::string s) {
        const auto anfang = s.find_first_not_of(" \t\r");
        if (anfang == std::string::npos) return std::string();
        return s.substr(anfang, s.find_last_not_of(" \t\r") - anfang + 1);
    };
    bool erste = true;
    for (std::string zeile; std::getline(ein, zeile); erste = false) {
        if (erste && zeile.rfind("\xEF\xBB\xBF", 0) == 0) zeile.erase(0, 3);
        zeile = gestutzt(zeile);
        if (zeile.size() < 3 || zeile.front() != '[' || zeile.back() != ']') continue;
        std::string name = gestutzt(zeile.substr(1, zeile.size() - 2));
        if (!name.empty() && std::find(sektionen.begin(), sektionen.end(), name) == sektionen.end())
            sektionen.push_back(name);
    }
    return sektionen;
}

bool istPreset(const lp::Variable& v) {
    const std::string n = v.name;
    return n == "zeiten" || n == "zaehler" || n == "ddzaehler_1" || n == "ddzaehler_3" ||
           n == "ddzaehler_5";
}

lp::Antwort abgelehnt(std::string code, std::string variable, std::string grund) {
    lp::Antwort a;
    a.ok = false;
    a.code = std::move(code);
    a.variable = std::move(variable);
    a.grund = std::move(grund);
    return a;
}

// The refusal of a request that can not be read: "unknown" when it names a variable no machine
// has, "type" for any other fault of its form.
lp::Antwort unlesbar(const std::string& fehler) {
    const bool unbekannt = fehler.rfind("unknown variable", 0) == 0;
    return abgelehnt(unbekannt ? "unknown" : "type", "", "the request can not be read: " + fehler);
}

}  // namespace

Maschinendienst::Maschinendienst(Maschinenoptionen optionen) : optionen_(std::move(optionen)) {}

Maschinendienst::~Maschinendienst() {
    // A machine that stops in order says so itself: a clean disconnect sends no last will.
    for (auto& [bez, m] : maschinen_) {
        if (!m->verbindung || m->verbindung->zustand() != MqttVerbindung::Zustand::Verbunden)
            continue;
        m->verbindung->senden(lp::statusTopic(optionen_.wurzel, bez),
                              lp::statusKodieren(lp::Status{false, lp::jetztMs()}), true);
        m->verbindung->warten([] { return false; }, 100);
    }
    if (sperre_ >= 0) ::close(sperre_);
}

bool Maschinendienst::starten(std::string& fehler) {
    // Two processes on one line file would each rewrite it from their own copy and lose the
    // other's presets: the second one is refused. A link in the lock's place is not followed,
    // or a machine run as root would make or lock whatever file it points to.
    const std::string sperrDatei = optionen_.linie + ".lock";
    sperre_ = ::open(sperrDatei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (sperre_ < 0) {
        fehler = sperrDatei + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(sperre_, LOCK_EX | LOCK_NB) != 0) {
        fehler = optionen_.linie + " is served by another zyklora-machine already";
        return false;
    }
    bool gelesen = false;
    std::vector<std::string> alle = sektionenLesen(optionen_.linie, gelesen);
    if (!gelesen && optionen_.maschinen.empty()) {
        fehler = "the line file " + optionen_.linie +
                 " can not be read (name the machines with --machines to start a new line)";
        return false;
    }
    reihenfolge_ = optionen_.maschinen.empty() ? alle : optionen_.maschinen;
    if (reihenfolge_.empty()) {
        fehler = "the line file " + optionen_.linie + " holds no machine";
        return false;
    }
    // Machines of the file that are not served stay in the model, so that a replace of the file
    // keeps their presets.
    for (const std::string& bez : reihenfolge_)
        if (std::find(alle.begin(), alle.end(), bez) == alle.end()) alle.push_back(bez);
    linie_ = std::make_unique<plattform::SimulierteLinie>(alle, optionen_.linie);
    for (const std::string& h : linie_->hinweise()) hinweis(h);
    linie_->beiAenderung([this](const std::string& name, const Wert&) { geaendert(name); });

    for (const std::string& bez : reihenfolge_) {
        auto m = std::make_unique<Maschine>();
        m->bez = bez;
        for (const lp::Variable& v : lp::variablen()) m->seq[v.name] = 1;
        verbindungAufbauen(*m);
        maschinen_[bez] = std::move(m);
    }
    QObject::connect(&herzschlag_, &QTimer::timeout, &kontext_, [this] {
        for (auto& [bez, m] : maschinen_) statusSenden(*m);
    });
    herzschlag_.start(optionen_.herzschlagMs);
    if (optionen_.zaehlMs > 0) {
        QObject::connect(&zaehler_, &QTimer::timeout, &kontext_, [this] { linie_->zaehlen(1); });
        zaehler_.start(optionen_.zaehlMs);
    }
    return true;
}

std::vector<std::string> Maschinendienst::maschinen() const { return reihenfolge_; }

uint64_t Maschinendienst::seq(const std::string& maschine, const std::string& variable) const {
    auto it = maschinen_.find(maschine);
    if (it == maschinen_.end()) return 0;
    auto s = it->second->seq.find(variable);
    return s == it->second->seq.end() ? 0 : s->second;
}

void Maschinendienst::verbindungAufbauen(Maschine& m) {
    MqttVerbindung::Einstellungen e = optionen_.broker;
    // The client id names the machine, so a broker's ACL can grant each machine its own topics.
    e.clientId = "zyklora-machine-" + m.bez;
    e.wille = MqttVerbindung::Wille{lp::statusTopic(optionen_.wurzel, m.bez),
                                    lp::statusKodieren(lp::Status{false, 0}), true};
    m.verbindung = std::make_unique<MqttVerbindung>(e);
    m.verbindung->beiZustand([this, &m](MqttVerbindung::Zustand z) {
        if (z == MqttVerbindung::Zustand::Verbunden)
            verbunden(m);
        else if (!m.verbindung->meldung().empty())
            hinweis(m.bez + ": " + m.verbindung->meldung());
    });
    m.verbindung->beiVerweigert(
        [this, &m](const std::string& topic) { hinweis(m.bez + ": the broker refused " + topic); });
    m.verbindung->beiNachricht(
        [this, &m](const MqttVerbindung::Nachricht& n) { nachricht(m, n); });
    m.verbindung->abonnieren(lp::setTopic(optionen_.wurzel, m.bez));
    m.verbindung->verbinden();
}

// After every (re)connect the machine says everything again: a panel counts a value as fresh
// only once it has heard it since.
void Maschinendienst::verbunden(Maschine& m) {
    statusSenden(m);
    for (const lp::Variable& v : lp::variablen()) zustandSenden(m, v);
}

void Maschinendienst::statusSenden(Maschine& m) {
    if (!m.verbindung) return;
    m.verbindung->senden(lp::statusTopic(optionen_.wurzel, m.bez),
                         lp::statusKodieren(lp::Status{true, lp::jetztMs()}), true);
}

void Maschinendienst::zustandSenden(Maschine& m, const lp::Variable& v) {
    if (!m.verbindung) return;
    lp::Zustand z{linie_->lesen(lp::name(m.bez, v)), m.seq[v.name], lp::jetztMs()};
    m.verbindung->senden(lp::zustandTopic(optionen_.wurzel, m.bez, v.name),
                         lp::zustandKodieren(v, z), true);
}

void Maschinendienst::nachricht(Maschine& m, const MqttVerbindung::Nachricht& n) {
    if (n.topic != lp::setTopic(optionen_.wurzel, m.bez)) return;
    if (optionen_.nieAntworten) return;
    if (optionen_.trennenNach > 0 && !m.getrennt && m.anfragen >= optionen_.trennenNach) {
        trennen(m);
        return;
    }
    ++m.anfragen;
    if (optionen_.spaetMs > 0)
        QTimer::singleShot(optionen_.spaetMs, &kontext_, [this, &m, n] { bearbeiten(m, n); });
    else
        bearbeiten(m, n);
}

void Maschinendienst::bearbeiten(Maschine& m, const MqttVerbindung::Nachricht& n) {
    if (n.antwortTopic.empty()) {
        hinweis(m.bez + ": a request without a response topic is ignored");
        return;
    }
    std::string fehler;
    std::optional<Anfrage> anfrage = lp::anfrageLesen(n.nutzlast, fehler);
    Antwort antwort = anfrage ? pruefen(m, *anfrage) : unlesbar(fehler);
    if (antwort.code.empty()) antwort = anwenden(m, *anfrage);
    if (!m.verbindung) return;
    MqttVerbindung::Eigenschaften e;
    e.korrelation = n.korrelation;
    m.verbindung->senden(n.antwortTopic, lp::antwortKodieren(antwort), false, e);
    if (!antwort.ok) return;
    // The answer first, then the new states: the panel that wrote knows its values already.
    std::vector<std::string> namen;
    namen.swap(gesammelt_);
    for (const std::string& name : namen) {
        auto ort = lp::ort(name);
        zustandSenden(*maschinen_.at(ort->maschine), *ort->variable);
    }
    const bool notiz = std::any_of(anfrage->schreiben.begin(), anfrage->schreiben.end(),
                                   [](const lp::Schreiben& s) {
                                       return std::string(s.variable->name) == "zeiten_aender" &&
                                              s.wert.alsDouble() != 0;
                                   });
    if (notiz) linie_->vorgabenUebernehmen();
}

// Everything wrong with a request is found before anything is applied: the code of the first
// fault, or an empty code when it may be applied.
Maschinendienst::Antwort Maschinendienst::pruefen(const Maschine& m, const Anfrage& a) const {
    if (a.frist <= 0) return abgelehnt("deadline", "", "the request has no deadline");
    if (a.frist < lp::jetztMs())
        return abgelehnt("deadline", "",
                         "the request came " + std::to_string(lp::jetztMs() - a.frist) +
                             " ms after its deadline");
    for (const lp::Schreiben& s : a.schreiben) {
        const std::string name = s.variable->name;
        if (optionen_.verweigert.count(name))
            return abgelehnt("refused", name, "the machine takes no writes of " + name);
        std::string grund, code;
        if (!lp::pruefen(*s.variable, s.wert, grund, &code)) return abgelehnt(code, name, grund);
    }
    Antwort konflikt = abgelehnt("conflict", "", "");
    for (const lp::Schreiben& s : a.schreiben) {
        const uint64_t jetzt = m.seq.at(s.variable->name);
        if (s.seq == jetzt) continue;
        if (konflikt.variable.empty()) konflikt.variable = s.variable->name;
        konflikt.grund += std::string(konflikt.grund.empty() ? "" : "; ") + s.variable->name +
                          " changed on the machine since (based on " + std::to_string(s.seq) +
                          ", now " + std::to_string(jetzt) + ")";
        konflikt.werte.push_back({s.variable, linie_->lesen(lp::name(m.bez, *s.variable)), jetzt});
    }
    if (!konflikt.variable.empty()) return konflikt;
    return abgelehnt("", "", "");
}

// All writes of a request in one group of the line: on disk (fsync, one replace) before the
// answer, or none of them.
Maschinendienst::Antwort Maschinendienst::anwenden(Maschine& m, const Anfrage& a) {
    std::map<std::string, Wert> vorher;
    for (const lp::Schreiben& s : a.schreiben) {
        const std::string name = lp::name(m.bez, *s.variable);
        vorher.emplace(name, linie_->lesen(name));
    }
    sammeln_ = true;
    gesammelt_.clear();
    bool gruppeOffen = true;
    try {
        linie_->gruppeBeginnen();
        for (const lp::Schreiben& s : a.schreiben)
            linie_->schreiben(lp::name(m.bez, *s.variable), s.wert);
        gruppeOffen = false;
        linie_->gruppeBeenden(true);
    } catch (const std::exception& e) {
        if (gruppeOffen) linie_->gruppeBeenden(false);
        // The group takes back the presets; the change notice and actual values go back here.
        for (const lp::Schreiben& s : a.schreiben) {
            const std::string name = lp::name(m.bez, *s.variable);
            if (!istPreset(*s.variable) && !(linie_->lesen(name) == vorher.at(name)))
                linie_->schreiben(name, vorher.at(name));
        }
        sammeln_ = false;
        gesammelt_.clear();
        hinweis(m.bez + ": a write could not be kept: " + e.what());
        return abgelehnt("refused", "", std::string("the machine could not keep the values: ") +
                                            e.what());
    }
    sammeln_ = false;
    for (const std::string& name : gesammelt_) {
        auto ort = lp::ort(name);
        ++maschinen_.at(ort->maschine)->seq[ort->variable->name];
    }
    Antwort antwort;
    antwort.ok = true;
    for (const lp::Schreiben& s : a.schreiben)
        antwort.werte.push_back(
            {s.variable, linie_->lesen(lp::name(m.bez, *s.variable)), m.seq.at(s.variable->name)});
    return antwort;
}

// The failure mode "drop": the connection goes as if the network broke; the machine comes
// back after a second and says everything again.
void Maschinendienst::trennen(Maschine& m) {
    m.getrennt = true;
    hinweis(m.bez + ": the connection is dropped (--drop-after-requests)");
    // Not from inside the connection's own callback.
    QTimer::singleShot(0, &kontext_, [this, &m] {
        m.verbindung->senden(lp::statusTopic(optionen_.wurzel, m.bez),
                             lp::statusKodieren(lp::Status{false, lp::jetztMs()}), true);
        m.verbindung.reset();
        QTimer::singleShot(1000, &kontext_, [this, &m] { verbindungAufbauen(m); });
    });
}

void Maschinendienst::geaendert(const std::string& name) {
    auto ort = lp::ort(name);
    if (!ort) return;
    auto it = maschinen_.find(ort->maschine);
    if (it == maschinen_.end()) return;  // a machine of the file that is not served here
    if (sammeln_) {
        if (std::find(gesammelt_.begin(), gesammelt_.end(), name) == gesammelt_.end())
            gesammelt_.push_back(name);
        return;
    }
    ++it->second->seq[ort->variable->name];
    zustandSenden(*it->second, *ort->variable);
}

void Maschinendienst::hinweis(std::string text) {
    std::cerr << "zyklora-machine: " << text << std::endl;
    hinweise_.push_back(std::move(text));
}

}  // namespace zyklora::maschine
