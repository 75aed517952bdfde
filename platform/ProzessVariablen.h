#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Wert.h"

namespace zyklora::plattform {

/// The process-variable runtime: read, write and watch variables by name.
class ProzessVariablen {
  public:
    using Beobachter = std::function<void(const Wert& neu)>;
    using Abo = uint64_t;

    virtual ~ProzessVariablen() = default;
    /// The variable's value; a run-time error when the name is unknown or its channel is down.
    virtual Wert lesen(const std::string& name) = 0;
    /// Hands `wert` to the variable; a run-time error when it cannot take it. `status` is set
    /// to 0 on success.
    virtual void schreiben(const std::string& name, const Wert& wert, int16_t& status) = 0;
    /// Reports later changes of the variable on the user-interface thread, one at a time.
    virtual Abo beobachten(const std::string& name, Beobachter beobachter) = 0;
    virtual void abbestellen(Abo abo) = 0;
    /// Starts writes of machine variables that the machine takes as one; groups do not nest.
    virtual void gruppeBeginnen() {}
    /// Ends the group: `behalten` makes its writes permanent as one (a run-time error, and the
    /// machine holding what it held before the group, when that fails); otherwise the machine
    /// gets back what it held before the group.
    virtual void gruppeBeenden(bool behalten) { (void)behalten; }
};

}  // namespace zyklora::plattform
