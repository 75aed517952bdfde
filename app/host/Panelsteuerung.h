#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

#include "app/host/Benutzerdatei.h"
#include "platform/Seite.h"
#include "platform/Wert.h"

namespace zyklora::host {

class PanelDienste;
class PanelFenster;

/// What the panel does around the page: log-in and password levels, machine and language
/// changes (each re-creates the page, which learns them at start-up only), exit, the header,
/// and logging out after a time without input. None of these runs while a page routine does
/// (a message box of the page is open): the operator's and the timer's wait until it returned,
/// a direct call is refused.
class Panelsteuerung : public QObject {
    Q_OBJECT

  public:
    /// `interaktiv` false answers every question with yes (and logs it).
    Panelsteuerung(PanelDienste& dienste, PanelFenster& fenster, bool interaktiv);
    /// The page, which may outlive the panel's control, no longer calls into it.
    ~Panelsteuerung() override;

    /// Connects the footer and the header of the page now shown.
    void verbinden();
    /// Logs `name` in; false (delayed more each time, logged, `anmeldeMeldung()`) when refused.
    bool anmelden(const std::string& name, std::string_view passwort);
    /// Why the last log-in was refused, for the operator.
    const std::string& anmeldeMeldung() const { return anmeldeMeldung_; }
    /// Back to the start level; false when pending entries were not to be discarded.
    bool abmelden();
    /// The next machine of the line (a list to choose from on lines of more than three).
    bool naechsteMaschine();
    bool maschineWaehlen(int nummer);
    /// The recipes dialog of the machine shown, until the operator closes it or a recipe was
    /// offered as pending entries; false without an operator (nobody could close it).
    bool rezepteZeigen();
    /// The change log of the machine shown (key 2), over the page until it is closed; false
    /// without an operator to read it (logged).
    bool aenderungenZeigen();
    bool spracheWaehlen(const std::string& sprache);
    /// Leaves the panel when `beendenErlaubt()`; false when not.
    bool beenden();
    /// Whether the panel may end now, asked as the exit key and the window system's close
    /// (Alt+F4, the window's close button) ask it: refused (and told) below ExitLevel=, else
    /// after the operator's yes; pending entries are first written (as OK does, and only an
    /// exit after a successful write) or discarded, or the panel stays.
    bool beendenErlaubt();

    int stufe() const { return stufe_; }
    const std::string& benutzer() const { return benutzer_; }
    int maschine() const { return maschine_; }
    const std::string& sprache() const { return sprache_; }
    Benutzerdatei& benutzerdatei() { return benutzerdatei_; }
    /// Milliseconds until the logout after inactivity; -1 when none is due.
    int abmeldenIn() const { return untaetig_.isActive() ? untaetig_.remainingTime() : -1; }

    /// Asks the operator; answers yes without one.
    std::function<bool(const QString&)> fragen;

    /// What becomes of pending entries when the panel is to end.
    enum class EndeMitEingaben { Schreiben, Verwerfen, Bleiben };
    /// Asks the operator what becomes of pending entries before the panel ends; without one the
    /// panel stays (nobody decided to lose or to write them).
    std::function<EndeMitEingaben(const QString&)> eingabenFragen;

  signals:
    void beendet();
    /// Another machine or language is shown (the page was re-created for it).
    void anzeigeGewechselt();

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    /// Carries out what the page asked for, once no page routine runs.
    void ausfuehren(plattform::Hostaktion aktion);
    /// Runs `aktion` now, or once no page routine runs any more.
    void wennSeiteFrei(std::function<void()> aktion, bool aufgeschoben = false);
    bool seiteBeschaeftigt() const;
    /// False (logged) when `was` may not run now.
    bool darf(const char* was);
    bool eingabenOffen();
    bool offenesVerwerfen(bool nachfragen = true);
    bool offenesVorDemEnde();
    bool zurStartstufe(bool nachfragen);
    void untaetigAbmelden();
    void hinweiseProtokollieren();
    void neuAufbauen();
    void kopfZeigen();
    void anmeldenFragen();
    void setzen(const std::string& name, const plattform::Wert& wert);

    PanelDienste& dienste_;
    PanelFenster& fenster_;
    bool interaktiv_;
    Benutzerdatei benutzerdatei_;
    int stufe_;
    int maschine_;
    std::string benutzer_;
    std::string sprache_;
    std::string anmeldeMeldung_;
    QTimer untaetig_;
    QTimer uhr_;
    /// The panel's own dialog open over the page (log view, recipes): ended when the panel
    /// logs out for lack of input, so that an open dialog keeps nobody logged in.
    QPointer<QDialog> hostDialog_;
};

}  // namespace zyklora::host
