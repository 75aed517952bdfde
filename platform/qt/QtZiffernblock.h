#pragma once

#include <QWidget>

#include "platform/qt/Bedienmass.h"

class QGridLayout;
class QToolButton;

namespace zyklora::plattform {

/// The on-screen number keys of the input panels: digits, decimal point, sign, backspace and
/// clear, with the panel's ESC and OK below the editing keys, each at least a key of `mass`.
class QtZiffernblock : public QWidget {
    Q_OBJECT

  public:
    explicit QtZiffernblock(const Bedienmass& mass, QWidget* eltern = nullptr);
    /// Shows or hides the sign key (only where negative values may be entered).
    void setVorzeichen(bool sichtbar);
    /// Takes the panel's ESC and OK keys into the block, in its last column.
    void abschlussTasten(QToolButton* esc, QToolButton* ok);

  signals:
    void zeichen(const QString& zeichen);
    void vorzeichen();
    void zurueck();
    void loeschen();

  private:
    QToolButton* taste(const QString& text, const QString& name);
    Bedienmass mass_;
    QGridLayout* raster_ = nullptr;
    QToolButton* vorzeichen_ = nullptr;
};

}  // namespace zyklora::plattform
