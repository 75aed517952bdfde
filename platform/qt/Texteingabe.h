#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

namespace zyklora::plattform {

/// One line of text for a panel without a physical keyboard: the field with the on-screen
/// keyboard below it, ESC and OK, each a key high; the physical keyboard types too.
class Texteingabe : public QDialog {
    Q_OBJECT

  public:
    /// Asks for a text under `titel`, starting from `text`, at most `hoechstens` characters.
    Texteingabe(QWidget* eltern, const QString& titel, const QString& text, int hoechstens);
    /// The text as typed.
    QString text() const;
    /// The text typed once OK was tapped; nothing after ESC.
    static std::optional<QString> fragen(QWidget* eltern, const QString& titel,
                                         const QString& text, int hoechstens);

  private:
    QLineEdit* feld_;
};

}  // namespace zyklora::plattform
