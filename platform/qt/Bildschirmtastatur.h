#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/qt/Bedienmass.h"

class QGridLayout;
class QToolButton;

namespace zyklora::plattform {

/// An on-screen keyboard for a panel without a physical one: forty character keys in three
/// layers (small letters, capitals, symbols; together every printable ASCII character), a
/// space, shift, symbols and back key, each a key high for a finger. It types nothing itself:
/// it says what was tapped, and the one who holds the field puts it there.
class Bildschirmtastatur : public QWidget {
    Q_OBJECT

  public:
    /// The rows the keyboard's own keys take (0 … Zeilen - 1): the owner's keys (`taste`) go
    /// in row Zeilen.
    static constexpr int Zeilen = 5;

    Bildschirmtastatur(const Bedienmass& mass, QWidget* eltern = nullptr);
    /// A key as the keyboard makes its own: a key high, no focus, `breite` columns wide at
    /// `zeile`, `spalte` of the grid (of ten columns).
    QToolButton* taste(const QString& text, const QString& name, int zeile, int spalte,
                       int breite);

  signals:
    /// A character key or the space was tapped.
    void getippt(const QString& text);
    /// The back key was tapped.
    void zurueckGetippt();

  private:
    enum class Ebene { Klein, Gross, Symbole };
    void ebeneZeigen(Ebene ebene);

    Bedienmass mass_;
    QGridLayout* raster_;
    std::vector<QToolButton*> zeichenTasten_;
    Ebene ebene_ = Ebene::Klein;
};

}  // namespace zyklora::plattform
