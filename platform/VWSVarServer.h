#pragma once

#include <functional>
#include <string>

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Invisible watcher of one process variable; raises its change event with the new value.
class VWSVarServer : public Steuerelement {
  public:
    /// Member 7: the watched variable; setting it ends the watch of the previous one.
    virtual void setVariable(const std::string& name) = 0;
    virtual std::string variable() const = 0;
    virtual void beiChange(std::function<void(const Wert& neu)> handler) = 0;
};

}  // namespace zyklora::plattform
