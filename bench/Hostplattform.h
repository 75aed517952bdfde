#pragma once

#include <memory>
#include <string>

#include "app/host/PanelDienste.h"
#include "platform/variables/SimulierteLinie.h"
#include "platform/variables/VariablenLaufzeit.h"

namespace zyklora::bench {

/// The panel host's own services on a panel folder: changes reach the page's watchers through
/// the Qt event loop, as in the panel, not when a test hands them over. `linienDatei` false
/// puts a simulated line that keeps its presets in memory in place of the folder's line file.
class Hostplattform {
  public:
    Hostplattform(const std::string& ordner, bool linienDatei);
    ~Hostplattform();
    Hostplattform(const Hostplattform&) = delete;
    Hostplattform& operator=(const Hostplattform&) = delete;

    /// The simulated line the page's runtime is on.
    plattform::SimulierteLinie& linie() { return *linie_; }
    plattform::VariablenLaufzeit& laufzeit() { return *laufzeit_; }
    /// The host's services the page runs on (its change log, message boxes, panel log).
    host::PanelDienste& dienste() { return *dienste_; }

  private:
    std::unique_ptr<host::PanelDienste> dienste_;
    plattform::SimulierteLinie* linie_ = nullptr;
    std::shared_ptr<plattform::SimulierteLinie> imSpeicher_;
    std::shared_ptr<plattform::VariablenLaufzeit> eigeneLaufzeit_;
    plattform::VariablenLaufzeit* laufzeit_ = nullptr;
};

}  // namespace zyklora::bench
