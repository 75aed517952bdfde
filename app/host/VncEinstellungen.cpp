/*
 * Builds the remote view's settings from environment variables. `lesen` starts from the struct's
 * defaults and replaces the port, address or viewer count only once its text has passed the check;
 * a refused text leaves the default in force and adds a line to `hinweise` that quotes both. The
 * paths are only put together as text: whether the files exist is not looked at here.
 * `vorgabeZustandsOrdner` works out a folder independently; `lesen` does not call it but takes its
 * state folder as an argument.
 */
#include "app/host/VncEinstellungen.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace zyklora::host {

namespace {

// A whole number in [unten, oben] written as digits only: "70000", "-1", "0x10" and "5900 "
// are not ports.
bool ganzeZahl(const QString& text, int unten, int oben, int& wert) {
    // Six digits make at most 999999, so `toInt` cannot overflow. Leading zeros count towards the
    // length: "005900" gives 5900, "0005900" is refused.
    if (text.isEmpty() || text.size() > 6) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    const int zahl = text.toInt();
    if (zahl < unten || zahl > oben) return false;
    // Written only on success; after a refusal the caller's variable is unchanged.
    wert = zahl;
    return true;
}

}  // namespace

VncEinstellungen VncEinstellungen::lesen(const QProcessEnvironment& umgebung,
                                         const QString& panelOrdner,
                                         const QString& zustandsOrdner) {
    VncEinstellungen e;
    auto hinweis = [&e](const QString& text) { e.hinweise.push_back(text.toStdString()); };

    // `contains` tells a variable set to nothing from one that is not set: "ZYKLORA_VNC_PORT="
    // fails the check and gets a hint, an absent one silently keeps the default.
    if (umgebung.contains("ZYKLORA_VNC_PORT")) {
        const QString text = umgebung.value("ZYKLORA_VNC_PORT");
        int port = 0;
        if (ganzeZahl(text, 1, 65535, port))
            e.port = static_cast<quint16>(port);
        else
            hinweis(QString("ZYKLORA_VNC_PORT=%1 is not a port 1 … 65535; the remote view uses %2")
                        .arg(text)
                        .arg(e.port));
    }
    if (umgebung.contains("ZYKLORA_VNC_ADDRESS")) {
        const QString text = umgebung.value("ZYKLORA_VNC_ADDRESS");
        QHostAddress adresse;
        // Only literal addresses pass: a host name such as "localhost" is not resolved, and an
        // IPv6 address with a zone ("fe80::1%eth0") is refused.
        if (adresse.setAddress(text) && adresse.scopeId().isEmpty())
            e.adresse = adresse;
        else
            hinweis(QString("ZYKLORA_VNC_ADDRESS=%1 is not an IP address; the remote view stays "
                            "on %2")
                        .arg(text, e.adresse.toString()));
    }
    if (umgebung.contains("ZYKLORA_VNC_CLIENTS")) {
        const QString text = umgebung.value("ZYKLORA_VNC_CLIENTS");
        int anzahl = 0;
        if (ganzeZahl(text, 1, HoechstensBetrachterGrenze, anzahl))
            e.hoechstensBetrachter = anzahl;
        else
            hinweis(QString("ZYKLORA_VNC_CLIENTS=%1 is not a number 1 … %2; the remote view takes "
                            "%3 viewers")
                        .arg(text)
                        .arg(HoechstensBetrachterGrenze)
                        .arg(e.hoechstensBetrachter));
    }
    e.socketOrdner = umgebung.value("ZYKLORA_VNC_SOCKETS");

    const QString schluessel = umgebung.value("ZYKLORA_VNC_KEY");
    const QString zertifikat = umgebung.value("ZYKLORA_VNC_CERT");
    // With only one of the two set, the hint is given and the condition below fails, so the `else`
    // branch replaces both paths and the lone one is not used.
    if (schluessel.isEmpty() != zertifikat.isEmpty())
        hinweis("ZYKLORA_VNC_KEY and ZYKLORA_VNC_CERT are set together or not at all; the panel's "
                "own certificate is used");
    if (!schluessel.isEmpty() && !zertifikat.isEmpty()) {
        e.schluessel = schluessel;
        e.zertifikat = zertifikat;
        e.zertifikatErzeugen = false;  // an engineer's pair is used as it is, never replaced
    } else {
        const QDir ordner(QDir(zustandsOrdner).filePath("vnc"));
        e.schluessel = ordner.filePath("key.pem");
        e.zertifikat = ordner.filePath("cert.pem");
    }
    e.betrachterDatei = umgebung.value("ZYKLORA_VNC_VIEWERS");
    if (e.betrachterDatei.isEmpty())
        e.betrachterDatei = QDir(panelOrdner).filePath("Parameter/Viewers.ini");
    return e;
}

QString VncEinstellungen::vorgabeZustandsOrdner(const QProcessEnvironment& umgebung) {
    QString basis = umgebung.value("XDG_STATE_HOME");
    // The XDG rule: a relative path is to be ignored.
    if (basis.isEmpty() || QDir::isRelativePath(basis)) {
        // An empty or relative HOME would put the panel's files below the current folder
        // (below /usr/share, run from there): the account's home is taken then.
        QString heim = umgebung.value("HOME");
        // With HOME=/home/op and no usable XDG_STATE_HOME the result is
        // /home/op/.local/state/zyklora. An account without an entry ends at
        // /.local/state/zyklora.
        if (heim.isEmpty() || QDir::isRelativePath(heim)) {
            const passwd* konto = ::getpwuid(::getuid());
            heim = konto != nullptr && konto->pw_dir != nullptr ? QFile::decodeName(konto->pw_dir)
                                                                : QString("/");
        }
        basis = QDir(heim).filePath(".local/state");
    }
    return QDir(basis).filePath("zyklora");
}

}  // namespace zyklora::host
