#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/variables/Kanal.h"

namespace zyklora::plattform {

/// The panel's own variables ("Ch-1.…", "parameter<…>", edit variables); they never leave the
/// panel. A variable exists once it was written; reading one that never was is an error.
class InternerSpeicher : public Kanal {
  public:
    /// What the panel's settings put into the store at start, as the host hands them over.
    struct Startwerte {
        int16_t aktuelleMaschine = 1;
        int16_t startStufe = 0;
        bool rechtsNachLinks = false;
        bool hintergrundGrafik = false;
        int16_t aufloesung = 1280;
        /// Designations of machines 1 … n; how many there are is the number of machines.
        std::vector<std::string> bezeichnungen;
    };

    InternerSpeicher() = default;
    /// The store seeded with the variables of the panel's settings.
    static InternerSpeicher ausStartwerten(const Startwerte& werte);

    Wert lesen(const std::string& name) override;
    void schreiben(const std::string& name, const Wert& wert) override;

  private:
    std::unordered_map<std::string, Wert> werte_;
};

}  // namespace zyklora::plattform
