/*
 * Turns what the operator asks for (footer keys, the header's language key, closing the window)
 * and a time without input into log-ins, machine and language changes, dialogs and the panel's
 * end. Requests from keys and the timer wait in wennSeiteFrei until no page routine runs, while
 * the public actions check again through darf and refuse. A change of level, machine or language
 * first sets the members and then goes through neuAufbauen, which hands them on, starts the page
 * anew and connects it. Pending entries stand in the way of log-out, machine change, language
 * change and exit until they are settled. While a question or dialog depends on the page, a
 * PanelFenster::Aufruf on the stack keeps that page in place.
 */
#include "app/host/Panelsteuerung.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "app/host/Aenderungsansicht.h"
#include "app/host/Anmeldedialog.h"
#include "app/host/Maschinenwahl.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Rezeptdialog.h"
#include "platform/Plattform.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/Textform.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/qt/QtSprachtext.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/Rezeptbuch.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::host {

using plattform::sprachtextQt;

namespace {

const char* const Sprachen[] = {"de", "en", "ar"};

}  // namespace

// Level, machine and language begin with the values of the settings, and nobody is logged in. The
// page is not connected here: its keys reach the panel only after verbinden(), and the header is
// first filled there or by the first tick of uhr_.
Panelsteuerung::Panelsteuerung(PanelDienste& dienste, PanelFenster& fenster, bool interaktiv)
    : dienste_(dienste),
      fenster_(fenster),
      interaktiv_(interaktiv),
      benutzerdatei_(QDir(dienste.panelOrdner()).filePath("Parameter/Users.ini").toStdString()),
      stufe_(dienste.einstellungen().startStufe),
      maschine_(dienste.einstellungen().aktuelleMaschine),
      sprache_(dienste.einstellungen().sprache) {
    // offenesVerwerfen and beendenErlaubt ask through this public member, so replacing it changes
    // the answer for both.
    fragen = [this](const QString& frage) {
        dienste_.protokoll().hinweis("question: " + frage.toStdString() +
                                     (interaktiv_ ? "" : " - yes"));
        // Answered before a box exists: exec() would otherwise wait for a click that nobody can
        // give.
        if (!interaktiv_) return true;
        QMessageBox box(QMessageBox::Question, "Zyklora", frage, QMessageBox::Yes | QMessageBox::No,
                        &fenster_);
        box.setObjectName("Panelfrage");
        // Each question is about losing something (entries, the panel): a stray Return or
        // Space keeps it, as Escape does.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        plattform::QtMeldungen::knoepfeBeschriften(box);
        plattform::Bedienmass::aktuell().dialogAnpassen(box);
        return box.exec() == QMessageBox::Yes;
    };
    eingabenFragen = [this](const QString& frage) {
        dienste_.protokoll().hinweis("question: " + frage.toStdString() +
                                     (interaktiv_ ? "" : " - stay"));
        // Unlike `fragen`, the answer here is not yes: an exit without an operator goes through
        // with nothing pending, but is refused while entries are open.
        if (!interaktiv_) return EndeMitEingaben::Bleiben;
        QMessageBox box(QMessageBox::Question, "Zyklora", frage, QMessageBox::NoButton, &fenster_);
        box.setObjectName("Beendenfrage");
        auto knopf = [&box](const char* name, const char* schluessel, const char* englisch,
                            QMessageBox::ButtonRole rolle) {
            QPushButton* k = box.addButton(sprachtextQt(schluessel, englisch), rolle);
            // The object name stays the same in each language, while the label is translated.
            k->setObjectName(name);
            return k;
        };
        QPushButton* schreiben =
            knopf("Schreiben", "Panel.ExitWrite", "Write and end", QMessageBox::AcceptRole);
        QPushButton* verwerfen = knopf("Verwerfen", "Panel.ExitDiscard", "Discard and end",
                                       QMessageBox::DestructiveRole);
        QPushButton* bleiben = knopf("Bleiben", "Panel.ExitStay", "Stay", QMessageBox::RejectRole);
        // A stray Return or Escape keeps everything as it is.
        box.setDefaultButton(bleiben);
        box.setEscapeButton(bleiben);
        plattform::Bedienmass::aktuell().dialogAnpassen(box);
        box.exec();
        if (box.clickedButton() == schreiben) return EndeMitEingaben::Schreiben;
        if (box.clickedButton() == verwerfen) return EndeMitEingaben::Verwerfen;
        // Whatever is not one of the two other keys counts as staying, a box closed without a
        // click included.
        return EndeMitEingaben::Bleiben;
    };
    // The window gets the check alone. Ending the page and emitting beendet() belong to beenden(),
    // which this callback does not run.
    fenster_.beimSchliessen([this] { return beendenErlaubt(); });
    hinweiseProtokollieren();
    const int sekunden = dienste.einstellungen().abmeldenNach;
    // Fires once after the last input. It runs again only when eventFilter sees new input or
    // untaetigAbmelden puts the logout off.
    untaetig_.setSingleShot(true);
    untaetig_.setInterval(sekunden * 1000);
    connect(&untaetig_, &QTimer::timeout, this, [this] {
        // The dialog's end lets the log-out through, as soon as nothing of the page runs. What
        // it opened over itself (the name's keyboard, a question) ends first: its own loop
        // would keep the page busy and the level logged in until someone closed it.
        if (hostDialog_) {
            // reject() hides a dialog at once, so the next round finds the one below it, although
            // their exec() calls return only after this handler. The bound ends the loop should a
            // dialog stay visible after its reject().
            for (int offen = 0; offen < 8; ++offen) {
                auto* oben = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // Ends at the panel's own dialog, which is rejected after the loop, and also when
                // the active modal widget is missing or is no QDialog.
                if (oben == nullptr || oben == hostDialog_ || !oben->isVisible()) break;
                oben->reject();
            }
            hostDialog_->reject();
        }
        // The rejected dialog's exec() has not returned yet, and the method that opened it still
        // holds its PanelFenster::Aufruf. The logout therefore has to be able to wait instead of
        // running straight away.
        wennSeiteFrei([this] { untaetigAbmelden(); });
    });
    // With 0 or less neither the filter nor the timer starts, so nobody is logged out for lack of
    // input and abmeldenIn() stays at -1.
    if (sekunden > 0) {
        qApp->installEventFilter(this);
        untaetig_.start();
    }
    // Each second the whole header is set again, not just the clock, so a changed line state shows
    // within about a second.
    connect(&uhr_, &QTimer::timeout, this, &Panelsteuerung::kopfZeigen);
    uhr_.start(1000);
}

// Both callbacks capture `this` and would be called on a destroyed object if they stayed. Timers,
// queued calls and the event filter need no such step, since Qt drops them together with this
// QObject.
Panelsteuerung::~Panelsteuerung() {
    fenster_.beimSchliessen(nullptr);
    if (plattform::Seite* seite = fenster_.seite()) seite->beiHostaktion(nullptr);
}

// Installed on the application, so it sees input for the page and for dialogs alike. start() on a
// running timer begins the full time again. Only presses and touches count, not mouse movement,
// and the event is passed on unchanged.
bool Panelsteuerung::eventFilter(QObject* objekt, QEvent* ereignis) {
    const QEvent::Type t = ereignis->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::KeyPress || t == QEvent::TouchBegin)
        untaetig_.start();
    return QObject::eventFilter(objekt, ereignis);
}

// Belongs after each start of a page, because the connections hang on the page and header found
// now. It is meant to run once per page: a second call on the same header would add a second
// connection, and one press would then run the language step twice.
void Panelsteuerung::verbinden() {
    if (fenster_.container() == nullptr) return;
    if (plattform::Seite* seite = fenster_.seite())
        // Later: what re-creates the page must not delete it inside its own routine.
        seite->beiHostaktion([this](plattform::Hostaktion aktion) {
            // With `this` as context the call is dropped if the control is destroyed before it is
            // due.
            QTimer::singleShot(0, this, [this, aktion] { ausfuehren(aktion); });
        });
    // Queued, because the language change re-creates the page, and the header must not be replaced
    // while it is still emitting its own signal.
    if (auto* kopf = fenster_.container()->findChild<plattform::QtHeader*>())
        connect(
            kopf, &plattform::QtHeader::spracheGedrueckt, this,
            [this] {
                wennSeiteFrei([this] {
                    std::size_t i = 0;
                    while (i < std::size(Sprachen) && sprache_ != Sprachen[i]) ++i;
                    // From "de" (0) this goes to "en" (1), and from "ar" (2) to (2 + 1) % 3 = 0,
                    // "de" again. A language missing from the list leaves i at 3, and (3 + 1) % 3
                    // = 1 gives "en".
                    spracheWaehlen(Sprachen[(i + 1) % std::size(Sprachen)]);
                });
            },
            Qt::QueuedConnection);
    // Fills the header now, so that it does not wait for the next tick of uhr_.
    kopfZeigen();
}

void Panelsteuerung::ausfuehren(plattform::Hostaktion aktion) {
    // The page decided what its key meant when it was pressed; the panel only carries it out.
    wennSeiteFrei([this, aktion] {
        switch (aktion) {
            case plattform::Hostaktion::Anmelden:
                anmeldenFragen();
                break;
            case plattform::Hostaktion::NaechsteMaschine:
                naechsteMaschine();
                break;
            case plattform::Hostaktion::Aenderungsliste:
                aenderungenZeigen();
                break;
            case plattform::Hostaktion::Rezepte:
                rezepteZeigen();
                break;
            case plattform::Hostaktion::Beenden:
                // The one answer from the page afterwards that counts: a key 11 that has become
                // its ESC meanwhile never ends the panel (it may only keep it running).
                if (fenster_.seite() != nullptr && fenster_.seite()->escBereit()) {
                    dienste_.protokoll().hinweis("exit not carried out: entries were made since "
                                                 "the key was pressed");
                    break;
                }
                // Level and pending entries are checked in there, the same way as when the window
                // is closed.
                beenden();
                break;
        }
    });
}

bool Panelsteuerung::seiteBeschaeftigt() const {
    return fenster_.seiteBeschaeftigt();
}

// Tries again every 100 ms instead of being told when the page is free. `aufgeschoben` marks the
// repeats, so a message box open for 5 s costs about 50 tries but one log line. The state may have
// changed by the time `aktion` runs, so it must check what it relies on itself.
void Panelsteuerung::wennSeiteFrei(std::function<void()> aktion, bool aufgeschoben) {
    if (!seiteBeschaeftigt()) {
        aktion();
        return;
    }
    if (!aufgeschoben)
        dienste_.protokoll().hinweis("a page routine is running: the panel's action waits for it");
    QTimer::singleShot(100, this,
                       [this, aktion = std::move(aktion)] { wennSeiteFrei(aktion, true); });
}

// The guard for direct calls, which need an answer now and so cannot wait as wennSeiteFrei does.
// `was` goes into the log line as it stands.
bool Panelsteuerung::darf(const char* was) {
    if (!seiteBeschaeftigt()) return true;
    dienste_.protokoll().hinweis(std::string(was) + " refused: a page routine is running");
    return false;
}

bool Panelsteuerung::eingabenOffen() {
    return fenster_.seite() != nullptr && fenster_.seite()->offeneEingaben();
}

// True means that the caller may go on: nothing was pending, or the operator agreed. Nothing is
// discarded here; the entries go when the caller re-creates the page. With `nachfragen` false,
// pending entries are a plain no. The guard around the question ends on return, before the caller
// starts the page anew.
bool Panelsteuerung::offenesVerwerfen(bool nachfragen) {
    if (!eingabenOffen()) return true;
    if (!nachfragen) return false;
    // While the question is open nothing else of the panel's may run, and closing the window
    // waits for the answer: the page it asks about must still be there then.
    PanelFenster::Aufruf frage(fenster_);
    return fragen(sprachtextQt("Panel.DiscardEntries", "Entries are pending. Discard them?"));
}

void Panelsteuerung::hinweiseProtokollieren() {
    for (const std::string& h : benutzerdatei_.hinweiseAbholen()) dienste_.protokoll().hinweis(h);
}

void Panelsteuerung::untaetigAbmelden() {
    // Input since the time passed started the time again.
    if (untaetig_.isActive() || stufe_ == dienste_.einstellungen().startStufe) return;
    // The interval is in milliseconds: 300000 gives "300 s without input".
    const std::string zeit = std::to_string(untaetig_.interval() / 1000) + " s without input";
    // Nobody is there to answer: pending entries keep the level until someone decides, and
    // the time runs again, so the logout comes once they are written or discarded.
    if (!zurStartstufe(false)) {
        dienste_.protokoll().hinweis("not logged out after " + zeit +
                                     ": entries are pending; the level stays until they are "
                                     "written or discarded");
        // The timer is single-shot, so without this the logout would not be tried again until the
        // next input.
        untaetig_.start();
        return;
    }
    dienste_.protokoll().hinweis("logged out after " + zeit);
}

void Panelsteuerung::setzen(const std::string& name, const plattform::Wert& wert) {
    int16_t status = 0;
    dienste_.laufzeit().schreiben(name, wert, status);
}

// Expects benutzer_, stufe_, maschine_ and sprache_ to hold their new values already. Level and
// machine are written before seiteStarten(), since the page reads them only at its start, and
// verbinden() comes last because it needs the new page and header.
void Panelsteuerung::neuAufbauen() {
    // Each log-in and log-out comes here: the changes from now on are this user's.
    dienste_.aenderungen().setzeBenutzer(benutzer_, stufe_);
    setzen("Ch-1.intern<.passwort>", plattform::Wert(static_cast<int16_t>(stufe_)));
    setzen("Ch-1.intern<.aktuelle_maschine>", plattform::Wert(static_cast<int16_t>(maschine_)));
    fenster_.seiteStarten();
    verbinden();
}

void Panelsteuerung::anmeldenFragen() {
    if (!interaktiv_) return;
    // Whoever is logged in may log out, at the start level too.
    Anmeldedialog dialog(&fenster_, !benutzer_.empty());
    // The same dialog is shown again after each refused attempt, now with the reason in it. The
    // loop ends with a successful log-in, a log-out or a cancel.
    for (;;) {
        const int ergebnis = dialog.exec();
        if (ergebnis == Anmeldedialog::Abmelden) {
            abmelden();
            return;
        }
        if (ergebnis != QDialog::Accepted) return;
        const bool angemeldet = anmelden(dialog.name().toStdString(), dialog.passwort());
        // Checked: no copy of the password outlives its check, refused or not.
        dialog.passwortLoeschen();
        if (angemeldet) return;
        dialog.setMeldung(QString::fromStdString(anmeldeMeldung_));
    }
}

// A busy page refuses before the user file is asked, so such an attempt is not checked at all.
// Each refusal sets anmeldeMeldung_, and success clears it. User and level change only after the
// last check, so a refusal leaves whoever was logged in as they were.
bool Panelsteuerung::anmelden(const std::string& name, std::string_view passwort) {
    if (!darf("log-in")) {
        // The dialog shows why, not the answer to an earlier attempt.
        anmeldeMeldung_ = plattform::sprachtext(
            "Panel.LoginBusy", "The page is busy: log in once its message is closed.");
        return false;
    }
    Benutzerdatei::Anmeldung a = benutzerdatei_.anmelden(name, passwort);
    hinweiseProtokollieren();
    if (!a.ok) {
        dienste_.protokoll().hinweis("log-in of '" + name + "' refused: " + a.meldung);
        anmeldeMeldung_ = a.meldung;
        return false;
    }
    // Going from level 3 to level 1 has to pass the question about pending entries first. On a no
    // the log-in fails although the password was right.
    if (a.stufe < stufe_ && !offenesVerwerfen()) {
        anmeldeMeldung_ =
            plattform::sprachtext("Panel.LevelStays", "Entries are pending: the level stays.");
        return false;
    }
    anmeldeMeldung_.clear();
    dienste_.protokoll().hinweis("'" + name + "' logged in at level " + std::to_string(a.stufe));
    benutzer_ = name;
    stufe_ = a.stufe;
    neuAufbauen();
    return true;
}

// darf comes first, so no question about entries appears while a page routine runs.
bool Panelsteuerung::abmelden() {
    return darf("log-out") && zurStartstufe(true);
}

// Shared by the operator's log-out, which asks, and the timer's, which does not. It does not check
// for a running page routine itself: abmelden does so through darf, the timer through
// wennSeiteFrei.
bool Panelsteuerung::zurStartstufe(bool nachfragen) {
    if (!offenesVerwerfen(nachfragen)) return false;
    benutzer_.clear();
    stufe_ = dienste_.einstellungen().startStufe;
    neuAufbauen();
    return true;
}

bool Panelsteuerung::naechsteMaschine() {
    const int anzahl = dienste_.einstellungen().maschinenAnzahl;
    if (anzahl <= 1) return false;
    if (anzahl > 3 && interaktiv_) {
        QStringList liste;
        for (int n = 1; n <= anzahl; ++n)
            liste << QString("%1 %2").arg(n).arg(
                QString::fromStdString(dienste_.einstellungen().bezeichnung(n)));
        Maschinenwahl wahl(&fenster_, sprachtextQt("Panel.MachineChoice", "Machine"), liste, maschine_);
        // maschineWaehlen checks the page and the number again, as time has passed while the list
        // was open.
        return wahl.exec() == QDialog::Accepted && maschineWaehlen(wahl.gewaehlt());
    }
    // Machines count from 1, so the remainder is taken before adding: of 3 machines, 1 gives 1 % 3
    // + 1 = 2 and 3 gives 3 % 3 + 1 = 1.
    return maschineWaehlen(maschine_ % anzahl + 1);
}

bool Panelsteuerung::aenderungenZeigen() {
    const std::string maschine = dienste_.einstellungen().bezeichnung(maschine_);
    if (!interaktiv_) {
        dienste_.protokoll().hinweis("the change log of " + maschine +
                                     " is not shown: nobody is there to read it");
        return false;
    }
    if (!darf("change log")) return false;
    // The page the view's undo key asks must outlive the view, as it outlives a question.
    PanelFenster::Aufruf ansicht(fenster_);
    // Fetched once for the whole view, which holds only while the guard above keeps this page. The
    // dialog is declared after the guard and so is destroyed before it.
    plattform::Seite* seite = fenster_.seite();
    Aenderungsansicht dialog(&fenster_, maschine, [seite] {
        return seite != nullptr ? seite->letztesSchreibenZuruecknehmen()
                                : plattform::Vorschlagsergebnis{};
    });
    // Set before exec(), which blocks here, so that the inactivity timer can reach the dialog and
    // end it. The QPointer turns null by itself when the dialog goes out of scope.
    hostDialog_ = &dialog;
    dialog.exec();
    return true;
}

// The number is checked before the question, so an invalid one, or the machine already shown,
// neither asks about entries nor re-creates the page. The signal comes last, when the new page is
// in place.
bool Panelsteuerung::maschineWaehlen(int nummer) {
    if (!darf("machine change")) return false;
    if (nummer < 1 || nummer > dienste_.einstellungen().maschinenAnzahl || nummer == maschine_)
        return false;
    if (!offenesVerwerfen()) return false;
    maschine_ = nummer;
    neuAufbauen();
    emit anzeigeGewechselt();
    return true;
}

bool Panelsteuerung::rezepteZeigen() {
    if (!darf("recipes") || fenster_.seite() == nullptr) return false;
    if (!interaktiv_) {
        dienste_.protokoll().hinweis("recipes not shown: the panel runs without an operator");
        return false;
    }
    const plattform::PanelEinstellungen& e = dienste_.einstellungen();
    std::vector<std::string> linie;
    for (int n = 1; n <= e.maschinenAnzahl; ++n) linie.push_back(e.bezeichnung(n));
    plattform::Rezeptbuch buch(plattform::UmgebungsDienst::aufloesen(
        dienste_.panelOrdner().toStdString(), "Zyklora\\Zyklora.mdb"));
    // The page the dialog works on must stay while it is open: nothing re-creates it meanwhile.
    PanelFenster::Aufruf aufruf(fenster_);
    // Declared after `buch` and the guard, and so destroyed before both: the recipe book and the
    // page it was given outlast it.
    Rezeptdialog dialog(&fenster_, *fenster_.seite(), buch, e.bezeichnung(maschine_), linie,
                        benutzer_, fragen,
                        [this](const std::string& text) { dienste_.protokoll().hinweis(text); });
    hostDialog_ = &dialog;
    dialog.exec();
    return true;
}

bool Panelsteuerung::spracheWaehlen(const std::string& sprache) {
    // The question stands last, so choosing the language already shown does not ask for entries to
    // be discarded.
    if (!darf("language change") || sprache == sprache_ || !offenesVerwerfen()) return false;
    sprache_ = sprache;
    const bool rtl = plattform::istRechtsNachLinksSprache(sprache);
    // Set before neuAufbauen(), because the page learns its language and direction only when it
    // starts.
    dienste_.spracheSetzen(sprache, rtl);
    setzen("Ch-1.param_client<.arabisch>", plattform::Wert(rtl));
    neuAufbauen();
    emit anzeigeGewechselt();
    return true;
}

bool Panelsteuerung::beenden() {
    if (!beendenErlaubt()) return false;
    // The page ends before beendet() is emitted, so whoever receives the signal no longer meets a
    // running page.
    fenster_.seiteBeenden();
    emit beendet();
    return true;
}

// Checks in the order page, level, entries, so the operator is asked only when an exit is possible
// at all. Pending entries replace the plain question: one answer settles both them and the exit.
bool Panelsteuerung::beendenErlaubt() {
    if (!darf("exit")) return false;
    const int noetig = dienste_.einstellungen().beendenStufe;
    // The required level itself is enough: with ExitLevel=2, level 1 is refused and level 2 goes
    // on to the question.
    if (stufe_ < noetig) {
        dienste_.protokoll().hinweis("exit refused: level " + std::to_string(stufe_) +
                                     " is below ExitLevel=" + std::to_string(noetig));
        // The operator learns why the key did nothing and what would let it work.
        PanelFenster::Aufruf meldung(fenster_);
        plattform::Plattform::instanz().meldungen().zeige(
            sprachtextQt("Panel.ExitNeedsLevel",
                 "The panel can be ended from level %1 on; the level now is %2.")
                .arg(noetig)
                .arg(stufe_)
                .toStdString());
        return false;
    }
    dienste_.protokoll().hinweis("exit at level " + std::to_string(stufe_) +
                                 ": the operator is asked");
    if (eingabenOffen()) return offenesVorDemEnde();
    PanelFenster::Aufruf frage(fenster_);
    return fragen(sprachtextQt("Panel.ExitQuestion", "End the panel?"));
}

bool Panelsteuerung::offenesVorDemEnde() {
    // Lives outside the block, so that the answer outlasts the guard: the guard has to be gone
    // before the footer key is pressed further down.
    EndeMitEingaben antwort = EndeMitEingaben::Bleiben;
    {
        // The page the question is about must still be there when it is answered.
        PanelFenster::Aufruf frage(fenster_);
        antwort = eingabenFragen(sprachtextQt("Panel.ExitPending",
                                      "Entries are pending. Write them to the machine or "
                                      "discard them, and end the panel?"));
    }
    if (antwort == EndeMitEingaben::Bleiben) {
        dienste_.protokoll().hinweis("exit not carried out: the entries stay pending");
        return false;
    }
    if (antwort == EndeMitEingaben::Verwerfen) {
        // Never written: ending the page discards them.
        dienste_.protokoll().hinweis("exit: the pending entries are discarded");
        return true;
    }
    // OK's own path (its checks, its messages, the change notice), as the operator's key.
    auto* fuss = fenster_.container() != nullptr
                     ? fenster_.container()->findChild<plattform::QtFusszeile*>()
                     : nullptr;
    if (fuss != nullptr && fenster_.seite()->escBereit()) fuss->druecken(10);
    // Judged by what is still pending, not by the key press. A missing footer, a key that was not
    // pressed and a write refused by OK's checks all end here, and the panel stays.
    if (eingabenOffen()) {
        dienste_.protokoll().hinweis(
            "exit not carried out: the pending entries were not written");
        return false;
    }
    dienste_.protokoll().hinweis("exit: the pending entries were written");
    return true;
}

// Runs each second and after verbinden(), and does nothing as long as there is no container or
// header. It only reads state, so it may also run while a page routine does.
void Panelsteuerung::kopfZeigen() {
    if (fenster_.container() == nullptr) return;
    auto* kopf = fenster_.container()->findChild<plattform::QtHeader*>();
    if (kopf == nullptr) return;
    kopf->setTitel(sprachtextQt("Panel.Title", "Presets"));
    kopf->setMaschine(QString::fromStdString(dienste_.einstellungen().bezeichnung(maschine_)));
    // With nobody logged in at level 0, the English text reads "no user - level 0".
    kopf->setBenutzer(QString::fromStdString(plattform::einsetzen(
        plattform::sprachtext("Panel.UserLevel", "%1 - level %2"),
        {benutzer_.empty() ? plattform::sprachtext("Panel.NoUser", "no user") : benutzer_,
         std::to_string(stufe_)})));
    kopf->setZeit(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    // The key names the language shown, in that language.
    kopf->setSprache(
        sprachtextQt("Panel.Language", QString::fromStdString(sprache_).toUpper().toStdString()));
    const PanelDienste::Linienanzeige linie = dienste_.linienAnzeige();
    kopf->setLinie(QString::fromStdString(linie.text), linie.ok);
}

}  // namespace zyklora::host
