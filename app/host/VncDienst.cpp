#include "app/host/VncDienst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QtEndian>
#include <algorithm>

namespace zyklora::host {

namespace {

quint16 u16(const QByteArray& b, int i) {
    return qFromBigEndian<quint16>(b.constData() + i);
}
quint32 u32(const QByteArray& b, int i) {
    return qFromBigEndian<quint32>(b.constData() + i);
}
void dazu16(QByteArray& b, quint16 v) {
    char t[2];
    qToBigEndian(v, t);
    b.append(t, 2);
}
void dazu32(QByteArray& b, quint32 v) {
    char t[4];
    qToBigEndian(v, t);
    b.append(t, 4);
}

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

}  // namespace

VncDienst::VncDienst(QWidget& fenster, quint16 port) : fenster_(fenster) {
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        fehler_ = QString("VNC on 127.0.0.1:%1 can not be served: %2")
                      .arg(port)
                      .arg(server_.errorString());
        return;
    }
    connect(&server_, &QTcpServer::newConnection, this, &VncDienst::neueVerbindung);
    connect(&abtastung_, &QTimer::timeout, this, &VncDienst::bildPruefen);
    abtastung_.start(100);
}

VncDienst::~VncDienst() = default;

void VncDienst::neueVerbindung() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto s = std::make_unique<Sitzung>();
        s->socket = socket;
        Sitzung* roh = s.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, roh] { lesen(*roh); });
        connect(socket, &QTcpSocket::disconnected, this, [this, roh] {
            roh->socket->deleteLater();
            std::erase_if(sitzungen_, [roh](const auto& p) { return p.get() == roh; });
        });
        socket->write("RFB 003.008\n");
        sitzungen_.push_back(std::move(s));
    }
}

void VncDienst::lesen(Sitzung& s) {
    s.puffer.append(s.socket->readAll());
    while (nachricht(s)) {
    }
}

// Handles one complete message from the front of the buffer; false when more bytes are needed.
bool VncDienst::nachricht(Sitzung& s) {
    QByteArray& b = s.puffer;
    switch (s.schritt) {
        case Sitzung::Schritt::Version: {
            if (b.size() < 12) return false;
            s.alt = b.startsWith("RFB 003.003");
            b.remove(0, 12);
            if (s.alt) {
                QByteArray typ;
                dazu32(typ, 1);  // security "none"
                s.socket->write(typ);
                s.schritt = Sitzung::Schritt::Init;
            } else {
                s.socket->write(QByteArray("\x01\x01", 2));
                s.schritt = Sitzung::Schritt::Sicherheit;
            }
            return true;
        }
        case Sitzung::Schritt::Sicherheit: {
            if (b.size() < 1) return false;
            bool keine = b[0] == 1;
            b.remove(0, 1);
            QByteArray ergebnis;
            dazu32(ergebnis, keine ? 0 : 1);
            s.socket->write(ergebnis);
            if (!keine) {
                s.socket->disconnectFromHost();
                return false;
            }
            s.schritt = Sitzung::Schritt::Init;
            return true;
        }
        case Sitzung::Schritt::Init: {
            if (b.size() < 1) return false;
            b.remove(0, 1);
            bild_ = bildschirm();
            QByteArray init;
            dazu16(init, static_cast<quint16>(bild_.width()));
            dazu16(init, static_cast<quint16>(bild_.height()));
            const char format[16] = {32, 24,        0,  1, 0, char(255), 0, char(255),
                                     0,  char(255), 16, 8, 0, 0,         0, 0};
            init.append(format, 16);
            const QByteArray name = "Zyklora";
            dazu32(init, static_cast<quint32>(name.size()));
            init.append(name);
            s.socket->write(init);
            s.schritt = Sitzung::Schritt::Normal;
            return true;
        }
        case Sitzung::Schritt::Normal:
            break;
    }
    if (b.isEmpty()) return false;
    switch (static_cast<quint8>(b[0])) {
        case 0:  // SetPixelFormat
            if (b.size() < 20) return false;
            s.bitsProPixel = static_cast<quint8>(b[4]);
            s.grossEndian = b[6] != 0;
            s.rotMax = u16(b, 8), s.gruenMax = u16(b, 10), s.blauMax = u16(b, 12);
            s.rotSchub = static_cast<quint8>(b[14]), s.gruenSchub = static_cast<quint8>(b[15]);
            s.blauSchub = static_cast<quint8>(b[16]);
            s.ganz = true;
            b.remove(0, 20);
            return true;
        case 2: {  // SetEncodings: raw is always understood
            if (b.size() < 4) return false;
            int laenge = 4 + 4 * u16(b, 2);
            if (b.size() < laenge) return false;
            b.remove(0, laenge);
            return true;
        }
        case 3:  // FramebufferUpdateRequest
            if (b.size() < 10) return false;
            if (b[1] == 0) s.ganz = true;
            s.wartet = true;
            b.remove(0, 10);
            if (s.ganz) senden(s);
            return true;
        case 4:  // KeyEvent
            if (b.size() < 8) return false;
            taste(b[1] != 0, u32(b, 4));
            b.remove(0, 8);
            return true;
        case 5:  // PointerEvent
            if (b.size() < 6) return false;
            zeiger(static_cast<quint8>(b[1]), u16(b, 2), u16(b, 4));
            b.remove(0, 6);
            return true;
        case 6: {  // ClientCutText
            if (b.size() < 8) return false;
            qint64 laenge = 8 + static_cast<qint64>(u32(b, 4));
            if (b.size() < laenge) return false;
            b.remove(0, static_cast<int>(laenge));
            return true;
        }
        default:
            s.socket->disconnectFromHost();  // a message this server does not speak
            b.clear();
            return false;
    }
}

void VncDienst::senden(Sitzung& s) {
    if (!s.socket || bild_.isNull()) return;
    const int w = bild_.width(), h = bild_.height(), bytes = s.bitsProPixel / 8;
    if (bytes != 1 && bytes != 2 && bytes != 4) return;
    QByteArray aktualisierung;
    aktualisierung.reserve(16 + w * h * bytes);
    aktualisierung.append(char(0));
    aktualisierung.append(char(0));
    dazu16(aktualisierung, 1);
    dazu16(aktualisierung, 0);
    dazu16(aktualisierung, 0);
    dazu16(aktualisierung, static_cast<quint16>(w));
    dazu16(aktualisierung, static_cast<quint16>(h));
    dazu32(aktualisierung, 0);  // raw
    for (int y = 0; y < h; ++y) {
        const QRgb* zeile = reinterpret_cast<const QRgb*>(bild_.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            quint32 p =
                (static_cast<quint32>(qRed(zeile[x]) * s.rotMax / 255) << s.rotSchub) |
                (static_cast<quint32>(qGreen(zeile[x]) * s.gruenMax / 255) << s.gruenSchub) |
                (static_cast<quint32>(qBlue(zeile[x]) * s.blauMax / 255) << s.blauSchub);
            for (int i = 0; i < bytes; ++i) {
                int schub = s.grossEndian ? 8 * (bytes - 1 - i) : 8 * i;
                aktualisierung.append(static_cast<char>((p >> schub) & 0xFF));
            }
        }
    }
    s.socket->write(aktualisierung);
    s.wartet = false;
    s.ganz = false;
}

void VncDienst::bildPruefen() {
    if (sitzungen_.empty()) return;
    QImage neu = bildschirm();
    bool anders = neu != bild_;
    if (anders) bild_ = neu;
    for (auto& s : sitzungen_) {
        if (s->schritt == Sitzung::Schritt::Normal && s->wartet && (anders || s->ganz)) senden(*s);
    }
}

std::vector<std::pair<QWidget*, QRect>> VncDienst::ueberlagerungen() const {
    std::vector<std::pair<QWidget*, QRect>> liste;
    const QRect flaeche = fenster_.rect();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &fenster_ || !w->isVisible()) continue;
        QRect r(QPoint(0, 0), w->size());
        r.moveCenter(flaeche.center());
        liste.emplace_back(w, r);
    }
    // A modal box lies over everything else.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        std::stable_partition(liste.begin(), liste.end(),
                              [modal](const auto& e) { return e.first != modal; });
    }
    return liste;
}

QImage VncDienst::bildschirm() {
    QImage bild = fenster_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter maler(&bild);
    for (const auto& [w, r] : ueberlagerungen()) maler.drawPixmap(r.topLeft(), w->grab());
    return bild;
}

void VncDienst::zeiger(int maske, int x, int y) {
    // The window under the pointer takes the event; with a modal box open, only that box.
    QWidget* ziel = &fenster_;
    QPoint ort(x, y);
    QWidget* modal = QApplication::activeModalWidget();
    for (const auto& [w, r] : ueberlagerungen()) {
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
