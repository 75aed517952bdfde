#pragma once

#include <QFrame>

#include "platform/IniEingabe.h"
#include "platform/qt/QtElement.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace zyklora::plattform {

class QtZiffernblock;

/// The limits and password panel: edits a row's lower and upper limit and its password level,
/// in the unit the operator sees on the row (it asks the field for its display factor), shows
/// the absolute bounds, refuses limits the wrong way round or outside the bounds and levels
/// outside 0 … 5; cancel hands back the values it was loaded with.
class QtIniEingabe : public QtElement<IniEingabe, QFrame> {
    Q_OBJECT

  public:
    QtIniEingabe(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
    ~QtIniEingabe() override;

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
    void setIniAktiv(bool aktiv) override;
    void setIniFeld(VWSVarIn* feld) override { feld_ = feld; }
    void setVisible(bool sichtbar) override;
    /// Gives the keyboard to the field being edited.
    void SetFocus() override;
    void beiEingabeFertig(std::function<void()> handler) override { fertig_ = std::move(handler); }
    void beiLostFocus(std::function<void()> handler) override {
        fokusVerloren_ = std::move(handler);
    }
    void zustandSchreiben(QJsonObject& ziel) const override;

    /// Confirms the values shown, as the OK key does; false (with a message) when refused.
    bool bestaetigen();
    /// Hands back the values the panel was loaded with, as the cancel key does.
    void abbrechen();

  protected:
    void focusInEvent(QFocusEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

  private:
    double faktor() const;

    std::string param1_, param2_;
    int16_t pass_ = 0;
    double max_ = 0, min_ = 0, absMax_ = 0, absMin_ = 0;
    bool aktiv_ = false;
    bool mitPasswort_, mitGrenzen_;
    VWSVarIn* feld_ = nullptr;
    QLineEdit* untere_;
    QLineEdit* obere_;
    QLineEdit* stufe_;
    QLineEdit* aktuell_;
    QLabel* absolut_;
    QLabel* meldung_;
    QtZiffernblock* ziffern_;
    QMetaObject::Connection fokus_;
    std::function<void()> fertig_, fokusVerloren_;
};

}  // namespace zyklora::plattform
