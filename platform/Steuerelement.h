#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Wert.h"

namespace zyklora::plattform {

/// Mouse-down event of a row control: row index, button, shift state, x and y in twips.
using MausHandler =
    std::function<void(int16_t index, int16_t knopf, int16_t umschalt, float x, float y)>;

/// A child control of the page as its container shows it: name, index and the extender
/// properties. Geometry is in twips; reading returns the value last set, never a rounded pixel.
class Steuerelement {
  public:
    virtual ~Steuerelement() = default;

    virtual std::string name() const = 0;
    /// The control's index in its control array, -1 for a single control.
    virtual int16_t index() const = 0;
    /// The class name of the component ("VWSIndex", "VWSVarIn", "Fusszeile" …).
    virtual std::string klassenName() const = 0;

    virtual float Left() const = 0;
    virtual void setLeft(float twips) = 0;
    virtual float Top() const = 0;
    virtual void setTop(float twips) = 0;
    virtual float Width() const = 0;
    virtual void setWidth(float twips) = 0;
    virtual float Height() const = 0;
    virtual void setHeight(float twips) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool sichtbar) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool freigegeben) = 0;
    virtual void SetFocus() = 0;

    /// A late-bound member by name ("Font.Size", "FontClass", "Alignment"); error 438 when the
    /// control has no such member.
    virtual Wert eigenschaft(const std::string& name) const;
    /// Sets a late-bound member by name; error 438 when the control has no such member.
    virtual void setzeEigenschaft(const std::string& name, const Wert& wert);
};

}  // namespace zyklora::plattform
