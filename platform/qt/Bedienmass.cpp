#include "platform/qt/Bedienmass.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/Plattform.h"
#include "platform/qt/QtElement.h"
#include "platform/qt/QtFusszeile.h"

namespace zyklora::plattform {

namespace {

// Text on keys and in dialogs at the base width, in points.
constexpr float TastenPunkte = 12;
constexpr float DialogPunkte = 11;

// Scroll bars `breite` pixels across. A scroll area lays its bars out by their size hint, which
// the style's extent gives: a least size set on the bar itself is not heeded.
class BreiteLeisten : public QProxyStyle {
  public:
    explicit BreiteLeisten(int breite) : breite_(breite) {}
    int pixelMetric(PixelMetric mass, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (mass == PM_ScrollBarExtent) return breite_;
        return QProxyStyle::pixelMetric(mass, option, widget);
    }

  private:
    int breite_;
};

}  // namespace

Bedienmass::Bedienmass(int aufloesung)
    : aufloesung_(aufloesung >= Grundbreite && aufloesung <= 1280 ? aufloesung : 1280) {}

Bedienmass Bedienmass::aktuell() {
    const Plattform& p = Plattform::instanz();
    if (!p.hatVariablen()) return Bedienmass(1280);
    try {
        return Bedienmass(p.variablen().lesen("parameter<.aufloesung>").alsInteger());
    } catch (const LaufzeitFehler&) {
        return Bedienmass(1280);
    }
}

int Bedienmass::pixel(int grund) const {
    return static_cast<int>(std::lround(grund * faktor()));
}

QFont Bedienmass::schrift(float grundPunkte) const {
    return seitenSchrift(static_cast<float>(grundPunkte * faktor()));
}

void Bedienmass::tasteAnpassen(QAbstractButton& knopf, double breite) const {
    knopf.setFont(schrift(TastenPunkte));
    // As wide as its label too: a box lays its keys out at their minimum width, and a long
    // label ("Schreiben und beenden") cut at both ends no longer says what the key does.
    const int text = knopf.fontMetrics().horizontalAdvance(knopf.text()) + taste() / 2;
    knopf.setMinimumSize(std::max({knopf.minimumWidth(),
                                   static_cast<int>(std::lround(taste() * breite)), text}),
                         std::max(knopf.minimumHeight(), taste()));
}

void Bedienmass::dialogAnpassen(QWidget& dialog) const {
    dialog.setFont(schrift(DialogPunkte));
    for (QAbstractButton* knopf : dialog.findChildren<QAbstractButton*>()) tasteAnpassen(*knopf, 2);
}

void Bedienmass::listeAnpassen(QAbstractItemView& liste) const {
    liste.setFont(schrift(DialogPunkte));
    leistenAnpassen(liste);
    // Whole pixels, not whole rows: the bar's handle follows the finger.
    liste.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    liste.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void Bedienmass::leistenAnpassen(QAbstractScrollArea& flaeche) const {
    auto* leisten = new BreiteLeisten(taste() / 2);
    leisten->setParent(&flaeche);
    flaeche.verticalScrollBar()->setStyle(leisten);
    flaeche.horizontalScrollBar()->setStyle(leisten);
}

void Bedienmass::groesseSetzen(QWidget& dialog, int breite, int hoehe) const {
    QRect frei;
    if (const QWidget* fenster = panelFenster())
        frei = fenster->rect();
    else if (const QScreen* schirm = QGuiApplication::primaryScreen())
        frei = schirm->availableGeometry();
    int b = pixel(breite), h = pixel(hoehe);
    if (!frei.isEmpty()) {
        b = std::min(b, frei.width() - 16);
        h = std::min(h, frei.height() - 16);
    }
    dialog.resize(b, h);
}

QWidget* Bedienmass::panelFenster() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QtFusszeile*>() != nullptr) return w;
    return nullptr;
}

}  // namespace zyklora::plattform
