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
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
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
/// and does TLS and the log-in itself. Every viewer's bytes pass through this service, which
/// bounds what a viewer may have queued and drops those that read too slowly, stall in the
/// log-in or exceed the number of viewers. Only the changed parts of the picture are sent.
class VncDienst : public QObject {
    Q_OBJECT

  public:
    using Notiz = std::function<void(const std::string&)>;

    /// A viewer whose unread data passes this is dropped.
    static constexpr qint64 HoechstensVorrat = 8 << 20;
    /// Time to log in, from the moment the server takes the viewer up.
    static constexpr int AnmeldungMs = 10000;
    /// A viewer that reads nothing of what waits for it this long is dropped.
    static constexpr int StillstandMs = 10000;
    /// After a refused log-in the next one waits this long.
    static constexpr int NachFehlversuchMs = 1000;

    VncDienst(QWidget& fenster, const VncEinstellungen& einstellungen, VncZugang& zugang,
              Notiz notiz);
    ~VncDienst() override;

    bool laeuft() const { return fehler_.isEmpty(); }
    quint16 port() const { return tcp_.serverPort(); }
    const QString& fehler() const { return fehler_; }
    /// SHA-256 fingerprint of the certificate viewers see.
    const std::string& fingerabdruck() const { return fingerabdruck_; }
    /// Viewers connected now, those logging in included.
    int betrachter() const { return static_cast<int>(verbindungen_.size()); }

  private:
    enum class Weg { Tls, Bedienen, Zuschauen };
    struct Verbindung {
        Weg weg = Weg::Tls;
        QPointer<QIODevice> aussen;
        std::unique_ptr<QLocalSocket> innen;
        QString name;
        VncRolle rolle = VncRolle::Keine;
        bool angemeldet = false;  // the server took it up as a client
        nvnc_client* kunde = nullptr;
        int pruefungen = 0;
        qint64 vorAnmeldung = 0;
        qint64 vonInnen = 0;  // bytes the server sent it
        QByteArray anfang;  // the viewer's version and security type, read before passing on
        qint64 wartet = 0;  // bytes it had not read at the last look
        QElapsedTimer stehtSeit;
        QElapsedTimer seit;
        bool hinweisZuschauen = false;
    };

    bool serverOeffnen(const VncEinstellungen& e);
    bool socketsOeffnen(const QString& ordner);
    void annehmen(QIODevice* aussen, Weg weg, const QString& name);
    void naechsteAnmeldung();
    void weiterNachInnen(Verbindung& v);
    void weiterNachAussen(Verbindung& v);
    void trennen(Verbindung* v, const QString& grund);
    Verbindung* finden(nvnc_client* kunde) const;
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

    // The server's calls, from inside aml_dispatch.
    friend struct VncRueckruf;
    bool anmeldungPruefen(const std::string& name, const std::string& passwort);
    void neuerKunde(nvnc_client* kunde, bool ueberTls);
    void kundeWeg(nvnc_client* kunde);
    void eingabe(nvnc_client* kunde, std::function<void()> ausfuehren);
    bool lebt(const Verbindung* v) const;

    void zeiger(int maske, int x, int y);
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

    QTemporaryDir privat_;  // the server's own sockets, reachable by this user only
    aml* aml_ = nullptr;
    std::unique_ptr<QSocketNotifier> amlMelder_;
    bool inAml_ = false;
    nvnc* tls_ = nullptr;
    nvnc* offen_ = nullptr;
    nvnc_display* tlsAnzeige_ = nullptr;
    nvnc_display* offenAnzeige_ = nullptr;
    /// Two pictures: the server reads the one on view (while it encodes it) and the panel
    /// paints the other; each knows where it lags behind the one on view.
    struct Puffer {
        nvnc_fb* fb = nullptr;
        QImage bild;  // the same pixels
        bool frei = true;  // the server holds it nowhere
        QRegion rueckstand;
    };
    Puffer puffer_[2];
    int aufSicht_ = -1;
    int gemalt_ = -1;
    friend void pufferFrei(nvnc_fb*, void*);
    bool bildDa_ = false;

    QTcpServer tcp_;
    QLocalServer bedienen_;
    QLocalServer zuschauen_;
    std::vector<std::unique_ptr<Verbindung>> verbindungen_;
    std::deque<Verbindung*> warteschlange_;
    Verbindung* anmeldung_ = nullptr;  // the one viewer between connect and client init
    QElapsedTimer seitFehlversuch_;
    QTimer wache_;
    int knoepfe_ = 0;
    std::unique_ptr<VncBild> bild_;
};

}  // namespace zyklora::host
