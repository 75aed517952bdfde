#pragma once

#include <functional>
#include <string>

#include "platform/Steuerelement.h"
#include "platform/VWSVarIn.h"

namespace zyklora::plattform {

/// Numeric input panel that edits the value of one setpoint field.
class Eingabemaske : public Steuerelement {
  public:
    virtual bool MaskeAktiv() const = 0;
    virtual void setMaskeAktiv(bool aktiv) = 0;
    /// The field the panel edits; the panel stores an accepted value into it.
    virtual void setMaskeFeld(VWSVarIn* feld) = 0;
    /// The caption and the unit of the row the panel edits, as the page shows them: the panel
    /// names the row and states its values with the unit. Set before the panel is activated.
    virtual void setMaskeZeile(const std::string& beschriftung, const std::string& einheit) = 0;
    virtual void beiEingabeAenderung(std::function<void()> handler) = 0;
    virtual void beiEingabefertig(std::function<void()> handler) = 0;
    /// The operator asked for the machine's value of the row instead of an entry (the panel's
    /// "Machine value" key): the page puts the row back and closes the panel.
    virtual void beiMaschinenwert(std::function<void()> handler) = 0;
};

}  // namespace zyklora::plattform
