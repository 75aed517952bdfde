#pragma once

#include <optional>
#include <utility>

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Setpoint field bound to its edit variable; holds the raw value and shows it scaled.
class VWSVarIn : public Steuerelement {
  public:
    /// Member 8: the field's raw value.
    virtual Wert value() const = 0;
    virtual void setValue(const Wert& wert) = 0;
    /// Member 14: 0 switches the display scaling off (the raw value is shown as it is).
    virtual void setAnzeigeSkalierung(int16_t an) = 0;
    /// Raw units per display unit: 1000 for a time field shown in seconds, 1 when off.
    virtual double anzeigeFaktor() const = 0;
    /// Member 21: upper input limit, in display units, as text.
    virtual void setObereGrenze(const std::string& grenze) = 0;
    virtual std::string obereGrenze() const = 0;
    /// Member 22: lower input limit, in display units, as text.
    virtual void setUntereGrenze(const std::string& grenze) = 0;
    virtual std::string untereGrenze() const = 0;
    /// What the machine's element can hold, in raw units (a 16-bit word, 32-bit milliseconds):
    /// an entry outside it is refused whatever the limits say. Nothing when not set.
    virtual void setWertebereich(std::optional<std::pair<double, double>> bereich) = 0;
    virtual std::optional<std::pair<double, double>> wertebereich() const = 0;
    /// Decimals of an entry in display units: it is rounded to them before it is checked, so
    /// the value checked is the value written.
    virtual void setNachkommastellen(int16_t stellen) = 0;
    virtual int16_t nachkommastellen() const = 0;
    /// Text colour 0x00BBGGRR.
    virtual int32_t ForeColor() const = 0;
    virtual void setForeColor(int32_t farbe) = 0;
    /// The variable the field is bound to.
    virtual std::string variable() const = 0;
    virtual void beiMouseDown(MausHandler handler) = 0;
};

}  // namespace zyklora::plattform
