/*
 * Provides the page widget: it creates the page's elements, converts between twips and pixels, and
 * paints the page's background. Each element gets the same scale and the page as parent. Sizes set
 * by the program go from twips to pixels, while a resize by the host goes the other way and is
 * reported through `resize_`; the flag `inAnpassung_` keeps the two apart.
 */
#include "platform/qt/QtSeitenContainer.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "platform/Farben.h"
#include "platform/qt/QtEingabemaske.h"
#include "platform/qt/QtFeld.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtIniEingabe.h"
#include "platform/qt/QtLabel.h"
#include "platform/qt/QtVWSIndex.h"
#include "platform/qt/QtVWSLangSelect.h"
#include "platform/qt/QtVWSVarIn.h"
#include "platform/qt/QtVWSVarServer.h"

namespace zyklora::plattform {

// A twip is 1/1440 inch, so 96 dpi gives 15 twips per pixel and 120 dpi gives 12. Without a screen
// 96 dpi is assumed.
float QtSeitenContainer::twipsProPixel(Qt::Orientation richtung) {
    QScreen* schirm = QGuiApplication::primaryScreen();
    double dpi = schirm ? (richtung == Qt::Horizontal ? schirm->logicalDotsPerInchX()
                                                      : schirm->logicalDotsPerInchY())
                        : 96.0;
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(dpi > 0)) dpi = 96.0;
    return static_cast<float>(1440.0 / dpi);
}

QtSeitenContainer::QtSeitenContainer(QWidget* eltern)
    : QWidget(eltern),
      tppX_(twipsProPixel(Qt::Horizontal)),
      tppY_(twipsProPixel(Qt::Vertical)),
      flaeche_(*this, tppX_, tppY_) {
    setObjectName("Zyklora");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, alsQFarbe(farbe::Hellgrau));
    setPalette(p);
}

QtSeitenContainer::~QtSeitenContainer() = default;

// The order of creation matters here and in the factories below: later children lie above earlier
// ones, and QtLabel repaints what lies beneath it by walking the page's children up to itself.
VWSIndex* QtSeitenContainer::erzeugeVWSIndex(const Entwurf& e) {
    return merken(new QtVWSIndex(e, tppX_, tppY_, this));
}
VWSVarIn* QtSeitenContainer::erzeugeVWSVarIn(const Entwurf& e) {
    return merken(new QtVWSVarIn(e, tppX_, tppY_, this));
}
VWSVarServer* QtSeitenContainer::erzeugeVWSVarServer(const Entwurf& e) {
    return merken(new QtVWSVarServer(e, tppX_, tppY_, this));
}
VWSLangSelect* QtSeitenContainer::erzeugeVWSLangSelect(const Entwurf& e) {
    return merken(new QtVWSLangSelect(e, tppX_, tppY_, this));
}
Label* QtSeitenContainer::erzeugeLabel(const Entwurf& e) {
    return merken(new QtLabel(e, tppX_, tppY_, this));
}
Fußzeile* QtSeitenContainer::erzeugeFußzeile(const Entwurf& e) {
    return merken(new QtFusszeile(e, tppX_, tppY_, this));
}
Eingabemaske* QtSeitenContainer::erzeugeEingabemaske(const Entwurf& e) {
    return merken(new QtEingabemaske(e, tppX_, tppY_, this));
}
IniEingabe* QtSeitenContainer::erzeugeIniEingabe(const Entwurf& e) {
    return merken(new QtIniEingabe(e, tppX_, tppY_, this));
}
Header* QtSeitenContainer::erzeugeHeader(const Entwurf& e) {
    return merken(new QtHeader(e, tppX_, tppY_, this));
}
Feld* QtSeitenContainer::erzeugeFeld(const Entwurf& e) {
    return merken(new QtFeld(e, tppX_, tppY_, this));
}

void QtSeitenContainer::setWidth(float twips) {
    breite_ = twips;
    groesseAnwenden();
}

void QtSeitenContainer::setHeight(float twips) {
    hoehe_ = twips;
    groesseAnwenden();
}

// The twips stay exactly as set and only the widget is rounded. At 15 twips per pixel 1007 twips
// become 67 pixels, which converted back would be 1005; the flag stops resizeEvent from storing
// that value.
void QtSeitenContainer::groesseAnwenden() {
    inAnpassung_ = true;
    resize(static_cast<int>(std::lround(breite_ / tppX_)),
           static_cast<int>(std::lround(hoehe_ / tppY_)));
    inAnpassung_ = false;
}

void QtSeitenContainer::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    // The page's own size changes are no host resize.
    if (inAnpassung_) return;
    breite_ = static_cast<float>(width()) * tppX_;
    hoehe_ = static_cast<float>(height()) * tppY_;
    // Called last, so that the handler already finds the new width and height in twips.
    if (resize_) resize_();
}

void QtSeitenContainer::paintEvent(QPaintEvent* ereignis) {
    QWidget::paintEvent(ereignis);
    QPainter maler(this);
    flaeche_.malen(maler, ereignis->rect());
}

// For a child that paints itself opaquely and so gets no background from Qt. `bereich` is in page
// coordinates, and the painter must be shifted to match, as QtLabel does before calling.
void QtSeitenContainer::hintergrundMalen(QPainter& maler, const QRect& bereich) const {
    maler.fillRect(bereich, palette().window());
    flaeche_.hinterKindernMalen(maler, bereich);
}

// One object for each entry in `kinder_`, in that order; each element writes its own entries.
QJsonArray QtSeitenContainer::zustand() const {
    QJsonArray liste;
    for (const QtElementBasis* kind : kinder_) {
        QJsonObject z;
        kind->zustandSchreiben(z);
        liste.append(z);
    }
    return liste;
}

}  // namespace zyklora::plattform
