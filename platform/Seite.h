#pragma once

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
};

/// Signature and name of the function a page module exports to create its page.
using SeiteErzeugen = Seite* (*)(Seitencontainer* container);
inline constexpr const char* SeiteErzeugenSymbol = "zyklora_seite_erzeugen";

}  // namespace zyklora::plattform
