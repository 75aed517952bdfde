/*
 * Paints the light top and left edges and the dark bottom and right edges, as chosen by four flags
 * fixed at construction.
 */
#include "platform/qt/QtFeld.h"

#include <QPainter>

#include "platform/Farben.h"

namespace zyklora::plattform {

QtFeld::QtFeld(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Feld", tppX, tppY, eltern),
      links_(entwurf.links),
      rechts_(entwurf.rechts),
      oben_(entwurf.oben),
      unten_(entwurf.unten) {
    // Clicks reach whatever lies beneath the frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtFeld::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor hell = alsQFarbe(farbe::Weiss), dunkel = alsQFarbe(farbe::Grau);
    const int w = width(), h = height();
    // Dark sides come last and win shared corners: at width 100 the right edge covers x 98 and 99.
    if (oben_) p.fillRect(0, 0, w, 2, hell);
    if (links_) p.fillRect(0, 0, 2, h, hell);
    if (unten_) p.fillRect(0, h - 2, w, 2, dunkel);
    if (rechts_) p.fillRect(w - 2, 0, 2, h, dunkel);
}

void QtFeld::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["links"] = links_;
    z["rechts"] = rechts_;
    z["oben"] = oben_;
    z["unten"] = unten_;
}

}  // namespace zyklora::plattform
