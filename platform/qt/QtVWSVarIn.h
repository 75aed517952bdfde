#pragma once

#include <QLabel>

#include "platform/Farben.h"
#include "platform/VWSVarIn.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Setpoint field on a Qt page: holds the raw value of its edit variable (written through to
/// the variable), shows it divided by its display factor, carries its input limits.
class QtVWSVarIn : public QtElement<VWSVarIn, QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ text NOTIFY valueChanged)

  public:
    QtVWSVarIn(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    Wert value() const override { return wert_; }
    void setValue(const Wert& wert) override;
    void setAnzeigeSkalierung(int16_t an) override;
    double anzeigeFaktor() const override { return skaliert_ ? faktor_ : 1.0; }
    void setObereGrenze(const std::string& grenze) override { obere_ = grenze; }
    std::string obereGrenze() const override { return obere_; }
    void setUntereGrenze(const std::string& grenze) override { untere_ = grenze; }
    std::string untereGrenze() const override { return untere_; }
    void setWertebereich(std::optional<std::pair<double, double>> bereich) override {
        bereich_ = bereich;
    }
    std::optional<std::pair<double, double>> wertebereich() const override { return bereich_; }
    void setNachkommastellen(int16_t stellen) override { stellen_ = stellen; }
    int16_t nachkommastellen() const override { return stellen_; }
    int32_t ForeColor() const override { return farbe_; }
    void setForeColor(int32_t farbe) override;
    std::string variable() const override { return variable_; }
    void beiMouseDown(MausHandler handler) override { mausHandler_ = std::move(handler); }
    void zustandSchreiben(QJsonObject& ziel) const override;

    /// The value as the field shows it: divided by the display factor, at most three decimals.
    static QString anzeigeText(const Wert& wert, double faktor);

  signals:
    void valueChanged();
    void mouseDown(int index, int knopf, int umschalt, float x, float y);

  protected:
    void mousePressEvent(QMouseEvent* ereignis) override;

  private:
    void anzeigen();

    std::string variable_;
    Wert wert_;
    double faktor_;
    bool skaliert_ = true;
    std::string obere_, untere_;
    std::optional<std::pair<double, double>> bereich_;
    int16_t stellen_ = 3;
    int32_t farbe_ = farbe::Schwarz;
    MausHandler mausHandler_;
};

}  // namespace zyklora::plattform
