#pragma once

#include <QDialog>
#include <QStringList>

namespace zyklora::host {

/// The choice of a machine on a line of several: one key a thumb can hit per machine (the one
/// shown marked), and ESC; centred over the panel's window.
class Maschinenwahl : public QDialog {
    Q_OBJECT

  public:
    /// `maschinen` are the keys' labels, machine 1 first; `aktuell` (1 …) is the one shown.
    Maschinenwahl(QWidget* eltern, const QString& frage, const QStringList& maschinen,
                  int aktuell);
    /// The machine chosen (1 …), 0 when none was.
    int gewaehlt() const { return gewaehlt_; }

  private:
    int gewaehlt_ = 0;
};

}  // namespace zyklora::host
