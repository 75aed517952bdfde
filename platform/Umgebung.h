#pragma once

#include <cstdint>
#include <string>

namespace zyklora::plattform {

/// Environment service of the panel application.
class Umgebung {
  public:
    virtual ~Umgebung() = default;
    /// Full path of a name relative to the panel folder; empty when the name would leave it.
    virtual std::string Pfad(const std::string& name) = 0;
    /// Nonzero when operator input is permitted on this panel.
    virtual int16_t Bedienung() = 0;
    /// True when OK shows the list of what will change and writes only once it is confirmed
    /// (`ReviewBeforeWrite` of the panel's settings).
    virtual bool VorSchreibenPruefen() { return false; }
};

}  // namespace zyklora::plattform
