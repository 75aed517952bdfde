#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Seitencontainer.h"
#include "platform/Wert.h"

namespace zyklora::plattform {

/// What a page asks its host to do; the page's own keys never end up here.
enum class Hostaktion {
    Anmelden,          ///< log an operator in or out
    NaechsteMaschine,  ///< show the next machine of the line
    Beenden,           ///< end the panel
    Aenderungsliste,   ///< show the change log of the shown machine
    Rezepte,           ///< show the recipes of the shown machine (save, load, compare)
};

/// The value of one setpoint row in its base unit: milliseconds for timers, the count for
/// counters (0 … 65535 on a row that cannot hold negative values), the DD preset as it is.
struct Sollwert {
    int16_t zeile = 0;
    double wert = 0;
};

/// A row where two sets of values differ, as the operator reads it.
struct Unterschied {
    int16_t zeile = 0;
    std::string beschriftung;  ///< the row's caption
    std::string links;         ///< the first set's value in the row's own format, "–" when it has none
    std::string rechts;        ///< the second set's value
    std::string einheit;       ///< the row's unit
};

/// What came of offering values as pending entries: on refusal a message naming the rows.
struct Vorschlagsergebnis {
    bool ok = false;
    std::string meldung;
};

/// A page as its host sees it: the host events, typed questions about the operator's work on
/// it, what it asks the host to do, and a report of its state.
class Seite {
  public:
    virtual ~Seite() = default;
    virtual void UserControl_Initialize() = 0;
    virtual void UserControl_Resize() = 0;
    virtual void UserControl_Show() = 0;
    virtual void UserControl_Terminate() = 0;

    /// True while entries are pending: neither written nor discarded. A host that would
    /// re-create or end the page asks the operator first.
    virtual bool offeneEingaben() const = 0;
    /// True while the page's exit key is its ESC (discarding the entries), not the panel's exit.
    virtual bool escBereit() const = 0;
    /// The host's handler of what the page asks it to do. It is called inside a page routine:
    /// the host acts once that has returned, never destroying the page under it.
    virtual void beiHostaktion(std::function<void(Hostaktion)> handler) = 0;

    /// The page's instance state by name, for diagnostics (`--state`); not an interface for
    /// decisions.
    virtual std::vector<std::pair<std::string, Wert>> zustand() const = 0;

    /// The values of every setpoint row of machine `bezeichnung` of the line (empty: the shown
    /// one), read now; rows that cannot be read are left out.
    virtual std::vector<Sollwert> sollwerte(const std::string& bezeichnung) {
        (void)bezeichnung;
        return {};
    }
    /// Offers `werte` as pending entries on the shown machine, marked as typed ones, to be
    /// written with OK like them. Refused, nothing changed, with the rows named, when a value
    /// lies outside its row's limits, the row is locked at the operator's level, or entries
    /// or a panel are open.
    virtual Vorschlagsergebnis vorschlagen(const std::vector<Sollwert>& werte) {
        (void)werte;
        return {false, "This page takes no values offered."};
    }
    /// The rows where `links` and `rechts` differ, in row order, in the shown machine's rows'
    /// formats and captions; a row only one of them holds is a difference too.
    virtual std::vector<Unterschied> vergleichen(const std::vector<Sollwert>& links,
                                                 const std::vector<Sollwert>& rechts) {
        (void)links;
        (void)rechts;
        return {};
    }
    /// Offers the values the shown machine held before its last logged write as pending
    /// entries; refused with the reason when the machine holds other values than that write
    /// left (another panel or the machine wrote since) or there is no such write.
    virtual Vorschlagsergebnis letztesSchreibenZuruecknehmen() {
        return {false, "This page keeps no writes to take back."};
    }
};

/// Signature and name of the function a page module exports to create its page.
using SeiteErzeugen = Seite* (*)(Seitencontainer* container);
inline constexpr const char* SeiteErzeugenSymbol = "zyklora_seite_erzeugen";

}  // namespace zyklora::plattform
