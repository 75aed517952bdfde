/*
 * Plays a line of machines in memory. The constructor maps each full variable name to a machine, a
 * kind and a number, and lesen and schreiben go through that map. Times, counters and the odd DD
 * values are presets: with a file given, they are loaded at the start and saved on each write, or
 * once when a group is kept. A save that fails takes the presets back and throws. Changes go to
 * melden, including those made by zaehlen and vorgabenUebernehmen.
 */
#include "platform/variables/SimulierteLinie.h"

#include <unistd.h>

#include <sstream>

#include "platform/LaufzeitFehler.h"
#include "platform/services/Dateiersatz.h"
#include "platform/services/ProfilDatei.h"

namespace zyklora::plattform {

namespace {

const char* const Quelle = "SimulierteLinie";

// All or nothing: `ziel` changes only when the text holds exactly N numbers, each within the
// limits. For N = 8 the text "1,2" returns false and leaves the target alone.
template <std::size_t N, class T>
bool listeLesen(const std::string& text, std::array<T, N>& ziel, int64_t minimum, int64_t maximum) {
    std::array<T, N> werte{};
    std::istringstream ein(text);
    std::string teil;
    std::size_t i = 0;
    while (std::getline(ein, teil, ',')) {
        if (i >= N) return false;
        try {
            std::size_t ende = 0;
            long long v = std::stoll(teil, &ende);
            // Only blanks and tabs may follow the number: "12 " is taken, "12x" is not. An empty
            // part or one too large for long long makes std::stoll throw, which also counts as
            // unreadable.
            if (teil.find_first_not_of(" \t", ende) != std::string::npos || v < minimum ||
                v > maximum)
                return false;
            werte[i++] = static_cast<T>(v);
        } catch (const std::exception&) {
            return false;
        }
    }
    if (i != N) return false;
    ziel = werte;
    return true;
}

// Writes the form listeLesen takes back: 10, 0, -3 becomes "10,0,-3".
template <class Feld>
std::string listeSchreiben(const Feld& werte) {
    std::string s;
    for (auto v : werte) {
        if (!s.empty()) s += ',';
        s += std::to_string(v);
    }
    return s;
}

}  // namespace

SimulierteLinie::SimulierteLinie(const std::vector<std::string>& bezeichnungen, std::string datei)
    : datei_(std::move(datei)) {
    for (const std::string& bez : bezeichnungen) {
        // A machine named twice is set up once. reihenfolge_ keeps the order given, which the
        // sorted map loses.
        if (maschinen_.count(bez)) continue;
        maschinen_[bez] = Maschine{};
        reihenfolge_.push_back(bez);
        orte_[name(bez, "_zeiten>")] = {bez, Art::Zeiten, 0};
        orte_[name(bez, "_zaehler>")] = {bez, Art::Zaehler, 0};
        orte_[name(bez, "_zeiten_aender>")] = {bez, Art::Aender, 0};
        for (int n = 1; n <= 6; ++n)
            orte_[name(bez, "_ddzaehler_" + std::to_string(n) + ">")] = {bez, Art::DD, n};
    }
    if (!datei_.empty()) {
        // A replace that a crash interrupted leaves its new file; the presets file itself is
        // whole. Earlier versions wrote theirs to "<file>.tmp". Both are removed as names, never
        // followed, and only the line's owner writes the file.
        Dateiersatz::aufraeumen(datei_);
        ::unlink((datei_ + ".tmp").c_str());
        laden();
    }
}

// The machine's name appears twice: "X7" with "_zeiten>" gives "Ch1.X7_T_zeiten<.mX7_zeiten>". The
// constructor and the reports build names here, so both agree.
std::string SimulierteLinie::name(const std::string& bez, const std::string& suffix) {
    return "Ch1." + bez + "_T_zeiten<.m" + bez + suffix;
}

const SimulierteLinie::Ort& SimulierteLinie::ort(const std::string& name) const {
    auto it = orte_.find(name);
    if (it == orte_.end())
        throw LaufzeitFehler::klassisch(fehler::UngueltigerAufruf, Quelle,
                                        "unknown machine variable '" + name + "'");
    return it->second;
}

Wert SimulierteLinie::wertVon(const Maschine& m, const Ort& o) const {
    switch (o.art) {
        case Art::Zeiten: {
            Wert feld = Wert::feld(WertTyp::Long, m.zeiten.size());
            for (std::size_t i = 0; i < m.zeiten.size(); ++i) feld.setzeElement(i, m.zeiten[i]);
            return feld;
        }
        case Art::Zaehler: {
            Wert feld = Wert::feld(WertTyp::Integer, m.zaehler.size());
            for (std::size_t i = 0; i < m.zaehler.size(); ++i) feld.setzeElement(i, m.zaehler[i]);
            return feld;
        }
        case Art::DD:
            return Wert(m.dd[o.nummer]);
        case Art::Aender:
            return Wert(m.aender);
    }
    return {};
}

Wert SimulierteLinie::lesen(const std::string& name) {
    const Ort& o = ort(name);
    return wertVon(maschinen_.at(o.bezeichnung), o);
}

void SimulierteLinie::schreiben(const std::string& name, const Wert& wert) {
    const Ort& o = ort(name);
    Maschine& m = maschinen_.at(o.bezeichnung);
    // The conversions below work on a copy; if one throws halfway through an array, the machine
    // still has all its old values.
    Maschine neu = m;
    // Convert everything first: a value that does not fit changes nothing.
    switch (o.art) {
        case Art::Zeiten:
            if (!wert.istFeld() || wert.anzahl() != neu.zeiten.size())
                throw LaufzeitFehler::klassisch(fehler::TypenUnvertraeglich, Quelle,
                                                "'" + name + "' takes an array of 16 times");
            for (std::size_t i = 0; i < neu.zeiten.size(); ++i)
                neu.zeiten[i] = wert.element(i).alsLong();
            break;
        case Art::Zaehler:
            if (!wert.istFeld() || wert.anzahl() != neu.zaehler.size())
                throw LaufzeitFehler::klassisch(fehler::TypenUnvertraeglich, Quelle,
                                                "'" + name + "' takes an array of 8 counters");
            for (std::size_t i = 0; i < neu.zaehler.size(); ++i)
                neu.zaehler[i] = wert.element(i).alsInteger();
            break;
        case Art::DD:
            neu.dd[o.nummer] = wert.alsLong();
            break;
        case Art::Aender:
            neu.aender = wert.alsInteger();
            break;
    }
    Maschine alt = m;
    m = neu;
    // Odd DD numbers are presets and saved; even ones are the actual values zaehlen advances and,
    // like aender, are not. So DD3 reaches the file and DD4 does not.
    bool preset =
        o.art == Art::Zeiten || o.art == Art::Zaehler || (o.art == Art::DD && o.nummer % 2 == 1);
    // Inside a group saving is left to gruppeBeenden, so many writes cost one file.
    if (preset && !datei_.empty() && !gruppe_) {
        try {
            speichern();
        } catch (...) {
            m = alt;  // not on disk, so not written
            throw;
        }
    }
    // Outside a group a preset is reported only once it is saved. Inside one it is reported at
    // once, and vorgabenZurueck reports the old value if the group is dropped.
    melden(name, wertVon(m, o));
}

void SimulierteLinie::gruppeBeginnen() {
    gruppe_ = true;
    // One snapshot only: groups do not nest, and a second begin would replace it.
    vorGruppe_ = maschinen_;
}

void SimulierteLinie::gruppeBeenden(bool behalten) {
    if (!gruppe_) return;
    gruppe_ = false;
    if (behalten) {
        // The writes are already in memory, so without a file there is nothing left to do.
        if (datei_.empty() || maschinen_.empty()) return;
        try {
            speichern();
            return;
        } catch (...) {
            vorgabenZurueck(vorGruppe_);  // not on disk, so not written
            throw;
        }
    }
    vorgabenZurueck(vorGruppe_);
}

// Only the presets go back: the DD actual values went on counting meanwhile.
void SimulierteLinie::vorgabenZurueck(const std::map<std::string, Maschine>& alt) {
    for (const auto& [bez, vorher] : alt) {
        Maschine& m = maschinen_.at(bez);
        // Compared before the assignments, which would erase the difference; only what really
        // changes is reported.
        const bool zeiten = m.zeiten != vorher.zeiten, zaehler = m.zaehler != vorher.zaehler;
        m.zeiten = vorher.zeiten;
        m.zaehler = vorher.zaehler;
        if (zeiten) melden(name(bez, "_zeiten>"), wertVon(m, orte_.at(name(bez, "_zeiten>"))));
        if (zaehler)
            melden(name(bez, "_zaehler>"), wertVon(m, orte_.at(name(bez, "_zaehler>"))));
        for (int n = 1; n <= 5; n += 2) {
            if (m.dd[n] == vorher.dd[n]) continue;
            m.dd[n] = vorher.dd[n];
            melden(name(bez, "_ddzaehler_" + std::to_string(n) + ">"), Wert(m.dd[n]));
        }
    }
}

void SimulierteLinie::zaehlen(int32_t schritte) {
    for (const std::string& bez : reihenfolge_) {
        Maschine& m = maschinen_[bez];
        for (int n = 2; n <= 6; n += 2) {
            // Counts from 0 to 9999999 and starts over: 9999998 plus 5 gives 3. The sum is made in
            // 64 bits so that it cannot overflow before the remainder is taken.
            m.dd[n] = static_cast<int32_t>((static_cast<int64_t>(m.dd[n]) + schritte) % 10000000);
            melden(name(bez, "_ddzaehler_" + std::to_string(n) + ">"), Wert(m.dd[n]));
        }
    }
}

void SimulierteLinie::vorgabenUebernehmen() {
    for (const std::string& bez : reihenfolge_) {
        Maschine& m = maschinen_[bez];
        // Only machines with a pending change are reset and reported.
        if (m.aender == 0) continue;
        m.aender = 0;
        melden(name(bez, "_zeiten_aender>"), Wert(m.aender));
    }
}

// Runs after the constructor has set up the machines with zeros. An entry that is absent stays 0
// silently, one that is present but unreadable stays 0 with a note; a single counter beyond 16
// bits, such as 40000, rejects the whole Counters list.
void SimulierteLinie::laden() {
    ProfilDatei profil = ProfilDatei::ausDatei(datei_);
    if (!profil.gelesen()) return;  // a new line starts with zero presets
    for (const std::string& bez : reihenfolge_) {
        Maschine& m = maschinen_[bez];
        auto hinweis = [&](const std::string& eintrag) {
            hinweise_.push_back(datei_ + ": [" + bez + "] " + eintrag +
                                " can not be read; 0 is used");
        };
        if (auto t = profil.text(bez, "Times");
            t && !listeLesen(*t, m.zeiten, INT32_MIN, INT32_MAX))
            hinweis("Times");
        if (auto t = profil.text(bez, "Counters");
            t && !listeLesen(*t, m.zaehler, INT16_MIN, INT16_MAX))
            hinweis("Counters");
        for (int n = 1; n <= 5; n += 2) {
            std::string eintrag = "DD" + std::to_string(n);
            // A list of one, so a single value gets the same checks: "5,6" is refused.
            std::array<int32_t, 1> v{};
            if (auto t = profil.text(bez, eintrag)) {
                if (listeLesen(*t, v, INT32_MIN, INT32_MAX))
                    m.dd[n] = v[0];
                else
                    hinweis(eintrag);
            }
        }
    }
}

// Writes all machines anew in the order given, not just the changed one. The even DD values and
// aender are left out and start at 0 next time. A failure throws, and the callers then restore the
// old presets.
void SimulierteLinie::speichern() const {
    std::string text = "; Presets of the simulated machine line, rewritten on every write.\n";
    for (const std::string& bez : reihenfolge_) {
        const Maschine& m = maschinen_.at(bez);
        text += "[" + bez + "]\nTimes=" + listeSchreiben(m.zeiten) +
                "\nCounters=" + listeSchreiben(m.zaehler) + "\nDD1=" + std::to_string(m.dd[1]) +
                "\nDD3=" + std::to_string(m.dd[3]) + "\nDD5=" + std::to_string(m.dd[5]) + "\n";
    }
    // Through a new file beside it renamed over it: a crash or a power cut leaves the old
    // file or the new one, and no link planted in the folder is written through.
    std::string grund;
    if (!Dateiersatz::schreiben(datei_, text, 0644, true, grund))
        throw LaufzeitFehler::klassisch(fehler::PfadZugriff, Quelle, grund);
}

}  // namespace zyklora::plattform
