#pragma once

#include "app/host/VncBild.h"
#include "app/host/VncEinstellungen.h"
#include "app/host/VncZugang.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct aml;
struct nvnc;
struct nvnc_client;
struct nvnc_display;
struct nvnc_fb;

namespace zyklora::host {

/// Serves the panel to remote viewers with libneatvnc, driven from Qt's event loop. A viewer
/// over TCP logs in with a user and password of the viewers file inside TLS (VeNCrypt); a
/// websockify in front reaches it through two Unix sockets, one to operate and one to watch,
/// and does TLS and the log-in itself. Each viewer has a server of its own behind a private
/// socket, so whatever the server reports (a log-in, a client, a key) belongs to that viewer
/// alone. Every viewer's bytes pass through this service, which bounds what a viewer may have
/// queued and drops those that read too slowly, stall in the log-in or exceed the number of
/// viewers. Only the changed parts of the picture are sent.
class VncDienst : public QObject {
    Q_OBJECT

  public:
    using Notiz = std::function<void(const std::string&)>;

    /// A viewer whose unread data passes this is dropped.
    static constexpr qint64 HoechstensVorrat = 8 << 20;
    /// Time to log in, typing the password included.
    static constexpr int AnmeldungMs = 30000;
    /// Viewers logging in at once, on each way in (TCP; the websockify sockets): one more
    /// drops the one that has waited longest.
    static constexpr int HoechstensAusstehend = 8;
    /// Connections at once, closing servers included: each holds a few file handles.
    static constexpr std::size_t HoechstensGesamt = 64;
    /// A viewer that reads nothing of what waits for it this long is dropped.
    static constexpr int StillstandMs = 10000;
    /// A gone viewer's server is let go only once it has sent nothing for this long: the
    /// library frees a picture's coding state when its viewer ends while its threads still
    /// write into it, so the viewer's end waits until a picture begun has been sent.
    static constexpr int RuheVorDemAbbauMs = 1500;
    static constexpr int LaengstensVorDemAbbauMs = 10000;
    /// After a refused log-in its name waits this long, doubled with each further refusal.
    static constexpr int NachFehlversuchMs = 1000;
    /// Password checks at once from one address, and how many a second after that; twice as
    /// many from all together.
    static constexpr double MarkenHoechstens = 5;
    static constexpr double MarkenJeMs = 0.002;

    VncDienst(QWidget& fenster, const VncEinstellungen& einstellungen, VncZugang& zugang,
              Notiz notiz);
    ~VncDienst() override;

    bool laeuft() const { return fehler_.isEmpty(); }
    quint16 port() const { return tcp_.serverPort(); }
    const QString& fehler() const { return fehler_; }
    /// SHA-256 fingerprint of the certificate viewers see.
    const std::string& fingerabdruck() const { return fingerabdruck_; }

  private:
    enum class Weg { Tls, Bedienen, Zuschauen };
    struct Verbindung {
        quint64 nummer = 0;  // what the server carries as its user data
        Weg weg = Weg::Tls;
        QPointer<QIODevice> aussen;
        std::unique_ptr<QLocalSocket> innen;
        nvnc* server = nullptr;
        nvnc_display* anzeige = nullptr;
        QString pfad;  // the server's socket
        QString name;
        QString adresse;  // the viewer's IP address, or the socket it came through
        VncRolle rolle = VncRolle::Keine;
        bool angemeldet = false;  // the server took it up as a client
        int pruefungen = 0;
        qint64 vorAnmeldung = 0;
        qint64 vonInnen = 0;  // bytes the server sent it
        QByteArray anfang;  // the viewer's version and security type, read before passing on
        qint64 wartet = 0;  // bytes it had not read at the last look
        QElapsedTimer stehtSeit;
        QElapsedTimer seit;
        bool hinweisZuschauen = false;
        int knoepfe = 0;  // its pointer's buttons
    };
    /// A viewer's server after the viewer is gone, until the server let go of it.
    struct Abbau {
        nvnc* server = nullptr;
        nvnc_display* anzeige = nullptr;
        QString pfad;
    };

    bool vorbereiten(const VncEinstellungen& e);
    bool socketsOeffnen(const QString& ordner);
    void annehmen(QIODevice* aussen, Weg weg, const QString& name);
    /// Its own server, and the way to it once there is a picture to show.
    bool serverAnlegen(Verbindung& v);
    void innenVerbinden(Verbindung& v);
    void weiterNachInnen(Verbindung& v);
    void weiterNachAussen(Verbindung& v);
    void trennen(Verbindung* v, const QString& grund);
    void abbauen(std::unique_ptr<QLocalSocket> innen, qint64 gelesen, bool hatteBild,
                 Abbau abbau);
    Verbindung* finden(quint64 nummer) const;
    void amlLaufen();
    /// Lends the picture not on view to be painted: it is brought up to the one on view first.
    QImage* leinwand(QSize groesse, const QRegion& geaendert);
    /// Puts the painted picture on view with its changed part.
    void zeigen(const QRegion& geaendert);
    void pufferAnlegen(QSize groesse);
    void zeitPruefen();
    /// Checks the viewer's version and security type before the server sees them.
    bool anfangPruefen(Verbindung& v, const QByteArray& stueck);
    /// Bytes sent to the viewer and not yet read by it, the kernel's part included.
    static qint64 ungelesen(const Verbindung& v);
    int zaehlen(bool angemeldet, bool ueberTcp) const;

    // The server's calls, from inside aml_dispatch.
    friend struct VncRueckruf;
    bool anmeldungPruefen(quint64 nummer, const std::string& name, std::string_view passwort);
    void neuerKunde(quint64 nummer);
    void eingabe(quint64 nummer, std::function<void(Verbindung&)> ausfuehren);

    void zeiger(Verbindung& v, int maske, int x, int y);
    void taste(bool unten, quint32 keysym);

    QWidget& fenster_;
    VncZugang& zugang_;
    Notiz notiz_;
    void melden(const std::string& text);
    static constexpr int NotizenJeFenster = 30;
    static constexpr int NotizFensterMs = 60000;
    QElapsedTimer notizFenster_;
    int notizen_ = 0;
    int unterdrueckt_ = 0;
    int hoechstens_ = 4;
    QString fehler_;
    std::string fingerabdruck_;
    QByteArray schluessel_;
    QByteArray zertifikat_;

    QTemporaryDir privat_;  // the servers' own sockets, reachable by this user only
    aml* aml_ = nullptr;
    std::unique_ptr<QSocketNotifier> amlMelder_;
    bool inAml_ = false;
    /// Two pictures: the servers read the one on view (while they encode it) and the panel
    /// paints the other; each knows where it lags behind the one on view.
    struct Puffer {
        nvnc_fb* fb = nullptr;
        QImage bild;  // the same pixels
        bool frei = true;  // no server holds it
        QRegion rueckstand;
    };
    Puffer puffer_[2];
    int aufSicht_ = -1;
    int gemalt_ = -1;
    friend void pufferFrei(nvnc_fb*, void*);

    QTcpServer tcp_;
    QLocalServer bedienen_;
    QLocalServer zuschauen_;
    QString bedienenPfad_;
    QString zuschauenPfad_;
    std::vector<std::unique_ptr<Verbindung>> verbindungen_;
    std::vector<Abbau> abbau_;
    quint64 naechsteNummer_ = 1;
    struct Sperre {
        int fehler = 0;
        qint64 bis = 0;
    };
    std::map<std::string, Sperre> sperren_;
    QElapsedTimer uhr_;
    struct Marken {
        double stand = 0;
        qint64 zeit = 0;
    };
    Marken marken_{2 * MarkenHoechstens, 0};
    std::map<QString, Marken> markenJe_;
    QTimer wache_;
    std::unique_ptr<VncBild> bild_;
};

}  // namespace zyklora::host
