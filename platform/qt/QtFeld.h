#pragma once

#include <QWidget>

#include "platform/Feld.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Frame line on a Qt page: a raised two-pixel edge on each side it is set to draw.
class QtFeld : public QtElement<Feld, QWidget> {
  public:
    QtFeld(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
    void zustandSchreiben(QJsonObject& ziel) const override;

  protected:
    void paintEvent(QPaintEvent* ereignis) override;

  private:
    bool links_, rechts_, oben_, unten_;
};

}  // namespace zyklora::plattform
