/*
 * Paints a label's text from a picture kept between paints. The first paint with a new look only
 * records that look and returns false, so the label paints itself; the second paint with the same
 * look builds the picture, and later ones just copy it. A change of look drops the picture and
 * starts the count again. teilZeigen reads the same picture and so has something to show only from
 * the second equal paint on.
 */
#include "platform/qt/QtTextpuffer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace zyklora::plattform {

bool QtTextpuffer::Anblick::operator==(const Anblick& b) const {
    return text == b.text && schrift == b.schrift && palette == b.palette &&
           groesse == b.groesse && frei == b.frei && aktiv == b.aktiv &&
           ausrichtung == b.ausrichtung &&
           richtung == b.richtung && rolle == b.rolle && pixelverhaeltnis == b.pixelverhaeltnis;
}

// textMalen draws nothing but the text inside the contents rectangle, so a label with a frame,
// margin, positive indent, wrapping, own background or picture would lose it here. AutoText passes
// only when Qt does not take the text for rich text.
bool QtTextpuffer::geeignet(const QLabel& label) {
    if (label.frameWidth() != 0 || label.margin() != 0 || label.indent() > 0 ||
        label.wordWrap() || label.hasScaledContents() || label.autoFillBackground() ||
        label.buddy() != nullptr || !label.pixmap().isNull() || label.movie() != nullptr ||
        label.textInteractionFlags() != Qt::LinksAccessibleByMouse)
        return false;
    return label.textFormat() == Qt::PlainText ||
           (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
}

// As a label paints plain text without a frame: the text's own direction, the alignment seen
// in it, the style's item text in the label's foreground role.
void QtTextpuffer::textMalen(const QLabel& label, QPainter& maler) {
    QStyleOption option;
    option.initFrom(&label);
    const QString& text = label.text();
    const Qt::LayoutDirection richtung = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // Turns left and right round for right-to-left text: AlignLeft then puts the text at the right
    // edge.
    const int ausrichtung = QStyle::visualAlignment(richtung, label.alignment());
    const int schalter = ausrichtung | (richtung == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                                    : Qt::TextForceRightToLeft);
    label.style()->drawItemText(&maler, label.contentsRect(), schalter, option.palette,
                                label.isEnabled(), text, label.foregroundRole());
}

bool QtTextpuffer::teilZeigen(QPainter& maler, const QPoint& ziel, const QRect& quelle) const {
    if (!wiederholt_ || bild_.isNull()) return false;
    // The source rectangle counts the picture's own pixels. At ratio 2, a part at (10, 5) of 40 x
    // 20 is read from (20, 10) with 80 x 40.
    const qreal v = bild_.devicePixelRatio();
    maler.drawPixmap(QRectF(ziel, quelle.size()), bild_,
                     QRectF(quelle.x() * v, quelle.y() * v, quelle.width() * v, quelle.height() * v));
    return true;
}

bool QtTextpuffer::malen(QLabel& label) {
    if (!geeignet(label)) {
        bild_ = QPixmap();
        wiederholt_ = false;
        return false;
    }
    const Anblick jetzt{label.text(),         label.font(),
                        label.palette().cacheKey(), label.size(),
                        label.isEnabled(),    label.isActiveWindow(),
                        static_cast<int>(label.alignment()),
                        label.layoutDirection(), label.foregroundRole(),
                        label.devicePixelRatioF()};
    if (!(jetzt == zuletzt_)) {
        zuletzt_ = jetzt;
        bild_ = QPixmap();
        wiederholt_ = false;
        return false;
    }
    if (!wiederholt_ || bild_.isNull()) {
        wiederholt_ = true;
        // A label of 100 x 20 at ratio 1.5 gets 150 x 30 pixels; with the ratio set on the
        // picture, the painter still works in label coordinates.
        bild_ = QPixmap(label.size() * jetzt.pixelverhaeltnis);
        bild_.setDevicePixelRatio(jetzt.pixelverhaeltnis);
        bild_.fill(Qt::transparent);
        QPainter maler(&bild_);
        // A painter on a picture starts with the application's font, not the label's.
        maler.setFont(label.font());
        textMalen(label, maler);
    }
    QPainter maler(&label);
    maler.drawPixmap(0, 0, bild_);
    return true;
}

}  // namespace zyklora::plattform
