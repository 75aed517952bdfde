#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/Aenderungen.h"
#include "platform/Seite.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace zyklora::host {

/// The change log of one machine for the operator: its entries newest first (local time, user,
/// level, row, old → new, unit, outcome, kind), narrowed by row and by user, a key that offers
/// the values before the last write again, and Close. A log that cannot be read says why.
class Aenderungsansicht : public QDialog {
    Q_OBJECT

  public:
    /// Takes back the last write; the page's `letztesSchreibenZuruecknehmen`.
    using Zuruecknehmen = std::function<plattform::Vorschlagsergebnis()>;
    /// The most entries read from the log for the view.
    static constexpr std::size_t Hoechstens = 1000;

    /// The entries of machine `maschine` from the platform's change log; `zuruecknehmen`
    /// behind the undo key: on success the view closes (Accepted), else it shows the reason.
    Aenderungsansicht(QWidget* eltern, const std::string& maschine, Zuruecknehmen zuruecknehmen);

    /// `zeit` ("2026-12-24T09:30:00Z", UTC) in local time, in the active language's usual
    /// form, the date and the clock apart by `trenner`; the text as it is when it is no such
    /// time.
    static QString ortszeit(const std::string& zeit, const QString& trenner = " ");

  private:
    /// Fills the list with the entries the row and user choosers let through.
    void zeigen();
    void zuruecknehmenGedrueckt();

    std::vector<plattform::Aenderung> eintraege_;
    Zuruecknehmen zuruecknehmen_;
    QComboBox* zeilenwahl_;
    QComboBox* benutzerwahl_;
    QTreeWidget* liste_;
    QLabel* meldung_;
};

}  // namespace zyklora::host
