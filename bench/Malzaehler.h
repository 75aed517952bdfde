#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

namespace zyklora::bench {

/// Counts the paint events of a widget and all its descendants (also those created later), or
/// of a chosen list of widgets, and tells when every one of them on view has painted in the
/// current round. It watches the application's events, so a paint is counted even when it
/// happens before a widget could have been handed to it.
class Malzaehler : public QObject {
  public:
    /// Counts `wurzel` and everything below it.
    explicit Malzaehler(QWidget* wurzel);
    /// Counts exactly these widgets.
    explicit Malzaehler(std::vector<QWidget*> widgets);
    ~Malzaehler() override;

    /// Paints counted since the start.
    int anzahl() const { return anzahl_; }
    /// Called at each counted paint, before the widget paints.
    std::function<void(QWidget*)> beimMalen;

    /// Starts a round: no widget has painted in it yet.
    void neueRunde();
    /// The widgets that are on view now (shown and not wholly covered) and have not painted in
    /// this round.
    std::vector<QWidget*> ungemalt() const;
    /// Remembers the widgets on view now as those every later round waits for, so that
    /// `rundeFertig` needs no look at the widget tree.
    void erwarten();
    /// Number of widgets `erwarten` remembered.
    std::size_t erwartet() const { return erwartet_.size(); }
    /// True when every remembered widget has painted in this round.
    bool rundeFertig() const { return erwartetGemalt_ == erwartet_.size() && !erwartet_.empty(); }
    /// Runs the event loop until every remembered widget has painted in this round, at most
    /// `grenzeMs`; false when the time ran out.
    bool abwarten(int grenzeMs);
    /// Runs the event loop until some widget has painted and none on view is left unpainted
    /// in this round (the widgets on view are looked up anew each time), at most `grenzeMs`.
    bool abwartenAlleSichtbaren(int grenzeMs);

    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    bool gezaehlt(QWidget* w) const;
    /// The widgets counted, as they are now.
    std::vector<QWidget*> kandidaten() const;

    QWidget* wurzel_ = nullptr;
    std::set<QWidget*> liste_;
    std::set<QWidget*> gemalt_;
    std::set<QWidget*> erwartet_;
    std::size_t erwartetGemalt_ = 0;
    int anzahl_ = 0;
};

}  // namespace zyklora::bench
