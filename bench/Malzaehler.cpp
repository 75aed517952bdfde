/*
 * Watches paint events through a filter on the application object, which must therefore exist
 * before a counter is made. Each counted paint enters the round's set of painted widgets, and the
 * waiting methods run the event loop until that set covers either the widgets remembered earlier
 * or those on view at the moment.
 */
#include "bench/Malzaehler.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

namespace zyklora::bench {

namespace {

using Uhr = std::chrono::steady_clock;

// On view: shown with its ancestors and not wholly covered by siblings or cut off by its
// parents, so that an expose or an update of the window must paint it.
bool aufSicht(const QWidget* w) {
    return w->isVisible() && !w->visibleRegion().isEmpty();
}

}  // namespace

Malzaehler::Malzaehler(QWidget* wurzel) : wurzel_(wurzel) {
    QCoreApplication::instance()->installEventFilter(this);
}

Malzaehler::Malzaehler(std::vector<QWidget*> widgets) : liste_(widgets.begin(), widgets.end()) {
    QCoreApplication::instance()->installEventFilter(this);
}

Malzaehler::~Malzaehler() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool Malzaehler::gezaehlt(QWidget* w) const {
    if (wurzel_) return w == wurzel_ || wurzel_->isAncestorOf(w);
    return liste_.count(w) != 0;
}

// Returns false on every path, so the event still reaches its widget.
bool Malzaehler::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() != QEvent::Paint || !objekt->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objekt);
    if (!gezaehlt(w)) return false;
    ++anzahl_;
    // Only a widget's first paint in a round moves the tally: with three expected, one that paints
    // twice adds 1, not 2.
    if (gemalt_.insert(w).second && erwartet_.count(w)) ++erwartetGemalt_;
    if (beimMalen) beimMalen(w);
    return false;
}

// The expected widgets stay, so one call of `erwarten` serves many rounds.
void Malzaehler::neueRunde() {
    gemalt_.clear();
    erwartetGemalt_ = 0;
}

std::vector<QWidget*> Malzaehler::kandidaten() const {
    if (!wurzel_) return {liste_.begin(), liste_.end()};
    std::vector<QWidget*> alle{wurzel_};
    for (QWidget* w : wurzel_->findChildren<QWidget*>()) alle.push_back(w);
    return alle;
}

std::vector<QWidget*> Malzaehler::ungemalt() const {
    std::vector<QWidget*> offen;
    for (QWidget* w : kandidaten())
        if (aufSicht(w) && !gemalt_.count(w)) offen.push_back(w);
    return offen;
}

void Malzaehler::erwarten() {
    erwartet_.clear();
    for (QWidget* w : kandidaten())
        if (aufSicht(w)) erwartet_.insert(w);
    erwartetGemalt_ = 0;
    // Paints from before this call in the same round count too, so the tally has to be rebuilt
    // from the painted set.
    for (QWidget* w : gemalt_)
        if (erwartet_.count(w)) ++erwartetGemalt_;
}

// With nothing remembered `rundeFertig` stays false, so this runs until the time is up and returns
// false.
bool Malzaehler::abwarten(int grenzeMs) {
    const auto ende = Uhr::now() + std::chrono::milliseconds(grenzeMs);
    while (!rundeFertig()) {
        if (Uhr::now() > ende) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

bool Malzaehler::abwartenAlleSichtbaren(int grenzeMs) {
    const auto ende = Uhr::now() + std::chrono::milliseconds(grenzeMs);
    for (;;) {
        // Events run before the first check, so paints already pending are counted even with a
        // limit of 0.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!gemalt_.empty() && ungemalt().empty()) return true;
        if (Uhr::now() > ende) return false;
    }
}

}  // namespace zyklora::bench
