#pragma once

#include <string>

#include "platform/Umgebung.h"

namespace zyklora::plattform {

/// The environment service on a panel folder: names relative to the folder, with "\" or "/",
/// matched without regard to case; a name that would leave the folder resolves to nothing.
class UmgebungsDienst : public Umgebung {
  public:
    /// The settings as the panel's start read them from its Panel.ini: input permitted, and
    /// `ReviewBeforeWrite`.
    UmgebungsDienst(std::string panelOrdner, bool bedienungErlaubt, bool vorSchreibenPruefen = false);

    std::string Pfad(const std::string& name) override;
    int16_t Bedienung() override;
    bool VorSchreibenPruefen() override { return vorSchreibenPruefen_; }

    /// Resolves `name` against `ordner`; empty for an absolute name or one with "..".
    static std::string aufloesen(const std::string& ordner, const std::string& name);

  private:
    std::string panelOrdner_;
    bool bedienungErlaubt_;
    bool vorSchreibenPruefen_;
};

}  // namespace zyklora::plattform
