#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace zyklora::host {

/// Serves the panel over VNC (RFB 3.3 to 3.8, raw encoding, no authentication) to viewers on
/// this machine only: it listens on 127.0.0.1 and nowhere else. The picture is the panel's
/// window with every other open window (message boxes, the error display) centred over it;
/// pointer and key events of the viewer reach the window under the pointer, a modal box first.
class VncDienst : public QObject {
    Q_OBJECT

  public:
    VncDienst(QWidget& fenster, quint16 port);
    ~VncDienst() override;

    bool laeuft() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    const QString& fehler() const { return fehler_; }

  private:
    struct Sitzung {
        QPointer<QTcpSocket> socket;
        enum class Schritt { Version, Sicherheit, Init, Normal } schritt = Schritt::Version;
        bool alt = false;  // RFB 3.3: the server picks the security type
        QByteArray puffer;
        bool wartet = false;  // an update was requested and not yet sent
        bool ganz = true;     // the next update must be complete
        int bitsProPixel = 32;
        bool grossEndian = false;
        int rotMax = 255, gruenMax = 255, blauMax = 255;
        int rotSchub = 16, gruenSchub = 8, blauSchub = 0;
    };

    void neueVerbindung();
    void lesen(Sitzung& s);
    bool nachricht(Sitzung& s);
    void senden(Sitzung& s);
    void bildPruefen();
    void zeiger(int maske, int x, int y);
    void taste(bool unten, quint32 keysym);
    /// The panel with the other open windows over it.
    QImage bildschirm();
    /// The open windows besides the panel, with where they lie on the picture, topmost last.
    std::vector<std::pair<QWidget*, QRect>> ueberlagerungen() const;

    QWidget& fenster_;
    QTcpServer server_;
    QTimer abtastung_;
    QImage bild_;
    int knoepfe_ = 0;
    std::vector<std::unique_ptr<Sitzung>> sitzungen_;
    QString fehler_;
};

}  // namespace zyklora::host
