#pragma once

#include <string>
#include <unordered_map>

#include "platform/services/PanelEinstellungen.h"
#include "platform/variables/Kanal.h"

namespace zyklora::plattform {

/// The panel's own variables ("Ch-1.…", "parameter<…>", edit variables); they never leave the
/// panel. A variable exists once it was written; reading one that never was is an error.
class InternerSpeicher : public Kanal {
  public:
    InternerSpeicher() = default;
    /// The store seeded with the panel settings' variables.
    static InternerSpeicher ausEinstellungen(const PanelEinstellungen& einstellungen);

    Wert lesen(const std::string& name) override;
    void schreiben(const std::string& name, const Wert& wert) override;

  private:
    std::unordered_map<std::string, Wert> werte_;
};

}  // namespace zyklora::plattform
