#include "app/host/VncDienst.h"

#include "app/host/VncZertifikat.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QWindow>
#include <pixman.h>
// The server library's headers declare C functions without saying so.
extern "C" {
#include <aml.h>
#include <neatvnc.h>
}
#include <csignal>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zyklora::host {

namespace {

constexpr uint32_t XRGB8888 = 0x34325258;  // DRM_FORMAT_XRGB8888: QImage::Format_RGB32 on x86
constexpr qint64 HoechstensVorAnmeldung = 64 << 10;
constexpr qint64 HoechstensNachInnen = 1 << 20;
constexpr qint64 Lesepuffer = 64 << 10;
constexpr int WarteschlangeMs = 30000;

VncDienst* protokollDienst = nullptr;  // the server library logs through one global function

// The keys a panel operator uses, from X keysyms.
int qtTaste(quint32 keysym, QString& text) {
    if (keysym >= 0xFFBE && keysym <= 0xFFC9) return Qt::Key_F1 + static_cast<int>(keysym - 0xFFBE);
    switch (keysym) {
        case 0xFF0D:
            return Qt::Key_Return;
        case 0xFF8D:
            return Qt::Key_Enter;
        case 0xFF1B:
            return Qt::Key_Escape;
        case 0xFF08:
            return Qt::Key_Backspace;
        case 0xFF09:
            return Qt::Key_Tab;
        case 0xFFFF:
            return Qt::Key_Delete;
        case 0xFF51:
            return Qt::Key_Left;
        case 0xFF52:
            return Qt::Key_Up;
        case 0xFF53:
            return Qt::Key_Right;
        case 0xFF54:
            return Qt::Key_Down;
        default:
            break;
    }
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) keysym = '0' + (keysym - 0xFFB0);  // keypad digits
    if (keysym == 0xFFAE) keysym = '.';
    if (keysym == 0xFFAC) keysym = ',';
    if (keysym == 0xFFAD) keysym = '-';
    if (keysym >= 0x20 && keysym < 0x7F) {
        text = QChar(static_cast<char16_t>(keysym));
        return QChar(static_cast<char16_t>(keysym)).toUpper().unicode();
    }
    return 0;
}

QString rolleText(VncRolle r) {
    return r == VncRolle::Bedienen ? "to operate" : "to watch only";
}

// Unix sockets that others may reach only through the folder's group: a folder anyone can
// enter would hand the panel to every local user.
QString ordnerFehler(const QString& ordner) {
    struct stat st {};
    const QByteArray pfad = QFile::encodeName(ordner);
    if (::lstat(pfad.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QString("the socket folder '%1' (ZYKLORA_VNC_SOCKETS) does not exist").arg(ordner);
    if (st.st_uid != ::geteuid())
        return QString("the socket folder '%1' belongs to another user").arg(ordner);
    if ((st.st_mode & 0007) != 0)
        return QString("the socket folder '%1' is open to every user (mode %2); allow only the "
                       "panel's user and websockify's group (chmod 0750)")
            .arg(ordner)
            .arg(st.st_mode & 0777, 4, 8, QChar('0'));
    return {};
}

}  // namespace

// The server library's callbacks: it passes its server or client, the service hangs on the
// server as its user data.
struct VncRueckruf {
    static VncDienst* dienst(nvnc_client* kunde) {
        return static_cast<VncDienst*>(nvnc_get_userdata(nvnc_client_get_server(kunde)));
    }
    static bool anmeldung(const char* name, const char* passwort, void* selbst) {
        return static_cast<VncDienst*>(selbst)->anmeldungPruefen(name, passwort);
    }
    static void neuUeberTls(nvnc_client* kunde) { dienst(kunde)->neuerKunde(kunde, true); }
    static void neuOffen(nvnc_client* kunde) { dienst(kunde)->neuerKunde(kunde, false); }
    static void weg(nvnc_client* kunde) { dienst(kunde)->kundeWeg(kunde); }
    static void taste(nvnc_client* kunde, uint32_t keysym, bool unten) {
        VncDienst* d = dienst(kunde);
        d->eingabe(kunde, [d, keysym, unten] { d->taste(unten, keysym); });
    }
    static void zeiger(nvnc_client* kunde, uint16_t x, uint16_t y, enum nvnc_button_mask maske) {
        VncDienst* d = dienst(kunde);
        d->eingabe(kunde, [d, x, y, maske] { d->zeiger(static_cast<int>(maske), x, y); });
    }
    static void zwischenablage(nvnc*, const char*, uint32_t) {}  // the panel has no clipboard
    /// The callbacks of one server and a display of the panel's picture on it.
    static nvnc_display* einrichten(nvnc* server, VncDienst* d, nvnc_client_fn neu) {
        nvnc_set_userdata(server, d, nullptr);
        nvnc_set_name(server, "Zyklora");
        nvnc_set_new_client_fn(server, neu);
        nvnc_set_key_fn(server, &taste);
        nvnc_set_pointer_fn(server, &zeiger);
        nvnc_set_cut_text_receive_fn(server, &zwischenablage);
        nvnc_display* anzeige = nvnc_display_new(0, 0);
        nvnc_add_display(server, anzeige);
        return anzeige;
    }
    static void protokoll(const nvnc_log_data* daten, const char* text) {
        if (protokollDienst == nullptr || daten->level > NVNC_LOG_WARNING) return;
        protokollDienst->melden(std::string("VNC server: ") + text);
    }
};

// Viewers come and go as often as anyone local likes: their notes are limited, so the log and
// the notes kept for the run cannot be made to grow without bound.
void VncDienst::melden(const std::string& text) {
    if (!notizFenster_.isValid() || notizFenster_.elapsed() > NotizFensterMs) {
        if (unterdrueckt_ > 0)
            notiz_(QString("%1 more notes of the remote view were left out").arg(unterdrueckt_)
                       .toStdString());
        notizFenster_.start();
        notizen_ = 0;
        unterdrueckt_ = 0;
    }
    if (++notizen_ > NotizenJeFenster) {
        ++unterdrueckt_;
        return;
    }
    notiz_(text);
}

VncDienst::VncDienst(QWidget& fenster, const VncEinstellungen& e, VncZugang& zugang, Notiz notiz)
    : fenster_(fenster), zugang_(zugang), notiz_(std::move(notiz)),
      hoechstens_(e.hoechstensBetrachter) {
    // A viewer that went away must not end the panel when the server writes to it.
    std::signal(SIGPIPE, SIG_IGN);
    for (const auto& h : e.hinweise) melden(h);
    if (!serverOeffnen(e)) return;
    if (!tcp_.listen(e.adresse, e.port)) {
        fehler_ = QString("the remote view can not listen on %1:%2: %3")
                      .arg(e.adresse.toString())
                      .arg(e.port)
                      .arg(tcp_.errorString());
        return;
    }
    connect(&tcp_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = tcp_.nextPendingConnection()) {
            // An update's last short piece would otherwise wait for the viewer's delayed ACK.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            annehmen(s, Weg::Tls,
                     QString("%1:%2").arg(s->peerAddress().toString()).arg(s->peerPort()));
        }
    });
    if (!e.socketOrdner.isEmpty() && !socketsOeffnen(e.socketOrdner)) return;

    std::string fehler;
    if (!zugang_.laden(fehler))
        melden(fehler + "; no viewer can log in until it is set with zyklora-panel --set-viewer");

    connect(&wache_, &QTimer::timeout, this, &VncDienst::zeitPruefen);
    wache_.start(500);
    bild_ = std::make_unique<VncBild>(
        fenster_, [this](QSize g, const QRegion& teil) { return leinwand(g, teil); },
        [this](const QRegion& teil) { zeigen(teil); });
}

bool VncDienst::serverOeffnen(const VncEinstellungen& e) {
    const VncZertifikat::Ergebnis z = VncZertifikat::bereitstellen(
        e.schluessel.toStdString(), e.zertifikat.toStdString(), e.zertifikatErzeugen);
    if (!z.ok) {
        fehler_ = "the remote view can not start: " + QString::fromStdString(z.fehler);
        return false;
    }
    fingerabdruck_ = z.fingerabdruck;
    if (z.neu)
        melden("made a self-signed certificate for the remote view: " + e.zertifikat.toStdString() +
               ", SHA-256 fingerprint " + fingerabdruck_);
    if (!privat_.isValid()) {
        fehler_ = "the remote view can not make its private folder: " + privat_.errorString();
        return false;
    }
    aml_ = aml_new();
    if (aml_ == nullptr) {
        fehler_ = "the remote view can not start its event loop";
        return false;
    }
    aml_set_default(aml_);
    // Encoding runs beside the interface thread, one picture at a time.
    aml_require_workers(aml_, 1);
    protokollDienst = this;
    nvnc_set_log_fn(&VncRueckruf::protokoll);
    nvnc_set_log_level(NVNC_LOG_WARNING);

    const QByteArray tlsPfad = QFile::encodeName(privat_.filePath("tls.sock"));
    tls_ = nvnc_open_unix(tlsPfad.constData());
    if (tls_ == nullptr) {
        fehler_ = "the remote view's server can not start";
        return false;
    }
    const QByteArray schluessel = QFile::encodeName(e.schluessel);
    const QByteArray zertifikat = QFile::encodeName(e.zertifikat);
    if (nvnc_enable_auth(tls_, schluessel.constData(), zertifikat.constData(),
                         &VncRueckruf::anmeldung, this) != 0) {
        fehler_ = "the remote view's server can not use TLS with " + e.zertifikat;
        return false;
    }
    tlsAnzeige_ = VncRueckruf::einrichten(tls_, this, &VncRueckruf::neuUeberTls);

    amlMelder_ = std::make_unique<QSocketNotifier>(aml_get_fd(aml_), QSocketNotifier::Read);
    connect(amlMelder_.get(), &QSocketNotifier::activated, this, &VncDienst::amlLaufen);
    return true;
}

bool VncDienst::socketsOeffnen(const QString& ordner) {
    if (const QString f = ordnerFehler(ordner); !f.isEmpty()) {
        fehler_ = "the remote view can not start: " + f;
        return false;
    }
    const QByteArray pfad = QFile::encodeName(privat_.filePath("offen.sock"));
    offen_ = nvnc_open_unix(pfad.constData());
    if (offen_ == nullptr) {
        fehler_ = "the remote view's server for websockify can not start";
        return false;
    }
    offenAnzeige_ = VncRueckruf::einrichten(offen_, this, &VncRueckruf::neuOffen);

    for (auto [server, name, weg] : {std::tuple{&bedienen_, "operate.sock", Weg::Bedienen},
                                     std::tuple{&zuschauen_, "view.sock", Weg::Zuschauen}}) {
        const QString datei = QDir(ordner).filePath(name);
        QLocalServer::removeServer(datei);
        server->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
        if (!server->listen(datei)) {
            fehler_ = QString("the remote view can not listen on %1: %2")
                          .arg(datei, server->errorString());
            return false;
        }
        QLocalServer* s = server;
        const Weg w = weg;
        connect(s, &QLocalServer::newConnection, this, [this, s, w, datei] {
            while (QLocalSocket* l = s->nextPendingConnection()) annehmen(l, w, datei);
        });
    }
    return true;
}

VncDienst::~VncDienst() {
    bild_.reset();
    for (auto& v : verbindungen_) {
        if (v->aussen) {
            QObject::disconnect(v->aussen, nullptr, this, nullptr);
            v->aussen->close();
            v->aussen->deleteLater();
        }
        if (v->innen) QObject::disconnect(v->innen.get(), nullptr, this, nullptr);
    }
    verbindungen_.clear();
    amlMelder_.reset();
    if (tls_ != nullptr) nvnc_close(tls_);
    if (offen_ != nullptr) nvnc_close(offen_);
    if (tlsAnzeige_ != nullptr) nvnc_display_unref(tlsAnzeige_);
    if (offenAnzeige_ != nullptr) nvnc_display_unref(offenAnzeige_);
    for (auto& p : puffer_)
        if (p.fb != nullptr) {
            nvnc_fb_set_release_fn(p.fb, nullptr, nullptr);
            nvnc_fb_unref(p.fb);
        }
    if (protokollDienst == this) protokollDienst = nullptr;
    if (aml_ != nullptr) aml_unref(aml_);
}

bool VncDienst::lebt(const Verbindung* v) const {
    for (const auto& u : verbindungen_)
        if (u.get() == v) return true;
    return false;
}

void VncDienst::annehmen(QIODevice* aussen, Weg weg, const QString& name) {
    if (static_cast<int>(verbindungen_.size()) >= hoechstens_) {
        melden(QString("VNC viewer %1 refused: %2 viewers are connected already")
                   .arg(name)
                   .arg(hoechstens_)
                   .toStdString());
        aussen->close();
        aussen->deleteLater();
        return;
    }
    // What a viewer sends waits in the kernel, not in the panel, while it is not passed on.
    if (auto* t = qobject_cast<QAbstractSocket*>(aussen)) t->setReadBufferSize(Lesepuffer);
    if (auto* l = qobject_cast<QLocalSocket*>(aussen)) l->setReadBufferSize(Lesepuffer);
    auto v = std::make_unique<Verbindung>();
    v->weg = weg;
    v->aussen = aussen;
    v->name = name;
    if (weg == Weg::Bedienen) v->rolle = VncRolle::Bedienen;
    if (weg == Weg::Zuschauen) v->rolle = VncRolle::Zuschauen;
    v->seit.start();
    Verbindung* roh = v.get();
    connect(aussen, &QIODevice::readyRead, this, [this, roh] {
        if (lebt(roh)) weiterNachInnen(*roh);
    });
    auto ende = [this, roh] {
        if (lebt(roh)) trennen(roh, {});
    };
    if (auto* t = qobject_cast<QAbstractSocket*>(aussen))
        connect(t, &QAbstractSocket::disconnected, this, ende);
    if (auto* l = qobject_cast<QLocalSocket*>(aussen))
        connect(l, &QLocalSocket::disconnected, this, ende);
    verbindungen_.push_back(std::move(v));
    warteschlange_.push_back(roh);
    naechsteAnmeldung();
}

// One viewer at a time goes from connect to client init: so the log-in the server checks and
// the client it then announces are known to belong to that viewer.
void VncDienst::naechsteAnmeldung() {
    // The server turns a viewer away while it has no picture: viewers wait for the first.
    if (anmeldung_ != nullptr || warteschlange_.empty() || !bildDa_) return;
    if (seitFehlversuch_.isValid() && seitFehlversuch_.elapsed() < NachFehlversuchMs) {
        QTimer::singleShot(NachFehlversuchMs - static_cast<int>(seitFehlversuch_.elapsed()), this,
                           &VncDienst::naechsteAnmeldung);
        return;
    }
    Verbindung* v = warteschlange_.front();
    warteschlange_.pop_front();
    anmeldung_ = v;
    v->seit.restart();
    v->innen = std::make_unique<QLocalSocket>();
    QLocalSocket* innen = v->innen.get();
    connect(innen, &QLocalSocket::readyRead, this, [this, v] {
        if (lebt(v)) weiterNachAussen(*v);
    });
    connect(innen, &QLocalSocket::bytesWritten, this, [this, v] {
        if (lebt(v)) weiterNachInnen(*v);
    });
    connect(innen, &QLocalSocket::connected, this, [this, v] {
        if (lebt(v)) weiterNachInnen(*v);
    });
    connect(innen, &QLocalSocket::disconnected, this, [this, v] {
        if (!lebt(v)) return;
        trennen(v, v->angemeldet ? QString()
                                 : QString("the server ended the log-in (refused or broken)"));
    });
    connect(innen, &QLocalSocket::errorOccurred, this, [this, v](QLocalSocket::LocalSocketError) {
        if (lebt(v) && v->innen && v->innen->state() == QLocalSocket::UnconnectedState)
            trennen(v, "the server can not be reached: " + v->innen->errorString());
    });
    const QString pfad = privat_.filePath(v->weg == Weg::Tls ? "tls.sock" : "offen.sock");
    innen->connectToServer(pfad);
}

void VncDienst::weiterNachInnen(Verbindung& v) {
    if (!v.aussen || !v.innen || v.innen->state() != QLocalSocket::ConnectedState) return;
    while (v.aussen->bytesAvailable() > 0 && v.innen->bytesToWrite() < HoechstensNachInnen) {
        const QByteArray stueck = v.aussen->read(Lesepuffer);
        if (stueck.isEmpty()) break;
        if (!anfangPruefen(v, stueck)) return;
        v.innen->write(stueck);
        // A log-in is a few kilobytes: more before it is done is no viewer.
        v.vorAnmeldung += v.angemeldet ? 0 : stueck.size();
        if (v.vorAnmeldung > HoechstensVorAnmeldung) {
            trennen(&v, QString("dropped: more than %1 KiB before logging in")
                            .arg(HoechstensVorAnmeldung >> 10));
            return;
        }
    }
}

bool VncDienst::anfangPruefen(Verbindung& v, const QByteArray& stueck) {
    constexpr int Laenge = 13;  // "RFB 003.008\n" and the security type
    if (v.anfang.size() >= Laenge) return true;
    v.anfang += stueck.left(Laenge - v.anfang.size());
    const QByteArray version = v.anfang.left(12);
    if (!QByteArray("RFB 003.008\n").startsWith(version) &&
        !QByteArray("RFB 003.007\n").startsWith(version)) {
        trennen(&v, "dropped: it does not speak RFB 3.7 or 3.8");
        return false;
    }
    // The server would take a security type it did not offer, "none" too: only the one it
    // offers on this way in passes.
    const char erwartet = v.weg == Weg::Tls ? char(19) : char(1);
    if (v.anfang.size() == Laenge && v.anfang[12] != erwartet) {
        trennen(&v, v.weg == Weg::Tls ? "dropped: it chose to skip TLS and the log-in"
                                      : "dropped: it chose a security type not offered");
        return false;
    }
    return true;
}

void VncDienst::weiterNachAussen(Verbindung& v) {
    if (!v.aussen || !v.innen) return;
    const QByteArray daten = v.innen->readAll();
    v.vonInnen += daten.size();
    v.aussen->write(daten);
    if (v.aussen->bytesToWrite() > HoechstensVorrat)
        trennen(&v, QString("dropped: it reads too slowly (more than %1 MiB waited for it)")
                        .arg(HoechstensVorrat >> 20));
}

void VncDienst::trennen(Verbindung* v, const QString& grund) {
    melden(QString("VNC viewer %1 %2")
               .arg(v->name, grund.isEmpty() ? QString("left") : grund)
               .toStdString());
    if (anmeldung_ == v) {
        anmeldung_ = nullptr;
        // What the server still holds of this viewer is read before the next one logs in.
        QTimer::singleShot(100, this, &VncDienst::naechsteAnmeldung);
    }
    std::erase(warteschlange_, v);
    if (v->innen) {
        QLocalSocket* innen = v->innen.release();
        QObject::disconnect(innen, nullptr, this, nullptr);
        if (v->vonInnen >= 12 || innen->state() == QLocalSocket::UnconnectedState) {
            innen->abort();
            innen->deleteLater();
        } else {
            // The server library falls over a connection closed before it has sent its
            // version: this end stays open until the version came, two seconds at most.
            auto gelesen = std::make_shared<qint64>(v->vonInnen);
            auto schliessen = [innen] {
                innen->abort();
                innen->deleteLater();
            };
            connect(innen, &QLocalSocket::readyRead, innen, [innen, gelesen, schliessen] {
                *gelesen += innen->readAll().size();
                if (*gelesen >= 12) schliessen();
            });
            connect(innen, &QLocalSocket::disconnected, innen, [innen] { innen->deleteLater(); });
            QTimer::singleShot(2000, innen, schliessen);
        }
    }
    if (v->aussen) {
        QIODevice* aussen = v->aussen;
        QObject::disconnect(aussen, nullptr, this, nullptr);
        if (auto* t = qobject_cast<QAbstractSocket*>(aussen)) t->abort();
        if (auto* l = qobject_cast<QLocalSocket*>(aussen)) l->abort();
        aussen->deleteLater();
    }
    std::erase_if(verbindungen_, [v](const auto& p) { return p.get() == v; });
}

VncDienst::Verbindung* VncDienst::finden(nvnc_client* kunde) const {
    for (const auto& v : verbindungen_)
        if (v->kunde == kunde) return v.get();
    return nullptr;
}

bool VncDienst::anmeldungPruefen(const std::string& name, const std::string& passwort) {
    Verbindung* v = anmeldung_;
    if (v == nullptr || v->weg != Weg::Tls || v->pruefungen++ > 0) {
        // A log-in nobody is waiting for, or a second one on the same way in: never taken.
        if (v != nullptr)
            QTimer::singleShot(0, this, [this, v] {
                if (lebt(v)) trennen(v, "dropped: a second log-in on one connection");
            });
        return false;
    }
    const VncRolle rolle = zugang_.pruefen(name, passwort);
    for (const auto& h : zugang_.hinweiseAbholen()) melden(h);
    if (rolle == VncRolle::Keine) {
        seitFehlversuch_.restart();
        melden(QString("VNC viewer %1: log-in as '%2' refused")
                   .arg(v->name, QString::fromStdString(name))
                   .toStdString());
        return false;
    }
    v->rolle = rolle;
    melden(QString("VNC viewer %1 logged in as '%2' %3")
               .arg(v->name, QString::fromStdString(name), rolleText(rolle))
               .toStdString());
    return true;
}

void VncDienst::neuerKunde(nvnc_client* kunde, bool ueberTls) {
    Verbindung* v = anmeldung_;
    const bool passt = v != nullptr && !v->angemeldet && (v->weg == Weg::Tls) == ueberTls &&
                       (!ueberTls || (v->pruefungen == 1 && v->rolle != VncRolle::Keine));
    if (!passt) {
        // Nobody's client, or one the server took up without the log-in: it gets no input,
        // and its way in is closed before the server's first picture can pass.
        melden("VNC server took up a viewer that did not log in; it is not served");
        if (v != nullptr) trennen(v, "dropped: it did not log in");
        return;
    }
    v->kunde = kunde;
    v->angemeldet = true;
    nvnc_set_client_cleanup_fn(kunde, &VncRueckruf::weg);
    if (!ueberTls)
        melden(QString("VNC viewer through %1 connected %2")
                   .arg(v->name, rolleText(v->rolle))
                   .toStdString());
    anmeldung_ = nullptr;
    QTimer::singleShot(0, this, &VncDienst::naechsteAnmeldung);
}

void VncDienst::kundeWeg(nvnc_client* kunde) {
    if (Verbindung* v = finden(kunde)) v->kunde = nullptr;
}

void VncDienst::eingabe(nvnc_client* kunde, std::function<void()> ausfuehren) {
    Verbindung* v = finden(kunde);
    if (v == nullptr || v->rolle != VncRolle::Bedienen) {
        if (v != nullptr && !v->hinweisZuschauen) {
            v->hinweisZuschauen = true;
            melden(QString("VNC viewer %1 may only watch: its input is not taken")
                       .arg(v->name)
                       .toStdString());
        }
        return;
    }
    // Delivered from Qt's loop, not inside the server's dispatch: a key may open a message box
    // whose own loop must be free to serve the viewers.
    QMetaObject::invokeMethod(this, std::move(ausfuehren), Qt::QueuedConnection);
}

void VncDienst::amlLaufen() {
    if (inAml_) return;
    inAml_ = true;
    aml_poll(aml_, 0);
    aml_dispatch(aml_);
    inAml_ = false;
}

void pufferFrei(nvnc_fb* fb, void* selbst) {
    auto* d = static_cast<VncDienst*>(selbst);
    for (auto& p : d->puffer_)
        if (p.fb == fb) p.frei = true;
    // Called from inside the server: what waited is painted from Qt's loop.
    if (d->bild_) QMetaObject::invokeMethod(d, [d] { d->bild_->weiter(); }, Qt::QueuedConnection);
}

void VncDienst::pufferAnlegen(QSize groesse) {
    const auto breite = static_cast<uint16_t>(groesse.width());
    const auto hoehe = static_cast<uint16_t>(groesse.height());
    for (auto& p : puffer_) {
        // The server keeps its own reference to the one on view until it has the next.
        if (p.fb != nullptr) nvnc_fb_unref(p.fb);
        p.fb = nvnc_fb_new(breite, hoehe, XRGB8888, breite);
        p.bild = p.fb == nullptr ? QImage()
                                 : QImage(static_cast<uchar*>(nvnc_fb_get_addr(p.fb)), breite,
                                          hoehe, breite * 4, QImage::Format_RGB32);
        p.frei = true;
        p.rueckstand = QRect(QPoint(0, 0), groesse);
        if (p.fb != nullptr) nvnc_fb_set_release_fn(p.fb, &pufferFrei, this);
    }
    aufSicht_ = -1;
}

QImage* VncDienst::leinwand(QSize groesse, const QRegion& geaendert) {
    if (puffer_[0].bild.size() != groesse) pufferAnlegen(groesse);
    const int n = aufSicht_ == 0 ? 1 : 0;
    Puffer& p = puffer_[n];
    if (p.fb == nullptr || !p.frei) return nullptr;
    if (aufSicht_ >= 0) {
        const QRegion nachholen = p.rueckstand - geaendert;
        const QImage& quelle = puffer_[aufSicht_].bild;
        for (const QRect& r : nachholen)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(p.bild.scanLine(y) + r.left() * 4, quelle.constScanLine(y) + r.left() * 4,
                            static_cast<size_t>(r.width()) * 4);
    }
    gemalt_ = n;
    return &p.bild;
}

void VncDienst::zeigen(const QRegion& geaendert) {
    if (gemalt_ < 0) return;
    Puffer& p = puffer_[gemalt_];
    p.rueckstand = QRegion();
    if (aufSicht_ >= 0) puffer_[aufSicht_].rueckstand += geaendert;
    p.frei = false;
    aufSicht_ = gemalt_;
    gemalt_ = -1;
    std::vector<pixman_box16_t> kaesten;
    for (const QRect& r : geaendert)
        kaesten.push_back({static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                           static_cast<int16_t>(r.right() + 1),
                           static_cast<int16_t>(r.bottom() + 1)});
    pixman_region16_t region;
    pixman_region_init_rects(&region, kaesten.data(), static_cast<int>(kaesten.size()));
    if (tlsAnzeige_ != nullptr) nvnc_display_feed_buffer(tlsAnzeige_, p.fb, &region);
    if (offenAnzeige_ != nullptr) nvnc_display_feed_buffer(offenAnzeige_, p.fb, &region);
    pixman_region_fini(&region);
    amlLaufen();
    if (!bildDa_) {
        bildDa_ = true;
        naechsteAnmeldung();
    }
}

qint64 VncDienst::ungelesen(const Verbindung& v) {
    if (!v.aussen) return 0;
    qint64 n = v.aussen->bytesToWrite();
    qintptr fd = -1;
    if (auto* t = qobject_cast<QAbstractSocket*>(v.aussen.data())) fd = t->socketDescriptor();
    if (auto* l = qobject_cast<QLocalSocket*>(v.aussen.data())) fd = l->socketDescriptor();
    int imKern = 0;
    if (fd >= 0 && ::ioctl(static_cast<int>(fd), SIOCOUTQ, &imKern) == 0) n += imKern;
    return n;
}

void VncDienst::zeitPruefen() {
    if (anmeldung_ != nullptr && anmeldung_->seit.elapsed() > AnmeldungMs)
        trennen(anmeldung_, QString("dropped: no log-in within %1 s").arg(AnmeldungMs / 1000));
    for (Verbindung* v : std::deque<Verbindung*>(warteschlange_))
        if (v->seit.elapsed() > WarteschlangeMs) trennen(v, "dropped: waited too long to log in");
    // A viewer that stopped reading keeps what waits for it in the kernel's buffers, below the
    // queue limit: it is dropped when nothing of it is read for a while.
    std::vector<Verbindung*> stehen;
    for (const auto& v : verbindungen_) {
        const qint64 n = ungelesen(*v);
        if (n == 0 || n < v->wartet) {
            v->stehtSeit.invalidate();
        } else if (!v->stehtSeit.isValid()) {
            v->stehtSeit.start();
        } else if (v->stehtSeit.elapsed() > StillstandMs) {
            stehen.push_back(v.get());
        }
        v->wartet = n;
    }
    for (Verbindung* v : stehen)
        trennen(v, QString("dropped: it reads too slowly (nothing of %1 KiB read in %2 s)")
                       .arg(v->wartet >> 10)
                       .arg(StillstandMs / 1000));
}

void VncDienst::zeiger(int maske, int x, int y) {
    // The window under the pointer takes the event; with a modal box open, only that box.
    QWidget* ziel = &fenster_;
    QPoint ort(x, y);
    QWidget* modal = QApplication::activeModalWidget();
    for (const auto& [w, r] : bild_->ueberlagerungen()) {
        if (r.contains(ort) && (modal == nullptr || w == modal)) {
            ziel = w;
            ort -= r.topLeft();
        }
    }
    if (modal != nullptr && ziel != modal) return;
    QWindow* fenster = ziel->windowHandle();
    if (fenster == nullptr) return;
    const QPointF lokal(ort);
    const QPointF global = ziel->mapToGlobal(ort);
    static const std::pair<int, Qt::MouseButton> zuordnung[] = {
        {1, Qt::LeftButton}, {2, Qt::MiddleButton}, {4, Qt::RightButton}};
    Qt::MouseButtons gedrueckt;
    for (auto [bit, knopf] : zuordnung)
        if (maske & bit) gedrueckt |= knopf;
    bool bewegt = true;
    for (auto [bit, knopf] : zuordnung) {
        bool vorher = knoepfe_ & bit, jetzt = maske & bit;
        if (vorher == jetzt) continue;
        bewegt = false;
        QMouseEvent e(jetzt ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, lokal, lokal,
                      global, knopf, gedrueckt, Qt::NoModifier);
        QApplication::sendEvent(fenster, &e);
    }
    if (bewegt) {
        QMouseEvent e(QEvent::MouseMove, lokal, lokal, global, Qt::NoButton, gedrueckt,
                      Qt::NoModifier);
        QApplication::sendEvent(fenster, &e);
    }
    knoepfe_ = maske;
}

void VncDienst::taste(bool unten, quint32 keysym) {
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* fenster = (modal != nullptr ? modal : &fenster_)->windowHandle();
    QString text;
    int taste = qtTaste(keysym, text);
    if (fenster == nullptr || taste == 0) return;
    QKeyEvent e(unten ? QEvent::KeyPress : QEvent::KeyRelease, taste, Qt::NoModifier, text);
    QApplication::sendEvent(fenster, &e);
}

}  // namespace zyklora::host
