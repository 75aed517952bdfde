#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Seitencontainer.h"
#include "platform/Wert.h"

namespace zyklora::plattform {

/// A page as its host sees it: the host events and a look at its flags.
class Seite {
  public:
    virtual ~Seite() = default;
    virtual void UserControl_Initialize() = 0;
    virtual void UserControl_Resize() = 0;
    virtual void UserControl_Show() = 0;
    virtual void UserControl_Terminate() = 0;
    /// The page's instance state by name, for diagnostics.
    virtual std::vector<std::pair<std::string, Wert>> zustand() const = 0;
};

/// Signature and name of the function a page module exports to create its page.
using SeiteErzeugen = Seite* (*)(Seitencontainer* container);
inline constexpr const char* SeiteErzeugenSymbol = "zyklora_seite_erzeugen";

}  // namespace zyklora::plattform
