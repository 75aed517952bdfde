#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QLabel;
class QToolButton;

namespace zyklora::host {

/// Log-in with user name and masked password, typed on an on-screen keyboard or the physical
/// one; with someone logged in it also offers to log out.
class Anmeldedialog : public QDialog {
    Q_OBJECT

  public:
    /// The result of `exec()` when the operator chose to log out.
    static constexpr int Abmelden = 2;

    /// `angemeldet` enables the log-out key.
    explicit Anmeldedialog(QWidget* eltern = nullptr, bool angemeldet = false);
    /// No focus change reaches the dialog while its fields are destroyed.
    ~Anmeldedialog() override;
    QString name() const;
    QString passwort() const;
    void setMeldung(const QString& text);

  private:
    /// The on-screen keyboard's layers: small letters, capitals, symbols.
    enum class Ebene { Klein, Gross, Symbole };
    void ebeneZeigen(Ebene ebene);

    QLineEdit* name_;
    QLineEdit* passwort_;
    QLineEdit* aktuell_;
    QLabel* meldung_;
    std::vector<QToolButton*> zeichenTasten_;
    QMetaObject::Connection fokus_;
    Ebene ebene_ = Ebene::Klein;
};

}  // namespace zyklora::host
