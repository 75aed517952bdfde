#pragma once

#include <QFrame>

#include "platform/IniEingabe.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Limits and password panel on a Qt page: holds the row's limits, level and active flag.
class QtIniEingabe : public QtElement<IniEingabe, QFrame> {
    Q_OBJECT

  public:
    QtIniEingabe(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    void setIniParam1(const std::string& wert) override { param1_ = wert; }
    void setIniParam2(const std::string& wert) override { param2_ = wert; }
    int16_t IniPass() const override { return pass_; }
    void setIniPass(int16_t stufe) override { pass_ = stufe; }
    double IniMax() const override { return max_; }
    void setIniMax(double wert) override { max_ = wert; }
    double IniMin() const override { return min_; }
    void setIniMin(double wert) override { min_ = wert; }
    void setIniAbsMax(double wert) override { absMax_ = wert; }
    void setIniAbsMin(double wert) override { absMin_ = wert; }
    bool IniAktiv() const override { return aktiv_; }
    void setIniAktiv(bool aktiv) override { aktiv_ = aktiv; }
    void setIniFeld(VWSVarIn* feld) override { feld_ = feld; }
    void beiEingabeFertig(std::function<void()> handler) override { fertig_ = std::move(handler); }
    void beiLostFocus(std::function<void()> handler) override {
        fokusVerloren_ = std::move(handler);
    }
    void zustandSchreiben(QJsonObject& ziel) const override;

  private:
    std::string param1_, param2_;
    int16_t pass_ = 0;
    double max_ = 0, min_ = 0, absMax_ = 0, absMin_ = 0;
    bool aktiv_ = false;
    bool mitPasswort_, mitGrenzen_;
    VWSVarIn* feld_ = nullptr;
    std::function<void()> fertig_, fokusVerloren_;
};

}  // namespace zyklora::plattform
