/*
 * Routes reads and writes to one of two channels by name prefix and turns the channels' change
 * reports into watcher calls. A write calls no watcher itself: the channel reports through the
 * callback set in the constructor, which fills a queue of names and a map of newest values, and
 * zustellen empties both. Watches sit in two maps, by variable name and by number, which have to
 * change together.
 */
#include "platform/variables/VariablenLaufzeit.h"

#include "platform/LaufzeitFehler.h"

namespace zyklora::plattform {

VariablenLaufzeit::VariablenLaufzeit(std::shared_ptr<Kanal> intern, std::shared_ptr<Kanal> maschine,
                                     Zusteller zusteller)
    : intern_(std::move(intern)), maschine_(std::move(maschine)), zusteller_(std::move(zusteller)) {
    auto melder = [this](const std::string& name, const Wert& neu) { geaendert(name, neu); };
    if (intern_) intern_->beiAenderung(melder);
    if (maschine_) maschine_->beiAenderung(melder);
}

bool VariablenLaufzeit::istMaschinenVariable(const std::string& name) {
    return name.rfind("Ch1.", 0) == 0;
}

Kanal& VariablenLaufzeit::kanal(const std::string& name) {
    const std::shared_ptr<Kanal>& k = istMaschinenVariable(name) ? maschine_ : intern_;
    if (!k)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtGesetzt, "Prozessvariablen",
                                        "no channel for '" + name + "'");
    return *k;
}

Wert VariablenLaufzeit::lesen(const std::string& name) {
    return kanal(name).lesen(name);
}

void VariablenLaufzeit::schreiben(const std::string& name, const Wert& wert, int16_t& status) {
    kanal(name).schreiben(name, wert);
    status = 0;
}

ProzessVariablen::Abo VariablenLaufzeit::beobachten(const std::string& name,
                                                    Beobachter beobachter) {
    Abo abo = naechstesAbo_++;
    beobachter_[name][abo] = std::move(beobachter);
    abos_[abo] = name;
    return abo;
}

void VariablenLaufzeit::abbestellen(Abo abo) {
    auto it = abos_.find(abo);
    if (it == abos_.end()) return;
    auto b = beobachter_.find(it->second);
    if (b != beobachter_.end()) {
        b->second.erase(abo);
        if (b->second.empty()) beobachter_.erase(b);
    }
    abos_.erase(it);
}

void VariablenLaufzeit::geaendert(const std::string& name, const Wert& neu) {
    if (!beobachter_.count(name)) return;
    // Only a name's first insertion queues it, so queue and map hold the same names: the changes
    // a=1, b=5, a=2 leave the queue a, b and deliver a once, with 2.
    auto [it, neuInSchlange] = neueste_.insert_or_assign(name, neu);
    (void)it;
    if (neuInSchlange) warteschlange_.push_back(name);
    if (geplant_) return;
    // With no Zusteller the watchers run inside the channel's change report, before it returns.
    if (!zusteller_) {
        zustellen();
        return;
    }
    geplant_ = true;
    std::weak_ptr<bool> lebt = lebt_;
    zusteller_([this, lebt] {
        if (!lebt.expired()) zustellen();
    });
}

void VariablenLaufzeit::zustellen() {
    // Flag, queue and map are reset before the first watcher runs, so a change a watcher causes
    // starts a new round and leaves the containers walked here alone.
    geplant_ = false;
    std::vector<std::string> schlange;
    schlange.swap(warteschlange_);
    std::map<std::string, Wert> werte;
    werte.swap(neueste_);
    for (const std::string& name : schlange) {
        auto b = beobachter_.find(name);
        if (b == beobachter_.end()) continue;
        // A watcher may end its own or another watch while it runs.
        std::map<Abo, Beobachter> kopie = b->second;
        for (auto& [abo, beobachter] : kopie) {
            // The copy still holds watches ended during this loop; abos_ tells which remain.
            if (abos_.count(abo)) beobachter(werte.at(name));
        }
    }
}

}  // namespace zyklora::plattform
