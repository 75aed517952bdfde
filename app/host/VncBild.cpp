/*
 * Keeps a remote picture of a window current by marking first and copying later. An event filter
 * on the whole application turns paint and window events into a region in picture coordinates; a
 * single-shot timer then borrows an image, copies the window and the overlays above it, and
 * reports the region. While the receiver lends no image the region stays marked and grows, until a
 * further change or weiter() starts the timer again. The overlays last drawn are remembered, so
 * that a closed or shrunk one is painted over.
 */
#include "app/host/VncBild.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace zyklora::host {

namespace {

// Beyond this many rectangles one bounding rectangle is cheaper to take than each of them.
constexpr int HoechstensRechtecke = 24;

}  // namespace

VncBild::VncBild(QWidget& fenster, Leinwand leinwand, Fertig fertig)
    : fenster_(fenster), leinwand_(std::move(leinwand)), fertig_(std::move(fertig)) {
    takt_.setSingleShot(true);
    connect(&takt_, &QTimer::timeout, this, &VncBild::abgeben);
    // Started before allesNeu(), whose vormerken() reads the elapsed time; the first hand-over
    // then comes from the event loop, not from within the constructor.
    seitLetzter_.start();
    qApp->installEventFilter(this);
    allesNeu();
}

VncBild::~VncBild() {
    qApp->removeEventFilter(this);
}

std::vector<std::pair<QWidget*, QRect>> VncBild::ueberlagerungen() const {
    std::vector<std::pair<QWidget*, QRect>> liste;
    const QRect flaeche = fenster_.rect();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &fenster_ || !w->isVisible()) continue;
        // A 400x200 box over an 800x480 window lies at (200,140), wherever it stands on the
        // screen.
        QRect r(QPoint(0, 0), w->size());
        r.moveCenter(flaeche.center());
        liste.emplace_back(w, r);
    }
    // A modal box lies over everything else.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        std::stable_partition(liste.begin(), liste.end(),
                              [modal](const auto& e) { return e.first != modal; });
    }
    return liste;
}

void VncBild::allesNeu() {
    vormerken(QRect(QPoint(0, 0), fenster_.size()));
}

bool VncBild::eventFilter(QObject* objekt, QEvent* ereignis) {
    const QEvent::Type typ = ereignis->type();
    if (typ != QEvent::Paint && typ != QEvent::Show && typ != QEvent::Hide &&
        typ != QEvent::Resize)
        return false;
    if (!objekt->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objekt);
    QWidget* oben = w->window();
    if (typ == QEvent::Paint) {
        // The render() in uebernehmen() sends Paint events too; if they were marked, each
        // hand-over would call for the next.
        if (selbstMalen_) return false;
        const QRegion teil = static_cast<QPaintEvent*>(ereignis)->region();
        if (oben == &fenster_) {
            // The filter sees the event before the widget has painted, so the part is only marked
            // here; the copy waits for the timer.
            vormerken(teil.translated(w->mapTo(oben, QPoint(0, 0))));
            return false;
        }
        for (const auto& [u, lage] : ueberlagerungen()) {
            if (u == oben) {
                vormerken(teil.translated(lage.topLeft() + w->mapTo(oben, QPoint(0, 0))));
                break;
            }
        }
        return false;
    }
    // A window opened, closed or changed its size: what it covers now and what it covered.
    if (w != oben) return false;
    if (w == &fenster_) {
        if (typ != QEvent::Hide) allesNeu();
        return false;
    }
    for (const auto& [u, lage] : gezeigt_)
        if (u == w) vormerken(lage);
    QRect r(QPoint(0, 0), w->size());
    r.moveCenter(fenster_.rect().center());
    vormerken(r);
    return false;
}

void VncBild::vormerken(const QRegion& teil) {
    if (teil.isEmpty()) return;
    schaden_ += teil;
    if (takt_.isActive()) return;
    const qint64 vergangen = seitLetzter_.elapsed();
    // A change 4 ms after a hand-over waits 11 ms more; one 20 ms after it waits only for the
    // event loop.
    takt_.start(vergangen >= AbstandMs ? 0 : static_cast<int>(AbstandMs - vergangen));
}

void VncBild::uebernehmen(QPainter& maler, QWidget& quelle, const QRect& lage,
                          const QRegion& teil) {
    QScreen* schirm = quelle.screen();
    for (const QRect& r : teil) {
        // With the source at (200,140), a part at (210,150) is (10,10) inside it.
        const QRect innen = r.translated(-lage.topLeft());
        // The window's backing store holds what was painted last: a copy, not a new paint.
        QPixmap stueck = schirm != nullptr ? schirm->grabWindow(quelle.winId(), innen.x(),
                                                                innen.y(), innen.width(),
                                                                innen.height())
                                           : QPixmap();
        if (!stueck.isNull() && stueck.size() == innen.size()) {
            maler.drawPixmap(r.topLeft(), stueck);
            continue;
        }
        // A platform without such a copy paints the part once more.
        selbstMalen_ = true;
        quelle.render(&maler, r.topLeft(), QRegion(innen));
        selbstMalen_ = false;
    }
}

void VncBild::weiter() {
    if (!schaden_.isEmpty() && !takt_.isActive()) takt_.start(0);
}

void VncBild::abgeben() {
    const QSize groesse = fenster_.size();
    // An unset QSize is (-1,-1), so the first hand-over takes the whole picture as well.
    if (groesse_ != groesse) {
        groesse_ = groesse;
        schaden_ = QRect(QPoint(0, 0), groesse);
    }
    QRegion teil = schaden_ & QRect(QPoint(0, 0), groesse);
    // Marks of a hidden window are dropped; its Show event marks everything again.
    if (teil.isEmpty() || !fenster_.isVisible()) {
        schaden_ = QRegion();
        return;
    }
    // The widened region goes to leinwand_, the copying and fertig_ alike, so that what is
    // reported matches what was drawn.
    if (teil.rectCount() > HoechstensRechtecke) teil = teil.boundingRect();
    QImage* bild = leinwand_(groesse, teil);
    if (bild == nullptr) return;  // kept until the receiver calls weiter()
    schaden_ = QRegion();
    seitLetzter_.restart();

    const auto oben = ueberlagerungen();
    {
        // The painter ends with this scope, before fertig_() hands the image on.
        QPainter maler(bild);
        uebernehmen(maler, fenster_, QRect(QPoint(0, 0), groesse), teil);
        for (const auto& [w, lage] : oben) {
            const QRegion drauf = teil & lage;
            if (!drauf.isEmpty()) uebernehmen(maler, *w, lage, drauf);
        }
    }
    gezeigt_.clear();
    for (const auto& [w, lage] : oben) gezeigt_.emplace_back(w, lage);
    fertig_(teil);
}

}  // namespace zyklora::host
