#pragma once

#include <QFont>
#include <QFontInfo>
#include <QJsonObject>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <cmath>
#include <string>

#include "platform/Entwurf.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Wert.h"

namespace zyklora::plattform {

/// Common part of every child control on a Qt page: its name and index, twips geometry mapped
/// to pixels, visibility, enabled state and, where it has one, its font.
class QtElementBasis {
  public:
    virtual ~QtElementBasis() = default;
    /// Adds this control's state to `ziel` (for the panel's --state output).
    virtual void zustandSchreiben(QJsonObject& ziel) const = 0;
};

/// Colour 0x00BBGGRR (as in platform/Farben.h) as Qt's colour; the high byte is not used.
QColor alsQFarbe(int32_t bbggrr);

/// The designer's font of the page: "Lucida Sans Unicode" bold, DejaVu Sans Bold where it is
/// not installed; in a right-to-left language Noto Sans Arabic Bold.
QFont seitenSchrift(float punkte);

template <class Schnittstelle, class Basis = QWidget>
class QtElement : public Basis, public Schnittstelle, public QtElementBasis {
  public:
    QtElement(const Entwurf& entwurf, const char* klasse, float tppX, float tppY, QWidget* eltern)
        : Basis(eltern),
          name_(entwurf.name),
          index_(entwurf.index),
          klasse_(klasse),
          tppX_(tppX),
          tppY_(tppY),
          left_(entwurf.left),
          top_(entwurf.top),
          width_(entwurf.width),
          height_(entwurf.height),
          schrift_(entwurf.schriftgroesse) {
        QString objektName = QString::fromStdString(name_);
        if (index_ >= 0) objektName += QString("_%1").arg(index_);
        this->setObjectName(objektName);
        if (schrift_ > 0) this->setFont(seitenSchrift(schrift_));
        geometrieAnwenden();
    }

    std::string name() const override { return name_; }
    int16_t index() const override { return index_; }
    std::string klassenName() const override { return klasse_; }

    float Left() const override { return left_; }
    void setLeft(float t) override {
        left_ = pruefen(t);
        geometrieAnwenden();
    }
    float Top() const override { return top_; }
    void setTop(float t) override {
        top_ = pruefen(t);
        geometrieAnwenden();
    }
    float Width() const override { return width_; }
    void setWidth(float t) override {
        width_ = pruefen(t, true);
        geometrieAnwenden();
    }
    float Height() const override { return height_; }
    void setHeight(float t) override {
        height_ = pruefen(t, true);
        geometrieAnwenden();
    }

    bool Visible() const override { return sichtbar_; }
    void setVisible(bool sichtbar) override {
        sichtbar_ = sichtbar;
        Basis::setVisible(sichtbar);
    }
    bool Enabled() const override { return freigegeben_; }
    void setEnabled(bool freigegeben) override {
        freigegeben_ = freigegeben;
        Basis::setEnabled(freigegeben);
    }
    void SetFocus() override { Basis::setFocus(Qt::OtherFocusReason); }

    Wert eigenschaft(const std::string& n) const override {
        if (schrift_ > 0 && n == "Font.Size") return Wert(schrift_);
        return Schnittstelle::eigenschaft(n);
    }
    void setzeEigenschaft(const std::string& n, const Wert& w) override {
        if (schrift_ > 0 && n == "Font.Size") {
            float punkte = w.alsSingle();
            if (!(punkte > 0 && punkte < 2048))
                throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, klasse_, n);
            setzeSchrift(punkte);
            return;
        }
        Schnittstelle::setzeEigenschaft(n, w);
    }

    void zustandSchreiben(QJsonObject& z) const override {
        z["name"] = QString::fromStdString(name_);
        if (index_ >= 0) z["index"] = index_;
        z["class"] = QString::fromStdString(klasse_);
        z["left"] = left_;
        z["top"] = top_;
        z["width"] = width_;
        z["height"] = height_;
        z["visible"] = sichtbar_;
        z["enabled"] = freigegeben_;
        if (schrift_ > 0) {
            QJsonObject f;
            f["family"] = QFontInfo(this->font()).family();
            f["size"] = schrift_;
            f["bold"] = this->font().bold();
            z["font"] = f;
        }
    }

  protected:
    /// Font size in points, 0 for a control without a font.
    float schrift() const { return schrift_; }
    void setzeSchrift(float punkte) {
        schrift_ = punkte;
        QFont f = this->font();
        f.setPointSizeF(punkte);
        this->setFont(f);
    }
    /// Draws the control's text in `farbe`, enabled or not (the page greys locked rows itself).
    void textFarbeAnwenden(int32_t farbe) {
        // The page sets every row's colour on every show and OK; a palette set again costs as
        // much as a new one, and repaints.
        const QColor neu = alsQFarbe(farbe);
        const QPalette& jetzt = this->palette();
        if (jetzt.color(QPalette::Active, QPalette::WindowText) == neu &&
            jetzt.color(QPalette::Inactive, QPalette::WindowText) == neu &&
            jetzt.color(QPalette::Disabled, QPalette::WindowText) == neu)
            return;
        QPalette p = this->palette();
        p.setColor(QPalette::WindowText, alsQFarbe(farbe));
        p.setColor(QPalette::Disabled, QPalette::WindowText, alsQFarbe(farbe));
        this->setPalette(p);
    }
    float tppX() const { return tppX_; }
    float tppY() const { return tppY_; }

  private:
    float pruefen(float twips, bool groesse = false) const {
        if (!std::isfinite(twips) || (groesse && twips < 0) || std::fabs(twips) > 1.0e7f)
            throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, klasse_);
        return twips;
    }
    void geometrieAnwenden() {
        this->setGeometry(static_cast<int>(std::lround(left_ / tppX_)),
                          static_cast<int>(std::lround(top_ / tppY_)),
                          static_cast<int>(std::lround(width_ / tppX_)),
                          static_cast<int>(std::lround(height_ / tppY_)));
    }

    std::string name_;
    int16_t index_;
    std::string klasse_;
    float tppX_, tppY_;
    float left_, top_, width_, height_;
    float schrift_;
    bool sichtbar_ = true;
    bool freigegeben_ = true;
};

}  // namespace zyklora::plattform
