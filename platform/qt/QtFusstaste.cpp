#include "platform/qt/QtFusstaste.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace zyklora::plattform {

QtFusstaste::QtFusstaste(QWidget* eltern) : QToolButton(eltern) {
    // The key paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    gezeigt_ = anblick();
}

void QtFusstaste::setFarbe(const QColor& farbe) {
    if (farbe == farbe_) return;
    farbe_ = farbe;
    // The first colour is the key's look from the start, before anything is painted.
    if (!gezeigt_.farbe.isValid()) gezeigt_.farbe = farbe;
    spaeterPruefen();
}

void QtFusstaste::spaeterPruefen() {
    if (pruefungGeplant_) return;
    pruefungGeplant_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pruefungGeplant_ = false;
            if (anblick() == gezeigt_) return;
            gezeigt_ = anblick();
            update();
        },
        Qt::QueuedConnection);
}

void QtFusstaste::changeEvent(QEvent* ereignis) {
    if (ereignis->type() != QEvent::EnabledChange) {
        QToolButton::changeEvent(ereignis);
        return;
    }
    // What the button's own handling does, without its repaint: a key disabled while held is
    // released, and assistive tools hear of the change.
    if (!isEnabled() && isDown()) setDown(false);
    QAccessible::State zustand;
    zustand.disabled = true;
    QAccessibleStateChangeEvent meldung(this, zustand);
    QAccessible::updateAccessibility(&meldung);
    spaeterPruefen();
}

void QtFusstaste::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    const QRect r = rect();
    const bool gedrueckt = isDown();
    const QColor& farbe = gezeigt_.farbe;
    maler.fillRect(r, gedrueckt ? farbe.darker(115) : farbe);
    // A raised key: lit above and left, shadowed below and right; pressed, the other way round.
    const QColor hell = farbe.lighter(150), dunkel = farbe.darker(200);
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
    // Picture and label as the style lays out any tool button: mnemonics, elision, the greyed
    // picture of a disabled key.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state.setFlag(QStyle::State_Enabled, gezeigt_.frei);
    option.palette.setCurrentColorGroup(gezeigt_.frei ? QPalette::Active : QPalette::Disabled);
    // The style's disabled text is as light as the key's grey face: a switched-off key keeps a
    // readable label, in the page's shadow grey.
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    // Inside the frame, as a tool button places its label.
    const int rahmen = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.rect = r.adjusted(rahmen, rahmen, -rahmen, -rahmen);
    style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &maler, this);
}

}  // namespace zyklora::plattform
