#pragma once

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <string>
#include <vector>

namespace zyklora::host {

/// Where and for whom the panel serves its remote view, read from the environment. A value
/// that cannot be taken is named in `hinweise` and its default used, so a typo never moves the
/// view to a port or an address nobody chose.
struct VncEinstellungen {
    QHostAddress adresse{QHostAddress::LocalHost};
    quint16 port = 5900;
    /// Viewers at once, those still logging in included.
    int hoechstensBetrachter = 4;
    /// Folder of the two Unix sockets for a websockify in front ("operate.sock", "view.sock");
    /// empty when there is none.
    QString socketOrdner;
    /// The engineer's TLS key and certificate, or the panel's own made on first start.
    QString schluessel;
    QString zertifikat;
    bool zertifikatErzeugen = true;
    /// The viewers and their passwords.
    QString betrachterDatei;
    std::vector<std::string> hinweise;

    static constexpr int HoechstensBetrachterGrenze = 64;

    /// Reads ZYKLORA_VNC_ADDRESS, _PORT, _CLIENTS, _SOCKETS, _KEY, _CERT and _VIEWERS;
    /// `zustandsOrdner` holds the panel's own certificate, `panelOrdner` the viewers file.
    static VncEinstellungen lesen(const QProcessEnvironment& umgebung, const QString& panelOrdner,
                                  const QString& zustandsOrdner);
    /// The folder for files the panel keeps for itself: $XDG_STATE_HOME/zyklora, else
    /// ~/.local/state/zyklora.
    static QString vorgabeZustandsOrdner(const QProcessEnvironment& umgebung);
};

}  // namespace zyklora::host
