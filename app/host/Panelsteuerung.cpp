#include "app/host/Panelsteuerung.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>

#include "app/host/Anmeldedialog.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "platform/services/PanelEinstellungen.h"

namespace zyklora::host {

namespace {

const char* const Sprachen[] = {"de", "en", "ar"};

}  // namespace

Panelsteuerung::Panelsteuerung(PanelDienste& dienste, PanelFenster& fenster, bool interaktiv)
    : dienste_(dienste),
      fenster_(fenster),
      interaktiv_(interaktiv),
      benutzerdatei_(QDir(dienste.panelOrdner()).filePath("Parameter/Users.ini").toStdString()),
      stufe_(dienste.einstellungen().startStufe),
      maschine_(dienste.einstellungen().aktuelleMaschine),
      sprache_(dienste.einstellungen().sprache) {
    fragen = [this](const QString& frage) {
        dienste_.protokoll().hinweis("question: " + frage.toStdString() +
                                     (interaktiv_ ? "" : " - yes"));
        if (!interaktiv_) return true;
        return QMessageBox::question(&fenster_, "Zyklora", frage) == QMessageBox::Yes;
    };
    const int sekunden = dienste.einstellungen().abmeldenNach;
    untaetig_.setSingleShot(true);
    untaetig_.setInterval(sekunden * 1000);
    connect(&untaetig_, &QTimer::timeout, this, [this] {
        if (stufe_ == dienste_.einstellungen().startStufe) return;
        dienste_.protokoll().hinweis(
            "logged out after " + std::to_string(untaetig_.interval() / 1000) + " s without input");
        // Nobody is there to answer: pending entries keep the level until someone decides.
        const auto alt = fragen;
        fragen = [](const QString&) { return false; };
        abmelden();
        fragen = alt;
    });
    if (sekunden > 0) {
        qApp->installEventFilter(this);
        untaetig_.start();
    }
    connect(&uhr_, &QTimer::timeout, this, &Panelsteuerung::kopfZeigen);
    uhr_.start(1000);
}

bool Panelsteuerung::eventFilter(QObject* objekt, QEvent* ereignis) {
    const QEvent::Type t = ereignis->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::KeyPress || t == QEvent::TouchBegin)
        untaetig_.start();
    return QObject::eventFilter(objekt, ereignis);
}

void Panelsteuerung::verbinden() {
    if (fenster_.container() == nullptr) return;
    if (auto* fuss = fenster_.container()->findChild<plattform::QtFusszeile*>())
        // Queued: a key that re-creates the page must not delete the footer inside its own click.
        connect(fuss, &plattform::QtFusszeile::tasteClick, this, &Panelsteuerung::taste,
                Qt::QueuedConnection);
    if (auto* kopf = fenster_.container()->findChild<plattform::QtHeader*>())
        connect(
            kopf, &plattform::QtHeader::spracheGedrueckt, this,
            [this] {
                std::size_t i = 0;
                while (i < std::size(Sprachen) && sprache_ != Sprachen[i]) ++i;
                spracheWaehlen(Sprachen[(i + 1) % std::size(Sprachen)]);
            },
            Qt::QueuedConnection);
    kopfZeigen();
}

void Panelsteuerung::taste(int nummer) {
    // Keys 4, 10 and 11 in their OK/ESC form are the page's; these are the panel's.
    if (nummer == 3)
        anmeldenFragen();
    else if (nummer == 9)
        naechsteMaschine();
    else if (nummer == 11 && fenster_.seite() != nullptr) {
        for (const auto& [name, wert] : fenster_.seite()->zustand())
            if (name == "OkEscAktiv" && wert.alsBoolean()) return;  // ESC, not exit
        beenden();
    }
}

bool Panelsteuerung::offenesVerwerfen() {
    if (fenster_.seite() == nullptr) return true;
    for (const auto& [name, wert] : fenster_.seite()->zustand())
        if (name == "Geaendert" && wert.alsBoolean())
            return fragen("Entries are pending. Discard them?");
    return true;
}

void Panelsteuerung::setzen(const std::string& name, const plattform::Wert& wert) {
    int16_t status = 0;
    dienste_.laufzeit().schreiben(name, wert, status);
}

void Panelsteuerung::neuAufbauen() {
    setzen("Ch-1.intern<.passwort>", plattform::Wert(static_cast<int16_t>(stufe_)));
    setzen("Ch-1.intern<.aktuelle_maschine>", plattform::Wert(static_cast<int16_t>(maschine_)));
    fenster_.seiteStarten();
    verbinden();
}

void Panelsteuerung::anmeldenFragen() {
    if (!interaktiv_) return;
    Anmeldedialog dialog(&fenster_);
    while (dialog.exec() == QDialog::Accepted) {
        if (anmelden(dialog.name().toStdString(), dialog.passwort().toStdString())) return;
        const int warten = benutzerdatei_.wartezeit();
        dialog.setMeldung(QString("User name or password is wrong. Wait %1 s.").arg(warten));
    }
}

bool Panelsteuerung::anmelden(const std::string& name, const std::string& passwort) {
    Benutzerdatei::Anmeldung a = benutzerdatei_.anmelden(name, passwort);
    if (!a.ok) {
        dienste_.protokoll().hinweis("log-in of '" + name + "' refused: " + a.meldung);
        return false;
    }
    if (a.stufe < stufe_ && !offenesVerwerfen()) return false;
    dienste_.protokoll().hinweis("'" + name + "' logged in at level " + std::to_string(a.stufe));
    benutzer_ = name;
    stufe_ = a.stufe;
    neuAufbauen();
    return true;
}

bool Panelsteuerung::abmelden() {
    if (!offenesVerwerfen()) return false;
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
        bool ok = false;
        const QString wahl = QInputDialog::getItem(&fenster_, "Zyklora", "Machine", liste,
                                                   maschine_ - 1, false, &ok);
        return ok && maschineWaehlen(liste.indexOf(wahl) + 1);
    }
    return maschineWaehlen(maschine_ % anzahl + 1);
}

bool Panelsteuerung::maschineWaehlen(int nummer) {
    if (nummer < 1 || nummer > dienste_.einstellungen().maschinenAnzahl || nummer == maschine_)
        return false;
    if (!offenesVerwerfen()) return false;
    maschine_ = nummer;
    neuAufbauen();
    return true;
}

bool Panelsteuerung::spracheWaehlen(const std::string& sprache) {
    if (sprache == sprache_ || !offenesVerwerfen()) return false;
    sprache_ = sprache;
    const bool rtl = plattform::istRechtsNachLinksSprache(sprache);
    dienste_.spracheSetzen(sprache, rtl);
    setzen("Ch-1.param_client<.arabisch>", plattform::Wert(rtl));
    neuAufbauen();
    return true;
}

bool Panelsteuerung::beenden() {
    if (!offenesVerwerfen()) return false;
    fenster_.seiteBeenden();
    emit beendet();
    return true;
}

void Panelsteuerung::kopfZeigen() {
    if (fenster_.container() == nullptr) return;
    auto* kopf = fenster_.container()->findChild<plattform::QtHeader*>();
    if (kopf == nullptr) return;
    kopf->setTitel("Presets");
    kopf->setMaschine(QString::fromStdString(dienste_.einstellungen().bezeichnung(maschine_)));
    kopf->setBenutzer(
        QString("%1 - level %2")
            .arg(benutzer_.empty() ? QString("no user") : QString::fromStdString(benutzer_))
            .arg(stufe_));
    kopf->setZeit(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    kopf->setSprache(QString::fromStdString(sprache_).toUpper());
}

}  // namespace zyklora::host
