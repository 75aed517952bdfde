#pragma once

#include <functional>
#include <string>

#include "tests/fixtures/Panelaufbau.h"

namespace zyklora::test {

/// An operator who switches a panel on a copy of the demo folder between two known sets of
/// entries, each through taps on the page and its footer: set A and set B of three rows' values
/// written with OK, or of row 1's limits and level written back to the preset database.
class Wechselbediener {
  public:
    /// What a set changes.
    enum class Art { Ok, Grenzen };

    /// Makes `ordner` a copy of the demo folder (`demo`) whose panel starts at level 5 and
    /// stays there, without a users file.
    static void ordnerAnlegen(const std::string& demo, const std::string& ordner);
    /// Carries out set `satz` (0: A, 1: B) of `art` on `panel` until the page has ended its
    /// write; empty when the taps did what an operator sees them do, else what went wrong.
    /// `vorDemSchreiben` runs right before the tap that writes (OK, the limits panel's OK).
    /// Whether the write was stored is for the caller to see (messages, files).
    static std::string ausfuehren(Panelaufbau& panel, Art art, int satz,
                                  const std::function<void()>& vorDemSchreiben = {});
    /// What the page shows of the rows the sets change: per row its value and its limits.
    static std::string anzeige(const Panelaufbau& panel);
    /// The name of a set for a log line: "A" or "B".
    static const char* name(int satz) { return satz == 0 ? "A" : "B"; }
};

}  // namespace zyklora::test
