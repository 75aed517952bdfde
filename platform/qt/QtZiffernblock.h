#pragma once

#include <QWidget>

class QToolButton;

namespace zyklora::plattform {

/// The on-screen number keys of the input panels: digits, decimal point, sign, backspace and
/// clear, large enough for a finger.
class QtZiffernblock : public QWidget {
    Q_OBJECT

  public:
    explicit QtZiffernblock(QWidget* eltern = nullptr);
    /// Shows or hides the sign key (only where negative values may be entered).
    void setVorzeichen(bool sichtbar);

  signals:
    void zeichen(const QString& zeichen);
    void vorzeichen();
    void zurueck();
    void loeschen();

  private:
    QToolButton* taste(const QString& text, const QString& name);
    QToolButton* vorzeichen_ = nullptr;
};

}  // namespace zyklora::plattform
