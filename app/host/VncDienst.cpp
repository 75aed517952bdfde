#include "app/host/VncDienst.h"

#include "app/host/VncZertifikat.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QWindow>
#include <pixman.h>
// The server library's headers declare C functions without saying so.
extern "C" {
#include <aml.h>
#include <neatvnc.h>
#include <sodium.h>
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

// The server library logs through one global function and its servers carry only a viewer's
// number: the one service of the process is found here.
VncDienst* aktiverDienst = nullptr;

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

// A user name as the log may show it: what a viewer sends is not written out unless it could
// be a viewer's name, so it cannot forge lines.
QString nameText(const std::string& name) {
    if (!VncZugang::namensfehler(name).empty())
        return QString("an invalid name (%1 bytes)").arg(name.size());
    return "'" + QString::fromStdString(name) + "'";
}

void* alsZeiger(quint64 nummer) {
    return reinterpret_cast<void*>(static_cast<quintptr>(nummer));
}

quint64 alsNummer(const void* zeiger) {
    return static_cast<quint64>(reinterpret_cast<quintptr>(zeiger));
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
    // Writing in it would let a member of the group put a socket of its own in the panel's place.
    if ((st.st_mode & 0027) != 0)
        return QString("the socket folder '%1' is open to every user or writable by its group "
                       "(mode %2); allow only the panel's user and websockify's group (chmod 0750)")
            .arg(ordner)
            .arg(st.st_mode & 0777, 4, 8, QChar('0'));
    return {};
}

}  // namespace

// The server library's callbacks: each server carries its viewer's number as user data.
struct VncRueckruf {
    static quint64 nummer(nvnc_client* kunde) {
        return alsNummer(nvnc_get_userdata(nvnc_client_get_server(kunde)));
    }
    static bool anmeldung(const char* name, const char* passwort, void* nummer) {
        const std::size_t laenge = std::strlen(passwort);
        const bool ok = aktiverDienst != nullptr &&
                        aktiverDienst->anmeldungPruefen(alsNummer(nummer), name,
                                                        std::string_view(passwort, laenge));
        // The library hands over a copy of its own on its stack (a char array it filled from
        // the message): wiped once checked, so that no later image of the stack holds it.
        sodium_memzero(const_cast<char*>(passwort), laenge);
        return ok;
    }
    static void neu(nvnc_client* kunde) {
        if (aktiverDienst != nullptr) aktiverDienst->neuerKunde(nummer(kunde));
    }
    static void taste(nvnc_client* kunde, uint32_t keysym, bool unten) {
        if (aktiverDienst == nullptr) return;
        VncDienst* d = aktiverDienst;
        d->eingabe(nummer(kunde), [d, keysym, unten](VncDienst::Verbindung&) {
            d->taste(unten, keysym);
        });
    }
    static void zeiger(nvnc_client* kunde, uint16_t x, uint16_t y, enum nvnc_button_mask maske) {
        if (aktiverDienst == nullptr) return;
        VncDienst* d = aktiverDienst;
        d->eingabe(nummer(kunde), [d, x, y, maske](VncDienst::Verbindung& v) {
            d->zeiger(v, static_cast<int>(maske), x, y);
        });
    }
    static void zwischenablage(nvnc*, const char*, uint32_t) {}  // the panel has no clipboard
    static void protokoll(const nvnc_log_data* daten, const char* text) {
        if (aktiverDienst == nullptr || daten->level > NVNC_LOG_WARNING) return;
        aktiverDienst->melden(std::string("VNC server: ") + text);
    }
};

// Viewers come and go as often as anyone likes: their notes are limited, so the log and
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
    if (!vorbereiten(e)) return;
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
    uhr_.start();
    bild_ = std::make_unique<VncBild>(
        fenster_, [this](QSize g, const QRegion& teil) { return leinwand(g, teil); },
        [this](const QRegion& teil) { zeigen(teil); });
}

bool VncDienst::vorbereiten(const VncEinstellungen& e) {
    const VncZertifikat::Ergebnis z = VncZertifikat::bereitstellen(
        e.schluessel.toStdString(), e.zertifikat.toStdString(), e.zertifikatErzeugen);
    if (!z.ok) {
        fehler_ = "the remote view can not start: " + QString::fromStdString(z.fehler);
        return false;
    }
    fingerabdruck_ = z.fingerabdruck;
    schluessel_ = QFile::encodeName(e.schluessel);
    zertifikat_ = QFile::encodeName(e.zertifikat);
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
    aktiverDienst = this;
    nvnc_set_log_fn(&VncRueckruf::protokoll);
    nvnc_set_log_level(NVNC_LOG_WARNING);
    amlMelder_ = std::make_unique<QSocketNotifier>(aml_get_fd(aml_), QSocketNotifier::Read);
    connect(amlMelder_.get(), &QSocketNotifier::activated, this, &VncDienst::amlLaufen);
    return true;
}

bool VncDienst::socketsOeffnen(const QString& ordner) {
    if (const QString f = ordnerFehler(ordner); !f.isEmpty()) {
        fehler_ = "the remote view can not start: " + f;
        return false;
    }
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
        (weg == Weg::Bedienen ? bedienenPfad_ : zuschauenPfad_) = datei;
        QLocalServer* s = server;
        const Weg w = weg;
        connect(s, &QLocalServer::newConnection, this, [this, s, w, datei] {
            while (QLocalSocket* l = s->nextPendingConnection()) annehmen(l, w, datei);
        });
    }
    return true;
}

VncDienst::~VncDienst() {
    // Ends of gone viewers that still wait to be let go, without their signals: as a child of
    // the service being destroyed, one would else report its end and queue work on it.
    for (QLocalSocket* s : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        QObject::disconnect(s, nullptr, nullptr, nullptr);
        delete s;
    }
    bild_.reset();
    for (auto& v : verbindungen_) {
        if (v->aussen) {
            QObject::disconnect(v->aussen, nullptr, this, nullptr);
            v->aussen->close();
            v->aussen->deleteLater();
        }
        if (v->innen) QObject::disconnect(v->innen.get(), nullptr, this, nullptr);
        if (v->server != nullptr) abbau_.push_back({v->server, v->anzeige, v->pfad});
    }
    verbindungen_.clear();
    amlMelder_.reset();
    for (const Abbau& a : abbau_) {
        nvnc_close(a.server);
        if (a.anzeige != nullptr) nvnc_display_unref(a.anzeige);
    }
    for (auto& p : puffer_)
        if (p.fb != nullptr) {
            nvnc_fb_set_release_fn(p.fb, nullptr, nullptr);
            nvnc_fb_unref(p.fb);
        }
    if (aktiverDienst == this) aktiverDienst = nullptr;
    if (aml_ != nullptr) aml_unref(aml_);
}

VncDienst::Verbindung* VncDienst::finden(quint64 nummer) const {
    for (const auto& v : verbindungen_)
        if (v->nummer == nummer) return v.get();
    return nullptr;
}

int VncDienst::zaehlen(bool angemeldet, bool ueberTcp) const {
    int n = 0;
    for (const auto& v : verbindungen_)
        if (v->angemeldet == angemeldet && (angemeldet || (v->weg == Weg::Tls) == ueberTcp)) ++n;
    return n;
}

void VncDienst::annehmen(QIODevice* aussen, Weg weg, const QString& name) {
    if (zaehlen(true, false) >= hoechstens_) {
        melden(QString("VNC viewer %1 refused: %2 viewers are connected already")
                   .arg(name)
                   .arg(hoechstens_)
                   .toStdString());
        aussen->close();
        aussen->deleteLater();
        return;
    }
    // Every viewer holds a few file handles, and a server that is closing some more for a
    // moment: beyond this many the next is refused before anything is made for it.
    if (verbindungen_.size() + abbau_.size() >= HoechstensGesamt) {
        melden(QString("VNC viewer %1 refused: too many connections at once").arg(name)
                   .toStdString());
        aussen->close();
        aussen->deleteLater();
        return;
    }
    const QString adresse = weg == Weg::Tls ? name.left(name.lastIndexOf(':')) : name;
    // Those logging in on this way in are bounded apart from those logged in, so nobody can
    // keep a viewer who has logged in from its picture; the address with the most of them
    // gives way with its oldest, so one that floods pushes out its own first.
    if (zaehlen(false, weg == Weg::Tls) >= HoechstensAusstehend) {
        std::map<QString, int> jeAdresse;
        for (const auto& v : verbindungen_)
            if (!v->angemeldet && (v->weg == Weg::Tls) == (weg == Weg::Tls)) ++jeAdresse[v->adresse];
        ++jeAdresse[adresse];
        const QString meiste =
            std::max_element(jeAdresse.begin(), jeAdresse.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
        Verbindung* aelteste = nullptr;
        for (const auto& v : verbindungen_)
            if (!v->angemeldet && (v->weg == Weg::Tls) == (weg == Weg::Tls) &&
                v->adresse == meiste) {
                aelteste = v.get();
                break;
            }
        if (aelteste == nullptr) {  // the newcomer's own address has the most: it gives way
            melden(QString("VNC viewer %1 refused: %2 viewers are logging in at once")
                       .arg(name)
                       .arg(HoechstensAusstehend)
                       .toStdString());
            aussen->close();
            aussen->deleteLater();
            return;
        }
        trennen(aelteste, QString("dropped: %1 viewers were logging in at once")
                              .arg(HoechstensAusstehend));
    }
    // What a viewer sends waits in the kernel, not in the panel, while it is not passed on.
    if (auto* t = qobject_cast<QAbstractSocket*>(aussen)) t->setReadBufferSize(Lesepuffer);
    if (auto* l = qobject_cast<QLocalSocket*>(aussen)) l->setReadBufferSize(Lesepuffer);
    auto v = std::make_unique<Verbindung>();
    v->nummer = naechsteNummer_++;
    v->weg = weg;
    v->aussen = aussen;
    v->name = name;
    v->adresse = adresse;
    if (weg == Weg::Bedienen) v->rolle = VncRolle::Bedienen;
    if (weg == Weg::Zuschauen) v->rolle = VncRolle::Zuschauen;
    v->seit.start();
    const quint64 nummer = v->nummer;
    connect(aussen, &QIODevice::readyRead, this, [this, nummer] {
        if (Verbindung* w = finden(nummer)) weiterNachInnen(*w);
    });
    auto ende = [this, nummer] {
        if (Verbindung* w = finden(nummer)) trennen(w, {});
    };
    if (auto* t = qobject_cast<QAbstractSocket*>(aussen))
        connect(t, &QAbstractSocket::disconnected, this, ende);
    if (auto* l = qobject_cast<QLocalSocket*>(aussen))
        connect(l, &QLocalSocket::disconnected, this, ende);
    Verbindung& neu = *v;
    verbindungen_.push_back(std::move(v));
    if (!serverAnlegen(neu)) {
        trennen(&neu, "dropped: no server could be made for it");
        return;
    }
    if (aufSicht_ >= 0) innenVerbinden(neu);  // else once the first picture is there
}

bool VncDienst::serverAnlegen(Verbindung& v) {
    v.pfad = privat_.filePath(QString("v%1.sock").arg(v.nummer));
    const QByteArray pfad = QFile::encodeName(v.pfad);
    v.server = nvnc_open_unix(pfad.constData());
    if (v.server == nullptr) return false;
    nvnc_set_userdata(v.server, alsZeiger(v.nummer), nullptr);
    if (v.weg == Weg::Tls &&
        nvnc_enable_auth(v.server, schluessel_.constData(), zertifikat_.constData(),
                         &VncRueckruf::anmeldung, alsZeiger(v.nummer)) != 0)
        return false;
    nvnc_set_name(v.server, "Zyklora");
    nvnc_set_new_client_fn(v.server, &VncRueckruf::neu);
    nvnc_set_key_fn(v.server, &VncRueckruf::taste);
    nvnc_set_pointer_fn(v.server, &VncRueckruf::zeiger);
    nvnc_set_cut_text_receive_fn(v.server, &VncRueckruf::zwischenablage);
    v.anzeige = nvnc_display_new(0, 0);
    nvnc_add_display(v.server, v.anzeige);
    return true;
}

void VncDienst::innenVerbinden(Verbindung& v) {
    if (v.innen || v.server == nullptr || aufSicht_ < 0) return;
    // The server takes a viewer only with a picture to show.
    Puffer& p = puffer_[aufSicht_];
    pixman_region16_t alles;
    pixman_region_init_rect(&alles, 0, 0, static_cast<unsigned>(p.bild.width()),
                            static_cast<unsigned>(p.bild.height()));
    nvnc_display_feed_buffer(v.anzeige, p.fb, &alles);
    pixman_region_fini(&alles);
    p.frei = false;  // this server holds it now

    v.innen = std::make_unique<QLocalSocket>();
    QLocalSocket* innen = v.innen.get();
    const quint64 nummer = v.nummer;
    connect(innen, &QLocalSocket::readyRead, this, [this, nummer] {
        if (Verbindung* w = finden(nummer)) weiterNachAussen(*w);
    });
    connect(innen, &QLocalSocket::bytesWritten, this, [this, nummer] {
        if (Verbindung* w = finden(nummer)) weiterNachInnen(*w);
    });
    connect(innen, &QLocalSocket::connected, this, [this, nummer] {
        if (Verbindung* w = finden(nummer)) weiterNachInnen(*w);
    });
    connect(innen, &QLocalSocket::disconnected, this, [this, nummer] {
        if (Verbindung* w = finden(nummer))
            trennen(w, w->angemeldet ? QString()
                                     : QString("the server ended the log-in (refused or broken)"));
    });
    connect(innen, &QLocalSocket::errorOccurred, this,
            [this, nummer](QLocalSocket::LocalSocketError) {
                Verbindung* w = finden(nummer);
                if (w != nullptr && w->innen &&
                    w->innen->state() == QLocalSocket::UnconnectedState)
                    trennen(w, "the server can not be reached: " + w->innen->errorString());
            });
    innen->connectToServer(v.pfad);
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
    if (v->aussen) {
        QIODevice* aussen = v->aussen;
        QObject::disconnect(aussen, nullptr, this, nullptr);
        if (auto* t = qobject_cast<QAbstractSocket*>(aussen)) t->abort();
        if (auto* l = qobject_cast<QLocalSocket*>(aussen)) l->abort();
        aussen->deleteLater();
    }
    std::unique_ptr<QLocalSocket> innen = std::move(v->innen);
    if (innen) QObject::disconnect(innen.get(), nullptr, this, nullptr);
    const qint64 gelesen = v->vonInnen;
    // Only a viewer that was served can have a picture in the making.
    const bool hatteBild = v->angemeldet && innen != nullptr;
    const Abbau abbau{v->server, v->anzeige, v->pfad};
    std::erase_if(verbindungen_, [v](const auto& p) { return p.get() == v; });
    if (abbau.server == nullptr) return;
    abbau_.push_back(abbau);
    abbauen(std::move(innen), gelesen, hatteBild, abbau);
}

// The server of a viewer that is gone is closed from Qt's loop, never inside its own call,
// and only after its end of the connection: the library falls over a connection closed before
// it has sent its version, so that end stays open until the version came, two seconds at most;
// and over one closed while it makes a picture in its threads (it frees what they write into),
// so the end of a viewer that was served stays open until its server has been quiet a while.
void VncDienst::abbauen(std::unique_ptr<QLocalSocket> innen, qint64 gelesen, bool hatteBild,
                        Abbau abbau) {
    auto schliessen = [this, abbau](QLocalSocket* s) {
        if (s != nullptr) {
            s->abort();
            s->deleteLater();
        }
        QTimer::singleShot(200, this, [this, abbau] {
            for (auto it = abbau_.begin(); it != abbau_.end(); ++it) {
                if (it->server != abbau.server) continue;
                abbau_.erase(it);
                nvnc_close(abbau.server);
                if (abbau.anzeige != nullptr) nvnc_display_unref(abbau.anzeige);
                QFile::remove(abbau.pfad);
                return;
            }
        });
    };
    if (innen) gelesen += innen->bytesAvailable();
    if (!innen || innen->state() == QLocalSocket::UnconnectedState ||
        (gelesen >= 12 && !hatteBild)) {
        schliessen(innen.release());
        return;
    }
    QLocalSocket* s = innen.release();
    s->setParent(this);  // gone with the service if it ends first
    if (hatteBild) {
        // What it still sends goes nowhere; each piece shows its picture is still on its way.
        auto* ruhe = new QTimer(s);
        ruhe->setSingleShot(true);
        auto fertig = std::make_shared<bool>(false);
        auto einmal = [schliessen, s, fertig, ruhe] {
            if (*fertig) return;
            *fertig = true;
            ruhe->stop();
            schliessen(s);
        };
        connect(ruhe, &QTimer::timeout, s, einmal);
        connect(s, &QLocalSocket::readyRead, s, [s, ruhe] {
            s->readAll();
            ruhe->start(RuheVorDemAbbauMs);
        });
        s->readAll();
        connect(s, &QLocalSocket::disconnected, s, einmal);
        ruhe->start(RuheVorDemAbbauMs);
        QTimer::singleShot(LaengstensVorDemAbbauMs, s, einmal);
        return;
    }
    auto zaehler = std::make_shared<qint64>(gelesen);
    auto fertig = std::make_shared<bool>(false);
    auto einmal = [schliessen, s, fertig] {
        if (*fertig) return;
        *fertig = true;
        schliessen(s);
    };
    connect(s, &QLocalSocket::readyRead, s, [s, zaehler, einmal] {
        *zaehler += s->readAll().size();
        if (*zaehler >= 12) einmal();
    });
    connect(s, &QLocalSocket::disconnected, s, einmal);
    QTimer::singleShot(2000, s, einmal);
}

bool VncDienst::anmeldungPruefen(quint64 nummer, const std::string& name,
                                 std::string_view passwort) {
    Verbindung* v = finden(nummer);
    if (v == nullptr || v->weg != Weg::Tls || v->pruefungen++ > 0) {
        // A log-in of a viewer that is gone, or a second one on one connection: never taken.
        if (v != nullptr)
            QTimer::singleShot(0, this, [this, nummer] {
                if (Verbindung* w = finden(nummer)) trennen(w, "dropped: a second log-in");
            });
        return false;
    }
    // Each check costs the interface thread an Argon2id verification: a few at once, then two
    // a second; a name refused waits a second, doubled with each refusal. Guessing passwords
    // neither pays nor stalls the panel, and guesses at one name keep no other one out.
    const qint64 jetzt = uhr_.elapsed();
    auto auffuellen = [jetzt](Marken& m, double hoechstens, double jeMs) {
        m.stand = std::min(hoechstens, m.stand + (jetzt - m.zeit) * jeMs);
        m.zeit = jetzt;
    };
    // One address guessing cannot use up what the others need: it has a share of its own.
    if (markenJe_.size() >= 256 && !markenJe_.contains(v->adresse)) markenJe_.clear();
    Marken& eigene = markenJe_.try_emplace(v->adresse, Marken{MarkenHoechstens, jetzt}).first->second;
    auffuellen(eigene, MarkenHoechstens, MarkenJeMs);
    auffuellen(marken_, 2 * MarkenHoechstens, 2 * MarkenJeMs);
    auto sperre = sperren_.find(name);
    const bool gesperrt = sperre != sperren_.end() && jetzt < sperre->second.bis;
    if (gesperrt || eigene.stand < 1 || marken_.stand < 1) {
        melden(QString("VNC viewer %1: log-in as %2 refused unchecked: %3")
                   .arg(v->name, nameText(name),
                        gesperrt ? "that name waits after a refusal" : "too many log-ins at once")
                   .toStdString());
        return false;
    }
    eigene.stand -= 1;
    marken_.stand -= 1;
    const VncRolle rolle = zugang_.pruefen(name, passwort);
    for (const auto& h : zugang_.hinweiseAbholen()) melden(h);
    if (rolle == VncRolle::Keine) {
        // Names nobody has are as many as a guesser likes: the list forgets rather than grows.
        if (sperren_.size() >= 256) sperren_.clear();
        Sperre& s = sperren_[name];
        s.bis = jetzt + std::min<qint64>(qint64(NachFehlversuchMs) << std::min(s.fehler, 6),
                                         60000);
        ++s.fehler;
        melden(QString("VNC viewer %1: log-in as %2 refused")
                   .arg(v->name, nameText(name))
                   .toStdString());
        return false;
    }
    sperren_.erase(name);
    v->rolle = rolle;
    melden(QString("VNC viewer %1 logged in as %2 %3")
               .arg(v->name, nameText(name), rolleText(rolle))
               .toStdString());
    return true;
}

void VncDienst::neuerKunde(quint64 nummer) {
    Verbindung* v = finden(nummer);
    if (v == nullptr) return;  // gone: its server is being closed
    const bool angemeldet =
        v->weg != Weg::Tls || (v->pruefungen == 1 && v->rolle != VncRolle::Keine);
    // The library takes up a viewer that chose no log-in: such a one is not served, nor one
    // past the number of viewers.
    QString grund;
    if (!angemeldet || v->angemeldet)
        grund = "dropped: it did not log in";
    else if (zaehlen(true, false) >= hoechstens_)
        grund = QString("refused: %1 viewers are connected already").arg(hoechstens_);
    if (!grund.isEmpty()) {
        v->rolle = VncRolle::Keine;
        QTimer::singleShot(0, this, [this, nummer, grund] {
            if (Verbindung* w = finden(nummer)) trennen(w, grund);
        });
        return;
    }
    v->angemeldet = true;
    if (v->weg != Weg::Tls)
        melden(QString("VNC viewer through %1 connected %2")
                   .arg(v->name, rolleText(v->rolle))
                   .toStdString());
}

void VncDienst::eingabe(quint64 nummer, std::function<void(Verbindung&)> ausfuehren) {
    Verbindung* v = finden(nummer);
    if (v == nullptr || !v->angemeldet || v->rolle != VncRolle::Bedienen) {
        if (v != nullptr && !v->hinweisZuschauen) {
            v->hinweisZuschauen = true;
            melden(QString("VNC viewer %1 may only watch: its input is not taken")
                       .arg(v->name)
                       .toStdString());
        }
        return;
    }
    // Delivered from Qt's loop, not inside the server's dispatch: a key may open a message box
    // whose own loop must be free to serve the viewers. Its viewer is asked for again then.
    QMetaObject::invokeMethod(
        this,
        [this, nummer, ausfuehren = std::move(ausfuehren)] {
            Verbindung* w = finden(nummer);
            if (w != nullptr && w->angemeldet && w->rolle == VncRolle::Bedienen) ausfuehren(*w);
        },
        Qt::QueuedConnection);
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
    const bool erstes = aufSicht_ < 0;
    aufSicht_ = gemalt_;
    gemalt_ = -1;
    std::vector<pixman_box16_t> kaesten;
    for (const QRect& r : geaendert)
        kaesten.push_back({static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                           static_cast<int16_t>(r.right() + 1),
                           static_cast<int16_t>(r.bottom() + 1)});
    pixman_region16_t region;
    pixman_region_init_rects(&region, kaesten.data(), static_cast<int>(kaesten.size()));
    // Servers of viewers that are gone still hold a picture until they are closed: they get
    // the new one too, so the old one is free again for painting.
    int gezeigt = 0;
    for (const auto& v : verbindungen_)
        if (v->innen) nvnc_display_feed_buffer(v->anzeige, p.fb, &region), ++gezeigt;
    // Without a change, so that none of them begins another picture.
    pixman_region16_t nichts;
    pixman_region_init(&nichts);
    for (const Abbau& a : abbau_)
        if (a.anzeige != nullptr) nvnc_display_feed_buffer(a.anzeige, p.fb, &nichts), ++gezeigt;
    pixman_region_fini(&nichts);
    pixman_region_fini(&region);
    // Held by no server, it is not given back by one either.
    if (gezeigt == 0) p.frei = true;
    amlLaufen();
    if (!erstes) return;
    // Connecting may drop a viewer at once (what it sent is no RFB): by number, not by iterator.
    std::vector<quint64> nummern;
    for (const auto& v : verbindungen_) nummern.push_back(v->nummer);
    for (quint64 n : nummern)
        if (Verbindung* v = finden(n)) innenVerbinden(*v);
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
    // Qt closes a local server whose accept failed (no file handle was left): it listens again
    // instead of leaving the browsers out for good.
    for (auto [server, datei] : {std::pair{&bedienen_, bedienenPfad_}, std::pair{&zuschauen_, zuschauenPfad_}}) {
        if (datei.isEmpty() || server->isListening()) continue;
        QLocalServer::removeServer(datei);
        if (server->listen(datei))
            melden(QString("the remote view listens on %1 again (it had run out of file handles)")
                       .arg(datei)
                       .toStdString());
    }
    std::vector<Verbindung*> zuLangsam;
    std::vector<Verbindung*> stehen;
    for (const auto& v : verbindungen_) {
        if (!v->angemeldet && v->seit.elapsed() > AnmeldungMs) {
            zuLangsam.push_back(v.get());
            continue;
        }
        // A viewer that stopped reading keeps what waits for it in the kernel's buffers, below
        // the queue limit: it is dropped when nothing of it is read for a while.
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
    for (Verbindung* v : zuLangsam)
        trennen(v, QString("dropped: no log-in within %1 s").arg(AnmeldungMs / 1000));
    for (Verbindung* v : stehen)
        trennen(v, QString("dropped: it reads too slowly (nothing of %1 KiB read in %2 s)")
                       .arg(v->wartet >> 10)
                       .arg(StillstandMs / 1000));
}

void VncDienst::zeiger(Verbindung& v, int maske, int x, int y) {
    // The window under the pointer takes the event; with a modal box open, only that box.
    QWidget* ziel = &fenster_;
    QPoint ort(x, y);
    QWidget* modal = QApplication::activeModalWidget();
    for (const auto& [w, r] : bild_->ueberlagerungen()) {
        if (r.contains(QPoint(x, y)) && (modal == nullptr || w == modal)) {
            ziel = w;
            ort = QPoint(x, y) - r.topLeft();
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
        bool vorher = v.knoepfe & bit, jetzt = maske & bit;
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
    v.knoepfe = maske;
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
