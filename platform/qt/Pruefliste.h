#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "platform/Meldungen.h"

namespace zyklora::plattform {

/// The list to confirm before a write: a text over one line per element (row, value now, new
/// value, unit), scrolled when long, and the keys Write and Back; `exec()` gives Accepted for
/// Write only. Sized for a thumb at the panel's resolution, right to left for such a language.
class Pruefliste : public QDialog {
    Q_OBJECT

  public:
    Pruefliste(QWidget* eltern, const QString& text,
               const std::vector<Meldungen::Pruefzeile>& zeilen);
};

}  // namespace zyklora::plattform
