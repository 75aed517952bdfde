#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

#include "app/host/Geheimtext.h"

class QLineEdit;
class QLabel;

namespace zyklora::host {

/// Log-in with user name and masked password, typed on an on-screen keyboard or the physical
/// one; with someone logged in it also offers to log out. The password never reaches the
/// field (it shows one '*' a character): it is kept in a Geheimtext, wiped by
/// passwortLoeschen() and with the dialog.
class Anmeldedialog : public QDialog {
    Q_OBJECT

  public:
    /// The result of `exec()` when the operator chose to log out.
    static constexpr int Abmelden = 2;

    /// `angemeldet` enables the log-out key.
    explicit Anmeldedialog(QWidget* eltern = nullptr, bool angemeldet = false);
    /// No focus change reaches the dialog while its fields are destroyed.
    ~Anmeldedialog() override;
    /// The user name typed, without spaces around it.
    QString name() const;
    /// The password typed, valid until it changes or is wiped.
    std::string_view passwort() const;
    /// Wipes the password typed and empties its field (after each check).
    void passwortLoeschen();
    /// Shows `text` above the keyboard (why the last log-in was refused).
    void setMeldung(const QString& text);

  protected:
    /// Takes the physical keyboard's keys in the password field into the Geheimtext.
    bool eventFilter(QObject* ziel, QEvent* ereignis) override;

  private:
    /// The field the keys type into: the one with the focus.
    QLineEdit* feld() const;
    /// Types `text` (one key's character or a space) into the field in use.
    void tippen(const QString& text);
    /// Removes the character before the cursor, or the password's last one.
    void zurueck();
    /// The password field shows as many '*' as the password has characters.
    void passwortZeigen();

    QLineEdit* name_;
    QLineEdit* passwort_;
    QLineEdit* aktuell_;
    QLabel* meldung_;
    QMetaObject::Connection fokus_;
    Geheimtext passwortText_;
};

}  // namespace zyklora::host
