#pragma once

#include <QDialog>

class QLineEdit;
class QLabel;

namespace zyklora::host {

/// Log-in with user name and masked password, typed on an on-screen keyboard or the physical
/// one.
class Anmeldedialog : public QDialog {
    Q_OBJECT

  public:
    explicit Anmeldedialog(QWidget* eltern = nullptr);
    QString name() const;
    QString passwort() const;
    void setMeldung(const QString& text);

  private:
    QLineEdit* name_;
    QLineEdit* passwort_;
    QLineEdit* aktuell_;
    QLabel* meldung_;
};

}  // namespace zyklora::host
