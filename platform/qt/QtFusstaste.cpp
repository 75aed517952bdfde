#include "platform/qt/QtFusstaste.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zyklora::plattform {

QtFusstaste::QtFusstaste(QWidget* eltern) : QToolButton(eltern) {
    // The key paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtFusstaste::setFarbe(const QColor& farbe) {
    if (farbe == farbe_) return;
    farbe_ = farbe;
    spaeterPruefen();
}

void QtFusstaste::spaeterPruefen() {
    if (pruefungGeplant_) return;
    pruefungGeplant_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pruefungGeplant_ = false;
            if (!(anblick() == gemalt_)) update();
        },
        Qt::QueuedConnection);
}

void QtFusstaste::changeEvent(QEvent* ereignis) {
    if (ereignis->type() != QEvent::EnabledChange) {
        QToolButton::changeEvent(ereignis);
        return;
    }
    // What the button's own handling does, without its repaint: a key disabled while held is
    // released.
    if (!isEnabled() && isDown()) setDown(false);
    spaeterPruefen();
}

const QPixmap& QtFusstaste::bildFuer(bool freigegeben) {
    const QIcon i = icon();
    if (i.cacheKey() != bildSchluessel_ || iconSize() != bildGroesse_) {
        bildSchluessel_ = i.cacheKey();
        bildGroesse_ = iconSize();
        bild_ = i.isNull() ? QPixmap() : i.pixmap(iconSize());
        grau_ = QPixmap();
    }
    if (freigegeben || bild_.isNull()) return bild_;
    if (grau_.isNull()) {
        QStyleOption option;
        option.initFrom(this);
        grau_ = style()->generatedIconPixmap(QIcon::Disabled, bild_, &option);
    }
    return grau_;
}

void QtFusstaste::paintEvent(QPaintEvent*) {
    gemalt_ = anblick();
    QPainter maler(this);
    const QRect r = rect();
    const bool gedrueckt = isDown();
    maler.fillRect(r, gedrueckt ? farbe_.darker(115) : farbe_);
    // A raised key: lit above and left, shadowed below and right; pressed, the other way round.
    const QColor hell = farbe_.lighter(150), dunkel = farbe_.darker(200);
    const QColor& oben = gedrueckt ? dunkel : hell;
    const QColor& unten = gedrueckt ? hell : dunkel;
    for (int d = 0; d < 2; ++d) {
        maler.setPen(oben);
        maler.drawLine(r.left() + d, r.top() + d, r.right() - d, r.top() + d);
        maler.drawLine(r.left() + d, r.top() + d, r.left() + d, r.bottom() - d);
        maler.setPen(unten);
        maler.drawLine(r.left() + d, r.bottom() - d, r.right() - d, r.bottom() - d);
        maler.drawLine(r.right() - d, r.top() + d, r.right() - d, r.bottom() - d);
    }
    const int versatz = gedrueckt ? 1 : 0;
    const QString beschriftung = text();
    const int textHoehe = beschriftung.isEmpty() ? 0 : fontMetrics().height();
    const QRect bildFlaeche(r.left() + 4 + versatz, r.top() + 4 + versatz, r.width() - 8,
                            r.height() - 8 - textHoehe);
    const QPixmap& bild = bildFuer(isEnabled());
    if (!bild.isNull()) {
        const QSize g = bild.deviceIndependentSize().toSize();
        maler.drawPixmap(QRect(QPoint(bildFlaeche.center().x() - g.width() / 2 + 1,
                                      bildFlaeche.center().y() - g.height() / 2 + 1),
                               g),
                         bild);
    }
    if (textHoehe > 0) {
        maler.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText));
        const QRect textFlaeche(r.left() + 2 + versatz, r.bottom() - 3 - textHoehe + versatz,
                                r.width() - 4, textHoehe);
        maler.drawText(textFlaeche, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(beschriftung, Qt::ElideRight, textFlaeche.width()));
    }
}

}  // namespace zyklora::plattform
