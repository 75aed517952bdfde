/*
 * Abstract interface through which a row's limits, password level and field are handed to a panel
 * and the edited limits and level are read back.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Steuerelement.h"
#include "platform/VWSVarIn.h"

namespace zyklora::plattform {

/// Limits and password panel for one row.
class IniEingabe : public Steuerelement {
  public:
    virtual void setIniParam1(const std::string& wert) = 0;
    virtual void setIniParam2(const std::string& wert) = 0;
    virtual int16_t IniPass() const = 0;
    virtual void setIniPass(int16_t stufe) = 0;
    virtual double IniMax() const = 0;
    virtual void setIniMax(double wert) = 0;
    virtual double IniMin() const = 0;
    virtual void setIniMin(double wert) = 0;
    // The absolute bounds go in only; unlike the limits and the level, they cannot be read back
    // here.
    virtual void setIniAbsMax(double wert) = 0;
    virtual void setIniAbsMin(double wert) = 0;
    virtual bool IniAktiv() const = 0;
    virtual void setIniAktiv(bool aktiv) = 0;
    virtual void setIniFeld(VWSVarIn* feld) = 0;
    // The handler gets no values, so its owner fetches them through the getters.
    virtual void beiEingabeFertig(std::function<void()> handler) = 0;
    virtual void beiLostFocus(std::function<void()> handler) = 0;
};

}  // namespace zyklora::plattform
