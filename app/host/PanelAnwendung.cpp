#include "app/host/PanelAnwendung.h"

#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>
#include <sodium.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <iostream>
#include <memory>
#include <optional>

#include "app/host/Anzeigegedaechtnis.h"
#include "app/host/Benutzerdatei.h"
#include "app/host/Geheimtext.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/PanelOptionen.h"
#include "app/host/Panelordner.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "app/host/VncDienst.h"
#include "app/host/VncZugang.h"
#include "app/host/ZustandsBericht.h"
#include "platform/Plattform.h"
#include "platform/services/SprachTabelle.h"

#ifndef ZYKLORA_DEMO_DIR
#define ZYKLORA_DEMO_DIR ""
#endif

namespace zyklora::host {

namespace {

bool ueberVnc = false;

int fehlerEnde(const QString& text, int code) {
    std::cerr << "zyklora-panel: " << text.toStdString() << std::endl;
    return code;
}

// Where the panel looks for its folder, seen from the program: installed or in a build.
Panelordner::Orte panelOrte() {
    return Panelordner::Orte::ermitteln(QProcessEnvironment::systemEnvironment(),
                                        QCoreApplication::applicationDirPath(),
                                        QString::fromUtf8(ZYKLORA_DEMO_DIR));
}

// A password from standard input, not echoed on a terminal; the caller wipes it. Read a byte at
// a time past the C library's buffers and into memory wiped as it grows, so that no copy of it
// stays behind; the string returned is made once, at its length.
std::string passwortLesen(const QString& wer) {
    Geheimtext passwort;
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios alt{};
    if (terminal) {
        std::cerr << "Password for " << wer.toStdString() << ": " << std::flush;
        tcgetattr(STDIN_FILENO, &alt);
        termios ohneEcho = alt;
        ohneEcho.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &ohneEcho);
    }
    char c = 0;
    for (ssize_t n; (n = ::read(STDIN_FILENO, &c, 1)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || c == '\n') break;
        passwort.anhaengen(c);
    }
    sodium_memzero(&c, sizeof c);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &alt);
        std::cerr << std::endl;
    }
    if (!passwort.text().empty() && passwort.text().back() == '\r') passwort.letztesEntfernen();
    return std::string(passwort.text());
}

int passwortSetzen(const PanelOptionen& o) {
    std::string passwort = passwortLesen(o.benutzer);
    Benutzerdatei datei(QDir(o.panelOrdner).filePath("Parameter/Users.ini").toStdString());
    std::string fehler;
    const bool ok = datei.setzen(o.benutzer.toStdString(), passwort, o.stufe, fehler);
    sodium_memzero(passwort.data(), passwort.size());
    if (!ok) return fehlerEnde(QString::fromStdString(fehler), 1);
    std::cout << "zyklora-panel: user " << o.benutzer.toStdString() << " set at level " << o.stufe
              << std::endl;
    return 0;
}

VncEinstellungen vncEinstellungen(const QString& panelOrdner) {
    const QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    return VncEinstellungen::lesen(umgebung, panelOrdner,
                                   VncEinstellungen::vorgabeZustandsOrdner(umgebung));
}

int betrachterSetzen(const PanelOptionen& o) {
    std::string passwort = passwortLesen(o.betrachter);
    VncZugang zugang(vncEinstellungen(o.panelOrdner).betrachterDatei.toStdString());
    std::string fehler;
    const bool ok =
        zugang.setzen(o.betrachter.toStdString(), passwort,
                      o.betrachterBedient ? VncRolle::Bedienen : VncRolle::Zuschauen, fehler);
    sodium_memzero(passwort.data(), passwort.size());
    if (!ok) return fehlerEnde(QString::fromStdString(fehler), 1);
    std::cout << "zyklora-panel: viewer " << o.betrachter.toStdString() << " set "
              << (o.betrachterBedient ? "to operate" : "to watch only") << " in "
              << zugang.datei() << std::endl;
    return 0;
}

}  // namespace

void PanelAnwendung::plattformWaehlen(int argc, char** argv) {
    bool ohneBediener = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) return;  // the caller chose
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--state") == 0)
            ohneBediener = true;
    }
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    if (ohneBediener) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ueberVnc = true;
    }
}

int PanelAnwendung::ausfuehren(int argc, char** argv) {
    // Not dumpable, as ssh-agent: the panel holds passwords while it checks them and the
    // broker's for good, so a crash writes no core image, and no other process of its user
    // may trace it or read its memory (/proc/<pid>/mem); only root can.
    ::prctl(PR_SET_DUMPABLE, 0);
    // Pictures of the whole window (a grab, an encoded update) come and go: above 1 MiB each is
    // mapped and given back when freed. Left to itself the allocator raises this bound after the
    // first such picture and keeps every later one in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QApplication app(argc, argv);
    QApplication::setApplicationName("zyklora-panel");
    PanelOptionen optionen = PanelOptionen::lesen(QApplication::arguments().mid(1), QString());
    if (optionen.hilfe) {
        std::cout << PanelOptionen::hilfeText().toStdString();
        return 0;
    }
    if (!optionen.fehler.isEmpty())
        return fehlerEnde(optionen.fehler + "\n" + PanelOptionen::hilfeText(), 2);
    const Panelordner::Wahl wahl = Panelordner::waehlen(optionen.panelOrdner, panelOrte());
    if (!wahl.fehler.isEmpty()) return fehlerEnde(wahl.fehler, 2);
    optionen.panelOrdner = wahl.ordner;

    if (optionen.passwortSetzen()) return passwortSetzen(optionen);
    if (optionen.betrachterSetzen()) return betrachterSetzen(optionen);

    // Told at once, also when the log cannot be written; the log gets it too.
    if (!optionen.ohneBediener())  // without an operator the log copies its notes to stderr
        for (const QString& h : wahl.hinweise)
            std::cerr << "zyklora-panel: " << h.toStdString() << std::endl;
    // An operator's panel shows what it showed last on this folder (after a power cut too); a
    // run for a report or a screenshot shows what the folder says, the same every time.
    std::unique_ptr<Anzeigegedaechtnis> gedaechtnis;
    if (!optionen.ohneBediener())
        gedaechtnis = std::make_unique<Anzeigegedaechtnis>(
            VncEinstellungen::vorgabeZustandsOrdner(QProcessEnvironment::systemEnvironment()),
            optionen.panelOrdner);
    const QString ordner = optionen.panelOrdner;
    PanelDienste dienste(
        optionen.panelOrdner, !optionen.ohneBediener(),
        [&gedaechtnis, &ordner](plattform::PanelEinstellungen& e) {
            if (!gedaechtnis) return;
            std::string hinweis;
            const std::optional<Anzeigegedaechtnis::Stand> stand = gedaechtnis->lesen(hinweis);
            if (!hinweis.empty()) e.hinweise.push_back(hinweis);
            if (!stand) return;
            e.zuletztGezeigtUebernehmen(
                stand->maschine, stand->sprache, gedaechtnis->datei().toStdString(),
                [&ordner](const std::string& sprache) {
                    return plattform::SprachTabelle::ausOrdner(ordner.toStdString(), sprache,
                                                               false)
                        .gelesen();
                });
            e.hinweise.push_back("shows machine " + std::to_string(e.aktuelleMaschine) +
                                 " in '" + e.sprache + "' as shown last (" +
                                 gedaechtnis->datei().toStdString() + ")");
        });
    for (const QString& h : wahl.hinweise) dienste.protokoll().hinweis(h.toStdString());
    SeitenModul modul(SeitenModul::vorgabeDatei());
    if (!modul.geladen()) return fehlerEnde(modul.fehler(), 1);

    PanelFenster fenster(modul);
    // Without a display the operator sees the panel over VNC from the start: the page's
    // start-up may already ask something.
    std::unique_ptr<VncZugang> zugang;
    std::unique_ptr<VncDienst> vnc;
    if (ueberVnc && !optionen.ohneBediener()) {
        const VncEinstellungen e = vncEinstellungen(optionen.panelOrdner);
        zugang = std::make_unique<VncZugang>(e.betrachterDatei.toStdString());
        plattform::Protokoll& protokoll = dienste.protokoll();
        vnc = std::make_unique<VncDienst>(fenster, e, *zugang, [&protokoll](const std::string& t) {
            protokoll.hinweis(t);
            std::cerr << "zyklora-panel: " << t << std::endl;
        });
        if (!vnc->laeuft()) return fehlerEnde(vnc->fehler(), 1);
        std::cout << "zyklora-panel: no display; serving the panel over VNC with TLS on "
                  << e.adresse.toString().toStdString() << ":" << vnc->port()
                  << " (certificate SHA-256 " << vnc->fingerabdruck() << ")";
        if (!e.socketOrdner.isEmpty())
            std::cout << " and for websockify in " << e.socketOrdner.toStdString();
        std::cout << std::endl;
    }
    if (!fenster.seiteStarten()) return fehlerEnde(fenster.fehler(), 1);
    Panelsteuerung steuerung(dienste, fenster, !optionen.ohneBediener());
    steuerung.verbinden();
    QObject::connect(&steuerung, &Panelsteuerung::beendet, &app, &QApplication::quit);
    if (gedaechtnis)
        QObject::connect(&steuerung, &Panelsteuerung::anzeigeGewechselt, [&] {
            std::string fehler;
            if (!gedaechtnis->schreiben({steuerung.maschine(), steuerung.sprache()}, fehler))
                dienste.protokoll().hinweis("what the panel shows is not kept: " + fehler);
        });
    // Once at start, on the page: the operator learns before the first entry that it will not
    // be kept, not only at each OK, and whoever is to fix it which file or folder it is.
    auto schreibschutzMelden = [&wahl] {
        const QString text = QString::fromStdString(plattform::sprachtext(
            "Panel.FolderNotWritable",
            "The panel can not write %1: entries are not stored. The panel's user needs the "
            "right to write it."));
        plattform::Plattform::instanz().meldungen().zeige(
            text.arg(wahl.nichtSchreibbareOrte.join(", ")).toStdString());
    };

    if (optionen.ohneBediener()) {
        if (!wahl.nichtSchreibbar.isEmpty()) schreibschutzMelden();
        // Let queued changes and paints happen before the page is looked at.
        QApplication::processEvents();
        int code = 0;
        if (!optionen.screenshot.isEmpty() &&
            !fenster.container()->grab().save(optionen.screenshot, "PNG"))
            code = fehlerEnde("the screenshot '" + optionen.screenshot + "' can not be written", 1);
        if (!optionen.zustand.isEmpty()) {
            QString fehler;
            QJsonObject bericht = ZustandsBericht::erstellen(
                dienste.panelOrdner(), *fenster.seite(), *fenster.container(), dienste.protokoll());
            if (!ZustandsBericht::schreiben(bericht, optionen.zustand, fehler))
                code = fehlerEnde(fehler, 1);
        }
        fenster.seiteBeenden();
        return code;
    }

    // The simulated machines run while the panel does: the DD actual values count up. Real
    // machines on a broker run by themselves.
    QTimer takt;
    if (plattform::SimulierteLinie* linie = dienste.simulierteLinie()) {
        QObject::connect(&takt, &QTimer::timeout, [linie] {
            linie->vorgabenUebernehmen();
            linie->zaehlen(1);
        });
        takt.start(1000);
    }
    if (!wahl.nichtSchreibbar.isEmpty()) QTimer::singleShot(0, &app, schreibschutzMelden);
    QObject::connect(&app, &QApplication::aboutToQuit, [&fenster] { fenster.seiteBeenden(); });
    return QApplication::exec();
}

}  // namespace zyklora::host
