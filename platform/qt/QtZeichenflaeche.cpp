#include "platform/qt/QtZeichenflaeche.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/LaufzeitFehler.h"
#include "platform/qt/QtBild.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

QtZeichenflaeche::QtZeichenflaeche(QWidget& seite, float tppX, float tppY)
    : seite_(seite), tppX_(tppX), tppY_(tppY) {}

void QtZeichenflaeche::setPicture(std::shared_ptr<Bild> bild) {
    auto* qt = dynamic_cast<QtBild*>(bild.get());
    bild_ = qt ? qt->bild() : QImage();
    neuMalen(seite_.rect());
}

// The page and the children in `bereich` that paint what lies behind them themselves: the page
// leaves their place out of its own paint.
void QtZeichenflaeche::neuMalen(const QRect& bereich) {
    seite_.update(bereich);
    for (QObject* o : seite_.children())
        if (auto* kind = qobject_cast<QWidget*>(o);
            kind && kind->isVisible() && kind->testAttribute(Qt::WA_OpaquePaintEvent) &&
            kind->geometry().intersects(bereich))
            kind->update(bereich.translated(-kind->pos()) & kind->rect());
}

void QtZeichenflaeche::setDrawWidth(int16_t pixel) {
    if (pixel < 1)
        throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, "Zeichenflaeche");
    breite_ = pixel;
}

void QtZeichenflaeche::setDrawMode(int16_t modus) {
    // Only copy mode is drawn; other modes are accepted and drawn as copy.
    if (modus < 1 || modus > 16)
        throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, "Zeichenflaeche");
    modus_ = modus;
}

void QtZeichenflaeche::setDrawStyle(int16_t stil) {
    if (stil < 0 || stil > 6)
        throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, "Zeichenflaeche");
    stil_ = stil;
}

QPoint QtZeichenflaeche::punkt(float x, float y) const {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7f || std::fabs(y) > 1e7f)
        throw LaufzeitFehler::klassisch(fehler::Ueberlauf, "Zeichenflaeche");
    return QPoint(static_cast<int>(std::floor(x / tppX_)), static_cast<int>(std::floor(y / tppY_)));
}

QPen QtZeichenflaeche::stift(int32_t farbe) const {
    QPen s(alsQFarbe(farbe));
    s.setWidth(breite_);
    s.setCapStyle(Qt::FlatCap);
    // Wider pens draw solid, as on the system the page comes from.
    s.setStyle(breite_ > 1  ? Qt::SolidLine
               : stil_ == 1 ? Qt::DashLine
               : stil_ == 2 ? Qt::DotLine
               : stil_ == 5 ? Qt::NoPen
                            : Qt::SolidLine);
    return s;
}

void QtZeichenflaeche::ausfuehren(QPainter& maler, const Strich& s) {
    maler.setPen(s.stift);
    maler.setBrush(Qt::NoBrush);
    if (s.form == Form::Linie) {
        maler.drawLine(s.linie);
    } else {
        // A one-pixel pen strokes x1 … x2 and y1 … y2, both corners included.
        const QPoint a = s.linie.p1(), b = s.linie.p2();
        maler.drawRect(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized());
    }
}

void QtZeichenflaeche::zeichnen(const Strich& s) {
    if (!autoRedraw_) {
        einmal_.push_back(s);
        neuMalen(s.umriss());
        return;
    }
    // The persistent drawing is kept as its strokes, replayed on each paint: a full-page
    // transparent image blended over the page on every paint cost more than all its children.
    // Every stroke covers its pixels whole in one opaque colour, without antialiasing, in copy
    // mode (the only one drawn), so a pixel shows the last stroke over it: an earlier copy of
    // the same stroke shows nowhere and goes. The page draws the same frame and lines
    // on every show; they stay as many as they are.
    const auto alt = std::find(bleibend_.begin(), bleibend_.end(), s);
    if (alt != bleibend_.end()) bleibend_.erase(alt);
    bleibend_.push_back(s);
    // A stroke drawn again over one that crossed it shows on top now; the page's own build
    // draws the same strokes in the same order and changes nothing. Which of the two it was is
    // known once the routine that draws is over.
    if (pruefungGeplant_) return;
    pruefungGeplant_ = true;
    QMetaObject::invokeMethod(
        &seite_,
        [this] {
            pruefungGeplant_ = false;
            if (bleibend_ == gezeigt_) return;
            gezeigt_ = bleibend_;
            neuMalen(seite_.rect());
        },
        Qt::QueuedConnection);
}

const QImage& QtZeichenflaeche::bild() const {
    const QSize groesse = seite_.size().expandedTo(QSize(1, 1));
    if (gemalt_ != bleibend_ || ebene_.size() != groesse) {
        ebene_ = QImage(groesse, QImage::Format_ARGB32_Premultiplied);
        ebene_.fill(Qt::transparent);
        QPainter maler(&ebene_);
        for (const Strich& s : bleibend_) ausfuehren(maler, s);
        gemalt_ = bleibend_;
    }
    return ebene_;
}

void QtZeichenflaeche::Line(float x1, float y1, float x2, float y2, int32_t farbe) {
    zeichnen(Strich{Form::Linie, QLine(punkt(x1, y1), punkt(x2, y2)), stift(farbe)});
}

void QtZeichenflaeche::Box(float x1, float y1, float x2, float y2, int32_t farbe) {
    zeichnen(Strich{Form::Kasten, QLine(punkt(x1, y1), punkt(x2, y2)), stift(farbe)});
}

void QtZeichenflaeche::hinterKindernMalen(QPainter& maler, const QRect& bereich) const {
    if (!bild_.isNull()) maler.drawImage(bereich.topLeft(), bild_, bereich);
    // A changed value repaints its own field and the page behind it: only the strokes there.
    for (const Strich& s : bleibend_)
        if (s.umriss().intersects(bereich)) ausfuehren(maler, imBereich(s, bereich));
    for (const Strich& s : einmal_)
        if (s.umriss().intersects(bereich)) ausfuehren(maler, imBereich(s, bereich));
}

// A dotted separator crosses the whole column: stroking all of it to show a value's width of it
// cost more than the value. A level or upright line is cut to the part (with its pen's width
// around it), the dots keeping their places.
QtZeichenflaeche::Strich QtZeichenflaeche::imBereich(const Strich& s, const QRect& bereich) {
    if (s.form != Form::Linie) return s;
    const QPoint a = s.linie.p1(), b = s.linie.p2();
    const bool waagrecht = a.y() == b.y(), senkrecht = a.x() == b.x();
    if (waagrecht == senkrecht) return s;  // slanted, or a single point
    const int rand = s.stift.width() + 2;
    const int von = waagrecht ? a.x() : a.y(), bis = waagrecht ? b.x() : b.y();
    const int unten = (waagrecht ? bereich.left() : bereich.top()) - rand;
    const int oben = (waagrecht ? bereich.right() : bereich.bottom()) + rand;
    const int richtung = bis >= von ? 1 : -1;
    const int anfang = richtung > 0 ? std::max(von, unten) : std::min(von, oben);
    const int ende = richtung > 0 ? std::min(bis, oben) : std::max(bis, unten);
    if ((ende - anfang) * richtung < 0) return s;
    Strich teil = s;
    teil.linie = waagrecht ? QLine(anfang, a.y(), ende, a.y()) : QLine(a.x(), anfang, a.x(), ende);
    const int breite = std::max(1, s.stift.width());
    teil.stift.setDashOffset(s.stift.dashOffset() +
                             static_cast<qreal>((anfang - von) * richtung) / breite);
    return teil;
}

void QtZeichenflaeche::malen(QPainter& maler, const QRect& bereich) {
    hinterKindernMalen(maler, bereich);
    // What was drawn without AutoRedraw shows in the paint that follows, and goes with the
    // next one; a child that paints the page behind itself paints it too, after the page.
    if (einmal_.empty() || einmalGeplant_) return;
    einmalGeplant_ = true;
    QMetaObject::invokeMethod(
        &seite_,
        [this] {
            einmalGeplant_ = false;
            einmal_.clear();
        },
        Qt::QueuedConnection);
}

}  // namespace zyklora::plattform
