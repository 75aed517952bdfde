/*
 * Runs the panel as a process of its own and tests from outside how it serves its picture over
 * VNC: log-in, roles, updates, limits on viewers and memory, malformed input and the Unix sockets
 * for a browser bridge. A Vnc test builds a VncPanel with a fresh folder, state directory and
 * port, calls starten, and then connects a VncBetrachter or a raw socket. Results are judged by
 * the line file, the viewer's picture, the collected output and whether the process still runs.
 * That output grows only when sammeln runs, directly or through notiz and starten. The
 * VncEinstellungen test needs no process and calls the settings reader directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <map>
#include <memory>

#include "app/host/VncEinstellungen.h"
#include "app/host/VncZugang.h"
#include "tests/fixtures/Fernsichtpanel.h"
#include "tests/fixtures/Testpanel.h"
#include "tests/fixtures/VncBetrachter.h"

namespace zyklora::test {
namespace {

using host::VncRolle;
using Umgebung = std::map<QString, QString>;

constexpr uint32_t TasteEingabe = 0xFF0D;  // Return: the keypad's OK
constexpr uint32_t TasteF10 = 0xFFC7;      // the footer's key 10: write what is pending
constexpr uint32_t TasteF11 = 0xFFC8;  // the footer's key 11: exit (ESC while entries are pending)

// The panel served over VNC as without a display: its own process on a copy of the demo panel
// folder (1280 pixels, the line counting once a second), the viewers anna (operate) and udo
// (watch only).
struct VncPanel {
    // Members are destroyed in reverse order after the destructor's body, so the process is
    // already stopped when its folder and state directory are removed.
    Testpanel panel;
    QTemporaryDir zustand;
    QProcess prozess;
    // Chosen here but bound later by the panel process, so another program can take it in between;
    // starten then replaces it. Connect with the current value after starten, not with a copy made
    // before.
    quint16 port = fernsicht::freierPort();
    // Standard output so far, where the panel says it serves and on which address; protokoll holds
    // standard error with the notes. Both accumulate over a test and are emptied when starten
    // tries again.
    QString ausgabe;
    QString protokoll;

    explicit VncPanel(const Umgebung& zusatz = {}) {
        // EXPECT because a fatal assertion cannot be used in a constructor: a failed copy is
        // reported, but the object is still built.
        EXPECT_EQ(fernsicht::demoMitBetrachtern(ZYKLORA_DEMO_DIR, panel.ordner()), "");
        QProcessEnvironment u = fernsicht::ohneBildschirm(zustand.path(), port);
#ifdef __SANITIZE_ADDRESS__
        // Freed memory is kept from reuse for a while; measured growth is then only that.
        u.insert("ASAN_OPTIONS", u.value("ASAN_OPTIONS") + ":quarantine_size_mb=4");
#endif
        // Inserted last, so a test's own values win over the ones set above, the port included.
        // The member `port` does not follow such a value.
        for (const auto& [name, wert] : zusatz) u.insert(name, wert);
        prozess.setProcessEnvironment(u);
    }
    ~VncPanel() {
        // kill() returns before the process is gone. Waiting for its end keeps the folders from
        // being deleted under a process that still uses them.
        if (prozess.state() != QProcess::NotRunning) {
            prozess.kill();
            prozess.waitForFinished(5000);
        }
    }

    /// Starts the panel (through `vorsatz`, a program that runs it, when given); true once it
    /// says it serves.
    bool starten(const QStringList& vorsatz = {}) {
        // At most three starts, versuch 0 to 2, each with up to 20 s to announce itself. Another
        // start follows only when the process has ended and its notes say the port was in use;
        // other failures return false at once.
        for (int versuch = 0;; ++versuch) {
            QStringList argumente = vorsatz;
            argumente << ZYKLORA_PANEL_BINARY << "--panel"
                      << QString::fromStdString(panel.ordner());
            // The list is passed by reference, so the process gets it without its first entry, in
            // whichever order the two arguments are evaluated. With a `vorsatz` that first entry
            // is the wrapping program, otherwise the panel itself.
            prozess.start(argumente.takeFirst(), argumente);
            QElapsedTimer t;
            t.start();
            // The output is searched as a whole after each read, so the message is found even when
            // it arrives in pieces. A process that ends early breaks the loop instead of using up
            // the 20 s.
            while (t.elapsed() < 20000 && !ausgabe.contains("serving the panel over VNC")) {
                if (prozess.state() == QProcess::NotRunning) break;
                prozess.waitForReadyRead(100);
                sammeln();
            }
            if (ausgabe.contains("serving the panel over VNC")) return true;
            // A server of a test running beside this one may have taken the port since it was
            // chosen: the panel then ends, and starts again on another one.
            prozess.waitForFinished(5000);
            // Fetches what the process wrote just before it ended; the reason for the failure is
            // usually in there, and the test below depends on it.
            sammeln();
            if (versuch == 2 || prozess.state() != QProcess::NotRunning ||
                !protokoll.contains("already in use"))
                return false;
            port = fernsicht::freierPort();
            QProcessEnvironment u = prozess.processEnvironment();
            u.insert("ZYKLORA_VNC_PORT", QString::number(port));
            prozess.setProcessEnvironment(u);
            // Without this, messages of the failed start would count for the next one, and an old
            // "already in use" could trigger one more try.
            ausgabe.clear();
            protokoll.clear();
        }
    }
    void sammeln() {
        ausgabe += QString::fromUtf8(prozess.readAllStandardOutput());
        protokoll += QString::fromUtf8(prozess.readAllStandardError());
    }
    /// Waits up to `ms` for `text` in the panel's notes.
    bool notiz(const QString& text, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        // Collects before the first check and after each wait. The wait watches standard output
        // while the notes come on standard error, so the 50 ms bound is what makes new notes
        // visible soon.
        for (sammeln(); !protokoll.contains(text) && t.elapsed() < ms; sammeln())
            prozess.waitForReadyRead(50);
        return protokoll.contains(text);
    }
    bool laeuft() const { return prozess.state() == QProcess::Running; }
    /// Whether the panel still runs, or how it ended.
    std::string lauf() const {
        if (laeuft()) return "the panel runs\n";
        return "the panel ended: " +
               std::string(prozess.exitStatus() == QProcess::CrashExit ? "crashed, " : "") +
               "exit code " + std::to_string(prozess.exitCode()) + "\n";
    }
    VncBetrachter::Anmeldung anmeldung(const std::string& benutzer,
                                       const std::string& passwort) const {
        return fernsicht::anmeldung(port, zustand.path(), benutzer, passwort);
    }
    // Resident memory of the panel process as the kernel reports it, or -1 when the process is
    // gone or the line is missing. From "VmRSS:   51234 kB" the name is cut off, the rest trimmed
    // and split at the blank, which leaves 51234.
    long rssKiB() const {
        QFile f(QString("/proc/%1/status").arg(prozess.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& zeile : f.readAll().split('\n'))
            if (zeile.startsWith("VmRSS:")) return zeile.mid(6).trimmed().split(' ')[0].toLong();
        return -1;
    }
    std::string linie() const { return panel.lesen("Parameter/Line.ini"); }
};

// What an operator would do to change row 1: tap its setpoint, type 99, take it, write it.
template <typename Tippen, typename Taste>
void reiheEinsAuf99(Tippen tippen, Taste taste) {
    // A point on the 1280 by 1024 page, inside the setpoint of row 1. tippenUndTasten and several
    // tests use the same point, so a change of the page layout concerns them too.
    tippen(520, 186);
    taste('9');
    taste('9');
    taste(TasteEingabe);
    taste(TasteF10);
}

// Waits until the line file differs from `vorher`; false after `ms`.
bool linieAendertSich(const VncPanel& p, const std::string& vorher, VncBetrachter& b, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (p.linie() != vorher) return true;
        // Serves the viewer's connection while waiting and paces the loop, so the file is read
        // about every 50 ms.
        b.lesen(50);
    }
    // One last look, for a change that came during the final wait.
    return p.linie() != vorher;
}

// The counterpart to tests in which input must have no effect: it shows that the same tap and keys
// do write the file when anna sends them. A failed ASSERT leaves this function only, and the
// calling test goes on.
void operatorAendertReiheEins(VncPanel& p) {
    VncBetrachter anna;
    std::string fehler;
    ASSERT_TRUE(anna.verbinden(p.anmeldung("anna", "geheim"), fehler)) << fehler;
    ASSERT_TRUE(anna.aufUpdateWarten(5000));
    const std::string vorher = p.linie();
    // The pauses let the panel open the keypad and take each key before the next one arrives.
    reiheEinsAuf99([&](int x, int y) { anna.tippen(x, y), anna.lesen(300); },
                   [&](uint32_t k) { anna.taste(k), anna.lesen(100); });
    EXPECT_TRUE(linieAendertSich(p, vorher, anna, 5000))
        << "an operating viewer writes row 1 with OK";
}

// Returns fewer bytes than asked when the time runs out, so callers compare the size or the
// content. With a count that is never reached, such as 1 << 30, it serves to read and discard for
// `ms`. An early end of the connection is not noticed and also uses up the time.
QByteArray lesenBis(QIODevice& s, qint64 anzahl, int ms = 5000) {
    QByteArray daten;
    QElapsedTimer t;
    t.start();
    while (daten.size() < anzahl && t.elapsed() < ms) {
        // Bytes that are already buffered raise no new ready-read, so waiting without this check
        // could stall although data is there.
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(100)) continue;
        daten.append(s.read(anzahl - daten.size()));
    }
    return daten;
}

// No event loop runs here: the socket notices the other side's close only inside waitForReadyRead.
// Incoming data is thrown away so that it does not pile up. A socket that is not connected at the
// call counts as closed.
bool geschlossen(QAbstractSocket& s, int ms) {
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        s.readAll();
        s.waitForReadyRead(100);
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

// The RFB PointerEvent: type 5, button mask, then x and y as big-endian 16-bit numbers. A press at
// 520, 186 becomes 05 01 02 08 00 BA.
QByteArray zeigerEreignis(int maske, int x, int y) {
    QByteArray b(6, '\0');
    b[0] = 5;
    b[1] = static_cast<char>(maske);
    qToBigEndian<quint16>(static_cast<quint16>(x), b.data() + 2);
    qToBigEndian<quint16>(static_cast<quint16>(y), b.data() + 4);
    return b;
}

// The RFB KeyEvent: type 4, a down flag, two bytes of padding, then the keysym in big-endian
// order. Pressing '9' gives 04 01 00 00 00 00 00 39.
QByteArray tastenEreignis(bool unten, uint32_t keysym) {
    QByteArray b(8, '\0');
    b[0] = 4;
    b[1] = unten ? 1 : 0;
    qToBigEndian<quint32>(keysym, b.data() + 4);
    return b;
}

// The input of reiheEinsAuf99 plus F11 as one block of 92 bytes: two pointer events of 6 bytes and
// ten key events of 8. Mask 1 presses the left button, mask 0 releases it.
QByteArray tippenUndTasten() {
    QByteArray b = zeigerEreignis(1, 520, 186) + zeigerEreignis(0, 520, 186);
    for (uint32_t k : {uint32_t('9'), uint32_t('9'), TasteEingabe, TasteF10, TasteF11})
        b += tastenEreignis(true, k) + tastenEreignis(false, k);
    return b;
}

// Two ways in without a valid log-in, wrong credentials and a skipped log-in. Afterwards the line
// file must be unchanged and the panel must still serve a proper viewer.
TEST(Vnc, EinBetrachterOhnePasswortWirdAbgewiesenUndSeineEingabenAendernNichts) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.ausgabe.toStdString() << p.protokoll.toStdString();
    EXPECT_TRUE(p.ausgabe.contains(QString("with TLS on 127.0.0.1:%1").arg(p.port)));
    const std::string vorher = p.linie();

    // A wrong password, an unknown name with a password that is valid for anna, an empty password,
    // and nothing at all.
    const struct {
        const char* benutzer;
        const char* passwort;
    } falsch[] = {{"anna", "falsch"}, {"niemand", "geheim"}, {"anna", ""}, {"", ""}};
    for (const auto& f : falsch) {
        VncBetrachter b;
        std::string fehler;
        EXPECT_FALSE(b.verbinden(p.anmeldung(f.benutzer, f.passwort), fehler))
            << f.benutzer << "/" << f.passwort;
    }
    EXPECT_TRUE(p.notiz("log-in as 'anna' refused"));

    // As the attack went: a client that ignores what the server offers, picks "none", and sends
    // a tap, 99, OK and F11 anyway.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, p.port);
    ASSERT_TRUE(s.waitForConnected(5000));
    // In RFB the server speaks first, with a version line of exactly 12 bytes.
    EXPECT_EQ(lesenBis(s, 12), QByteArray("RFB 003.008\n"));
    s.write("RFB 003.008\n");
    const QByteArray arten = lesenBis(s, 2);
    ASSERT_EQ(arten.size(), 2);
    // The first byte is the number of security types offered, the second the type itself: 0x13 is
    // 19, VeNCrypt.
    EXPECT_EQ(arten, QByteArray("\x01\x13", 2)) << "VeNCrypt only, no security type none";
    // The first 0x01 picks security type none, the second is the ClientInit message, and the input
    // follows without waiting for an answer. A server that went along would take all of it as a
    // normal session.
    s.write(QByteArray("\x01\x01", 2) + tippenUndTasten());
    QByteArray danach;
    QElapsedTimer t;
    for (t.start(); s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000;) {
        s.waitForReadyRead(100);
        danach += s.readAll();
    }
    EXPECT_NE(s.state(), QAbstractSocket::ConnectedState);
    // Empty means no security result, no screen size and no picture went out after the choice.
    EXPECT_TRUE(danach.isEmpty()) << "the server answered a client that skipped the log-in: "
                                  << danach.size() << " bytes";
    EXPECT_TRUE(p.notiz("dropped: it chose to skip TLS and the log-in"));

    VncBetrachter zuschauer;  // the panel still serves
    std::string fehler;
    ASSERT_TRUE(zuschauer.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
    // Gives input that had slipped through 1.5 s to reach the file before it is compared below.
    zuschauer.lesen(1500);
    EXPECT_TRUE(p.laeuft());
    EXPECT_EQ(p.linie(), vorher);
}

// The same tap and keys come first from udo and then from anna. Only the second half proves that
// the first would have caught an effect: if the point or the keys no longer fitted the page,
// anna's change would fail as well.
TEST(Vnc, EinZuschauerSiehtDasPanelAberSeineTippsUndTastenWirkenNicht) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    const std::string vorher = p.linie();
    {
        VncBetrachter udo;
        std::string fehler;
        ASSERT_TRUE(udo.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
        ASSERT_TRUE(udo.aufUpdateWarten(5000));
        EXPECT_EQ(udo.breite(), 1280);
        EXPECT_EQ(udo.hoehe(), 1024);
        const QImage bild = udo.bild();
        // Two points that differ on the real page; a picture of a single colour would fail here.
        EXPECT_NE(bild.pixel(520, 186), bild.pixel(5, 5)) << "the page, not an empty picture";
        reiheEinsAuf99([&](int x, int y) { udo.tippen(x, y), udo.lesen(300); },
                       [&](uint32_t k) { udo.taste(k), udo.lesen(100); });
        udo.taste(TasteF11);
        udo.lesen(1500);
        EXPECT_EQ(p.linie(), vorher) << "a viewer who may only watch wrote row 1";
        EXPECT_TRUE(p.laeuft()) << "F11 of a viewer who may only watch ended the panel";
        EXPECT_TRUE(p.notiz("may only watch: its input is not taken"));
    }
    operatorAendertReiheEins(p);

    // The same F11 from the operator reaches the panel's exit, which the start level may not
    // use (the kiosk's ExitLevel=5): refused, the panel goes on.
    EXPECT_EQ(p.panel.lesen("zyklora-panel.log").find("exit refused"), std::string::npos);
    VncBetrachter anna;
    std::string fehler;
    ASSERT_TRUE(anna.verbinden(p.anmeldung("anna", "geheim"), fehler)) << fehler;
    anna.taste(TasteF11);
    QElapsedTimer t;
    t.start();
    // Reads the log file again about every 50 ms, while anna.lesen keeps her connection served.
    while (t.elapsed() < 10000 &&
           p.panel.lesen("zyklora-panel.log").find("exit refused") == std::string::npos)
        anna.lesen(50);
    EXPECT_NE(p.panel.lesen("zyklora-panel.log").find("exit refused: level 0 is below ExitLevel=5"),
              std::string::npos);
    EXPECT_TRUE(p.laeuft());
}

TEST(Vnc, NachDemErstenBildKommtNurWasSichAendert) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    p.notiz("#", 3000);  // the line counts a few times before anyone watches
    VncBetrachter b;
    std::string fehler;
    // The streamed operands are evaluated only on failure. The comma expression then collects
    // output for up to a second before protokoll is printed.
    ASSERT_TRUE(b.verbinden(p.anmeldung("udo", "seher"), fehler))
        << fehler << (p.notiz("#", 1000), p.protokoll.toStdString());
    ASSERT_TRUE(b.aufUpdateWarten(5000));
    long flaeche = 0;
    // Adds up the area of the update's rectangles. The whole picture is 1280 x 1024 = 1,310,720
    // pixels, however the server divides it.
    for (const QRect& r : b.letzteRechtecke()) flaeche += long(r.width()) * r.height();
    EXPECT_EQ(flaeche, 1280L * 1024) << "the first update is the whole picture";

    // The simulated line counts once a second: the actual values change, nothing else.
    int kleine = 0;
    for (int i = 0; i < 3; ++i) {
        // Leaves the loop instead of failing here, so the count checked below tells how many
        // updates came.
        if (!b.aufUpdateWarten(3000)) break;
        flaeche = 0;
        for (const QRect& r : b.letzteRechtecke()) flaeche += long(r.width()) * r.height();
        EXPECT_GT(flaeche, 0);
        // One eighth of the picture is 163,840 pixels: room for the changing numbers, but not for
        // a page sent again in full.
        EXPECT_LT(flaeche, 1280L * 1024 / 8) << "an update of a count sent " << flaeche
                                              << " pixels";
        ++kleine;
    }
    EXPECT_EQ(kleine, 3) << "the counts of the line reached the viewer";
}

// A viewer asks for picture after picture and reads none of them. The panel has to cut it off
// rather than keep the unsent data, and go on serving others.
TEST(Vnc, EinBetrachterDerNichtLiestWirdGetrenntUndDasPanelBleibtKlein) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    VncBetrachter erster;  // the panel with its first viewer served: what it holds anyway
    std::string fehler;
    ASSERT_TRUE(erster.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
    ASSERT_TRUE(erster.aufUpdateWarten(5000));
    // Taken after a first log-in and picture, so that memory the panel needs for any viewer is not
    // counted as growth.
    const long vorher = p.rssKiB();

    VncBetrachter faul;
    VncBetrachter::Anmeldung a = p.anmeldung("anna", "geheim");
    a.kodierungen = "raw";  // 5 MiB a whole picture
    ASSERT_TRUE(faul.verbinden(a, fehler)) << fehler;
    // At 1280 x 1024 x 4 bytes a raw picture is 5 MiB, so a hundred of them kept for sending would
    // take 500 MiB.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(faul.anfordern(false));
    EXPECT_TRUE(p.notiz("reads too slowly", 20000)) << p.protokoll.toStdString();
    // Room for about seven raw pictures. rssKiB gives -1 for a process that is gone, which would
    // pass this limit; the check that the panel still runs covers that case.
    EXPECT_LT(p.rssKiB() - vorher, 36 * 1024) << "from " << vorher << " KiB";
#ifndef __SANITIZE_ADDRESS__
    // Left out under AddressSanitizer, whose own bookkeeping counts as resident memory.
    EXPECT_LT(p.rssKiB(), 80 * 1024);
#endif
    EXPECT_TRUE(p.laeuft());

    VncBetrachter danach;
    ASSERT_TRUE(danach.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
    EXPECT_TRUE(danach.aufUpdateWarten(5000));
}

// First malformed messages after a valid log-in, then malformed openings before one. After each
// message of the first group a new viewer must still get a picture from the same process.
TEST(Vnc, KaputteUndRiesigeNachrichtenTrennenNurDenBetrachter) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    // Builds the string byte by byte, because a string literal would be cut at its first zero.
    auto be = [](std::initializer_list<int> bytes) {
        std::string s;
        for (int b : bytes) s.push_back(static_cast<char>(b));
        return s;
    };
    // `getrennt` marks the cases in which the panel must drop the viewer. The clipboard message
    // announces 0xFFFFFFF0 bytes and sends 1 MiB. The pixel format message is followed by a
    // request for the whole picture (05 00 is 1280, 04 00 is 1024), so that the panel has to deal
    // with the odd shifts.
    const struct {
        const char* was;
        std::string bytes;
        bool getrennt;
    } faelle[] = {
        {"a clipboard of 4 GiB", be({6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0}) + std::string(1 << 20, 'x'),
         true},
        {"an unknown message type", be({0xFE, 1, 2, 3, 4, 5, 6, 7}), true},
        {"a pixel format with shifts of 255",
         be({0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 255, 255, 255, 0, 0, 0}) +
             be({3, 0, 0, 0, 0, 0, 5, 0, 4, 0}),
         false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        VncBetrachter b;
        std::string fehler;
        ASSERT_TRUE(b.verbinden(p.anmeldung("anna", "geheim"), fehler)) << fehler;
        // The panel may drop it before the last of a long message is sent.
        bool offen = b.rohSenden(f.bytes);
        if (!f.getrennt) {
            ASSERT_TRUE(offen);
        }
        // Up to 30 reads of 100 ms, so 3 s for the drop to arrive; the first failed read ends the
        // loop.
        for (int i = 0; i < 30 && offen; ++i) offen = b.lesen(100);
        if (f.getrennt) {
            EXPECT_FALSE(offen) << "the viewer was not dropped";
        }
        ASSERT_TRUE(p.laeuft());
        VncBetrachter danach;
        // Written as an if rather than an ASSERT so that the panel's last output can be collected
        // before the message is put together.
        if (!danach.verbinden(p.anmeldung("udo", "seher"), fehler)) {
            p.notiz("#", 3000);
            FAIL() << fehler << "\n" << p.lauf() << p.protokoll.toStdString();
        }
        EXPECT_TRUE(danach.aufUpdateWarten(5000)) << "the panel serves the next viewer";
    }

    // Before a log-in: what is not RFB 3.7 or 3.8 with VeNCrypt ends the connection at once.
    const struct {
        const char* was;
        QByteArray bytes;
    } vorher[] = {
        {"a flood of bytes that is no RFB", QByteArray(256 << 10, 'x')},
        {"RFB 3.3, where the server picks the security", "RFB 003.003\n"},
        {"a version that does not exist", "RFB 004.001\n"},
        {"security type none", QByteArray("RFB 003.008\n\x01", 13)},
        {"security type VNC password", QByteArray("RFB 003.008\n\x02", 13)},
    };
    for (const auto& f : vorher) {
        SCOPED_TRACE(f.was);
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, p.port);
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write(f.bytes);
        EXPECT_TRUE(geschlossen(s, 5000));
    }
    EXPECT_TRUE(p.notiz("dropped: it does not speak RFB 3.7 or 3.8"));
    VncBetrachter danach;
    std::string fehler;
    EXPECT_TRUE(danach.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
    EXPECT_TRUE(p.laeuft());
}

// Two limits are at work: how many viewers are logged in, set to 2 here, and how many are still
// logging in, which is 8. Silent connections count for the second alone and so cannot use up the
// places of real viewers.
TEST(Vnc, HoechstensSovieleBetrachterWieEingestelltUndWerSichNichtAnmeldetHaeltKeinenAuf) {
    VncPanel p(Umgebung{{"ZYKLORA_VNC_CLIENTS", "2"}});
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    std::string fehler;
    auto eins = std::make_unique<VncBetrachter>();
    ASSERT_TRUE(eins->verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;

    // Nine connect and say nothing: they do not keep anyone else from logging in, the oldest
    // of them gives way, and each is dropped when its time to log in is over.
    std::vector<std::unique_ptr<QTcpSocket>> stumm;
    for (int i = 0; i < 9; ++i) {
        stumm.push_back(std::make_unique<QTcpSocket>());
        stumm.back()->connectToHost(QHostAddress::LocalHost, p.port);
        ASSERT_TRUE(stumm.back()->waitForConnected(5000));
    }
    // The ninth connection exceeds the eight, and the first one opened has to go.
    EXPECT_TRUE(geschlossen(*stumm.front(), 5000)) << "nine were logging in at once";
    EXPECT_TRUE(p.notiz("dropped: 8 viewers were logging in at once"));
    VncBetrachter zwei;
    ASSERT_TRUE(zwei.verbinden(p.anmeldung("anna", "geheim"), fehler)) << fehler;
    EXPECT_TRUE(zwei.aufUpdateWarten(5000));

    // Two are logged in: a third with the right password is refused until one leaves.
    VncBetrachter drei;
    EXPECT_FALSE(drei.verbinden(p.anmeldung("udo", "seher"), fehler)) << "a third of two";
    EXPECT_TRUE(p.notiz("refused: 2 viewers are connected already"));
    eins.reset();
    // The place is free once the panel has noticed that the viewer left; without this wait the
    // next log-in could still be refused.
    p.notiz("left", 3000);
    VncBetrachter vier;
    EXPECT_TRUE(vier.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;

    QElapsedTimer t;
    t.start();
    // The newest of the silent ones: the log-ins since then can push out older ones, but this one
    // stays until its time is over.
    EXPECT_TRUE(geschlossen(*stumm.back(), 40000));
    // The timer starts after the steps above, which already used part of the 30 s, so the lower
    // bound is 20 s and not 30.
    EXPECT_GE(t.elapsed(), 20000) << "dropped before its time to log in was over";
    EXPECT_TRUE(p.notiz("no log-in within 30 s"));
}

// Plain blocking sockets keep the cost of a connection low, so that many open and close within the
// three seconds.
TEST(Vnc, VieleKurzeVerbindungenBeendenDasPanelNichtUndFuellenNichtDasProtokoll) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    // As fast as a local process can: connect, send a version, close; for three seconds.
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(p.port);
    ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QElapsedTimer t;
    int verbindungen = 0;
    for (t.start(); t.elapsed() < 3000;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) == 0) {
            ++verbindungen;
            // The result is ignored on purpose: the panel may already have closed its end.
            static_cast<void>(::write(fd, "RFB 003.003\n", 12));
        }
        ::close(fd);
    }
    EXPECT_GT(verbindungen, 20);
    p.notiz("#", 3000);
    ASSERT_TRUE(p.laeuft()) << "connections closed at once ended the panel";
    // Counts the notes about viewers. There must be some, but their number must not grow with the
    // number of connections: hundreds of connections still may leave no more than 30.
    const qsizetype notizen = p.protokoll.count("VNC viewer");
    EXPECT_GT(notizen, 10) << "the connections were noted";
    EXPECT_LE(notizen, 30) << "each of " << verbindungen << " connections left notes in the log";
    VncBetrachter b;  // and the panel still serves
    std::string fehler;
    EXPECT_TRUE(b.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
}

// Written out unchanged, the part after the line break would stand in the log as a line of its own
// and look like a log-in of anna. The address inside the name occurs nowhere else in the test, so
// finding it in the notes or in the log file means the name was copied there.
TEST(Vnc, EinNameMitZeilenumbruchSchreibtKeineZeileInsProtokoll) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    VncBetrachter b;
    std::string fehler;
    EXPECT_FALSE(b.verbinden(
        p.anmeldung("x\n2026-12-23 17:20:00 note: VNC viewer 10.0.0.5:4711 logged in as 'anna'",
                    "egal"),
        fehler));
    EXPECT_TRUE(p.notiz("an invalid name"));
    EXPECT_FALSE(p.protokoll.contains("10.0.0.5")) << p.protokoll.toStdString();
    EXPECT_FALSE(QString::fromStdString(p.panel.lesen("zyklora-panel.log")).contains("10.0.0.5"));
}

TEST(Vnc, ZweiDieSichZugleichAnmeldenBekommenJederSeineRolle) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    {
        // libvncclient sets up TLS for the process on its first log-in, not safely from two
        // threads at once.
        VncBetrachter erster;
        std::string fehler;
        ASSERT_TRUE(erster.verbinden(p.anmeldung("udo", "seher"), fehler)) << fehler;
    }
    // Three rounds, to raise the chance that the two log-ins really overlap.
    for (int runde = 0; runde < 3; ++runde) {
        SCOPED_TRACE(runde);
        VncBetrachter anna, udo;
        std::string fa, fu;
        bool oa = false, ou = false;
        // Each thread writes to its own viewer, error text and flag. These are read only after
        // both joins, and the assertions stay on the main thread.
        std::thread a([&] { oa = anna.verbinden(p.anmeldung("anna", "geheim"), fa); });
        std::thread u([&] { ou = udo.verbinden(p.anmeldung("udo", "seher"), fu); });
        a.join();
        u.join();
        if (!oa || !ou) {
            p.notiz("#", 3000);
            FAIL() << fa << " | " << fu << "\n" << p.lauf() << p.protokoll.toStdString();
        }
        if (!anna.aufUpdateWarten(5000)) {
            p.notiz("#", 3000);
            FAIL() << "no picture for the operator\n" << p.lauf() << p.protokoll.toStdString();
        }
        // Where the keypad appears, x 660 to 899 and y 170 to 739. The area must hold nothing that
        // changes by itself, such as the counting values, or the comparison after udo's tap would
        // fail without a cause.
        const QRect tastenfeld(660, 170, 240, 570);
        const QImage vorher = anna.bild().copy(tastenfeld);
        udo.tippen(520, 186);
        // Both viewers look at the same panel, so the effect of udo's tap is looked for in anna's
        // picture.
        anna.lesen(1000);
        EXPECT_EQ(anna.bild().copy(tastenfeld), vorher) << "the watcher's tap opened the keypad";
        anna.tippen(520, 186);
        anna.lesen(1000);
        EXPECT_NE(anna.bild().copy(tastenfeld), vorher) << "the operator's tap did nothing";
        anna.taste(0xFF1B);  // Escape closes the keypad again
        anna.lesen(500);
    }
}

// A box on top of the page must show up in the viewer's picture and vanish from it again when it
// closes.
TEST(Vnc, EineFrageUeberDemPanelKommtBeimBetrachterAnUndGehtWieder) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    VncBetrachter anna;
    std::string fehler;
    ASSERT_TRUE(anna.verbinden(p.anmeldung("anna", "geheim"), fehler)) << fehler;
    ASSERT_TRUE(anna.aufUpdateWarten(5000));
    // An entry pending: the language key asks whether to discard it, in a box over the page.
    anna.tippen(520, 186);
    anna.lesen(300);
    // Return takes the entry into the row but does not write it; F10 is left out here so that the
    // entry stays pending.
    for (uint32_t k : {uint32_t('9'), TasteEingabe}) anna.taste(k), anna.lesen(100);
    anna.lesen(500);
    // 400 by 200 pixels around the centre of the picture, 640, 512, where the box opens. Comparing
    // this part alone keeps the counting values elsewhere out of the result.
    const QRect mitte(440, 412, 400, 200);
    const QImage vorher = anna.bild();
    anna.tippen(1163, 51);
    anna.lesen(1500);
    const QImage mitFrage = anna.bild();
    EXPECT_NE(mitFrage.copy(mitte), vorher.copy(mitte)) << "the question did not reach the viewer";
    anna.taste(0xFF1B);  // not discarded: the box closes, the entry stays
    anna.lesen(1500);
    EXPECT_EQ(anna.bild().copy(mitte), vorher.copy(mitte)) << "the box stayed on the viewer";
    EXPECT_TRUE(p.laeuft());
}

TEST(Vnc, NurAufLoopbackWennNichtsAnderesEingestelltIst) {
    VncPanel p;
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    // Tries the machine's own IPv4 addresses other than loopback. On a machine that has none, the
    // loop checks nothing and the test rests on the connection below.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol) continue;
        QTcpSocket aussen;
        aussen.connectToHost(a, p.port);
        EXPECT_FALSE(aussen.waitForConnected(1000))
            << "reachable on " << a.toString().toStdString();
    }
    QTcpSocket innen;
    innen.connectToHost(QHostAddress::LocalHost, p.port);
    // Shows that the failed connections above were not due to a server that does not listen at
    // all.
    EXPECT_TRUE(innen.waitForConnected(5000));
}

// The panel starts in spite of the file's open permissions and refuses the log-in instead. The
// second half works without a restart, so the file has to be read again after its mode changed.
TEST(Vnc, EineBetrachterdateiDieAndereLesenKoennenWirdAbgelehnt) {
    VncPanel p;
    const std::string datei = p.panel.pfad("Parameter/Viewers.ini");
    ASSERT_EQ(chmod(datei.c_str(), 0644), 0);
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    EXPECT_TRUE(p.notiz("Viewers.ini")) << p.protokoll.toStdString();
    VncBetrachter b;
    std::string fehler;
    EXPECT_FALSE(b.verbinden(p.anmeldung("anna", "geheim"), fehler));
    ASSERT_EQ(chmod(datei.c_str(), 0600), 0);
    QThread::msleep(1100);  // a name refused waits a second
    EXPECT_TRUE(b.verbinden(p.anmeldung("anna", "geheim"), fehler)) << "read again once owner-only";
}

// An unusable value must leave the default in place and give exactly one hint; a usable one must
// change the setting without a hint.
TEST(VncEinstellungen, EinWertDerNichtGehtWirdGemeldetUndDieVorgabeGenommen) {
    const struct {
        const char* name;
        const char* wert;
        bool genommen;
    } faelle[] = {
        {"ZYKLORA_VNC_PORT", "5901", true},    {"ZYKLORA_VNC_PORT", "1", true},
        {"ZYKLORA_VNC_PORT", "65535", true},   {"ZYKLORA_VNC_PORT", "70000", false},
        {"ZYKLORA_VNC_PORT", "65536", false},  {"ZYKLORA_VNC_PORT", "0", false},
        {"ZYKLORA_VNC_PORT", "-1", false},     {"ZYKLORA_VNC_PORT", "abc", false},
        {"ZYKLORA_VNC_PORT", "", false},       {"ZYKLORA_VNC_PORT", "5901 ", false},
        {"ZYKLORA_VNC_PORT", "0x10", false},   {"ZYKLORA_VNC_ADDRESS", "0.0.0.0", true},
        {"ZYKLORA_VNC_ADDRESS", "::1", true},  {"ZYKLORA_VNC_ADDRESS", "panel.local", false},
        {"ZYKLORA_VNC_ADDRESS", "", false},    {"ZYKLORA_VNC_CLIENTS", "1", true},
        {"ZYKLORA_VNC_CLIENTS", "64", true},   {"ZYKLORA_VNC_CLIENTS", "0", false},
        {"ZYKLORA_VNC_CLIENTS", "65", false},  {"ZYKLORA_VNC_CLIENTS", "vier", false},
    };
    // An empty environment yields the defaults, against which the cases below are compared.
    const host::VncEinstellungen vorgabe =
        host::VncEinstellungen::lesen(QProcessEnvironment(), "/panel", "/zustand");
    EXPECT_EQ(vorgabe.port, 5900);
    EXPECT_EQ(vorgabe.adresse, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(vorgabe.hoechstensBetrachter, 4);
    EXPECT_TRUE(vorgabe.hinweise.empty());
    EXPECT_EQ(vorgabe.betrachterDatei, "/panel/Parameter/Viewers.ini");
    EXPECT_EQ(vorgabe.zertifikat, "/zustand/vnc/cert.pem");
    EXPECT_TRUE(vorgabe.zertifikatErzeugen);
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.name) + "=" + f.wert);
        QProcessEnvironment u;
        u.insert(f.name, f.wert);
        const host::VncEinstellungen e = host::VncEinstellungen::lesen(u, "/panel", "/zustand");
        // A value counts as taken when a setting differs from its default, so a case marked true
        // must not use the default itself, such as port 5900 or 4 viewers.
        const bool anders = e.port != vorgabe.port || e.adresse != vorgabe.adresse ||
                            e.hoechstensBetrachter != vorgabe.hoechstensBetrachter;
        EXPECT_EQ(anders, f.genommen);
        if (f.genommen) {
            EXPECT_TRUE(e.hinweise.empty());
        } else {
            // ASSERT, because the next line reads the first hint. That hint must quote the name
            // and the value as they were given.
            ASSERT_EQ(e.hinweise.size(), 1u);
            EXPECT_NE(e.hinweise[0].find(std::string(f.name) + "=" + f.wert), std::string::npos)
                << e.hinweise[0];
        }
    }

    QProcessEnvironment halb;  // a key without its certificate is no pair
    halb.insert("ZYKLORA_VNC_KEY", "/etc/zyklora/key.pem");
    const host::VncEinstellungen e = host::VncEinstellungen::lesen(halb, "/panel", "/zustand");
    EXPECT_TRUE(e.zertifikatErzeugen);
    EXPECT_EQ(e.hinweise.size(), 1u);
}

TEST(Vnc, EinPortDerKeinerIstWirdGemeldetUndDieVorgabeGenommen) {
    VncPanel p(Umgebung{{"ZYKLORA_VNC_PORT", "70000"}});
    // The result is left unchecked: on a machine where 5900 is taken the panel cannot serve, and
    // the messages alone decide.
    p.starten();
    p.notiz("5900", 5000);
    EXPECT_TRUE(p.protokoll.contains("ZYKLORA_VNC_PORT=70000 is not a port 1 … 65535"))
        << p.protokoll.toStdString();
    // Another program may hold 5900 on this machine: then the panel says so, naming 5900.
    EXPECT_TRUE(p.ausgabe.contains("127.0.0.1:5900") || p.protokoll.contains("127.0.0.1:5900"))
        << p.ausgabe.toStdString() << p.protokoll.toStdString();
    // 70000 cut down to 16 bits is 70000 - 65536 = 4464; the panel must not end up on that port.
    EXPECT_FALSE(p.ausgabe.contains(":4464"));
}

// A plain RFB session on a Unix socket, as websockify opens it: no security of its own.
bool rfbOhneSicherheit(QLocalSocket& s, QByteArray& init) {
    // The steps in order: version line, one security type offered (01 01, none), its choice, a
    // four-byte result of zero, the shared flag, and the 24 bytes of ServerInit, which are left in
    // `init`. An unexpected answer returns false.
    if (lesenBis(s, 12) != "RFB 003.008\n") return false;
    s.write("RFB 003.008\n");
    if (lesenBis(s, 2) != QByteArray("\x01\x01", 2)) return false;
    s.write(QByteArray("\x01", 1));
    if (lesenBis(s, 4) != QByteArray(4, '\0')) return false;
    s.write(QByteArray("\x01", 1));
    init = lesenBis(s, 24);
    if (init.size() != 24) return false;
    // Width, height and pixel format take 2 + 2 + 16 bytes, so the length of the desktop name is
    // at offset 20. The name is read away so that the next read starts at a message boundary.
    lesenBis(s, qFromBigEndian<quint32>(init.constData() + 20));
    return true;
}

// These sockets ask for no password, so file permissions decide who gets in: the panel must refuse
// a folder open to everyone and create sockets that others cannot open. The name of the socket
// decides whether input is taken.
TEST(Vnc, WebsockifyErreichtDasPanelUeberZweiSocketsNurImEigenenOrdner) {
    QTemporaryDir ordner;
    ASSERT_EQ(chmod(ordner.path().toUtf8().constData(), 0755), 0);
    {
        VncPanel offen(Umgebung{{"ZYKLORA_VNC_SOCKETS", ordner.path()}});
        EXPECT_FALSE(offen.starten());
        offen.prozess.waitForFinished(10000);
        offen.sammeln();
        EXPECT_TRUE(offen.protokoll.contains("is open to every user")) << offen.protokoll.toStdString();
        EXPECT_EQ(offen.prozess.exitCode(), 1);
    }
    // The same folder, now closed to others; the group keeps its access.
    ASSERT_EQ(chmod(ordner.path().toUtf8().constData(), 0750), 0);
    VncPanel p(Umgebung{{"ZYKLORA_VNC_SOCKETS", ordner.path()}});
    ASSERT_TRUE(p.starten()) << p.protokoll.toStdString();
    for (const char* name : {"operate.sock", "view.sock"}) {
        struct stat st {};
        ASSERT_EQ(stat(QDir(ordner.path()).filePath(name).toUtf8().constData(), &st), 0) << name;
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        // Masks the three permission bits for others, which must all be zero.
        EXPECT_EQ(st.st_mode & 0007, 0u) << name << ": others may not open it";
    }
    const std::string vorher = p.linie();
    {
        QLocalSocket zuschauen;
        zuschauen.connectToServer(QDir(ordner.path()).filePath("view.sock"));
        ASSERT_TRUE(zuschauen.waitForConnected(5000));
        QByteArray init;
        ASSERT_TRUE(rfbOhneSicherheit(zuschauen, init));
        EXPECT_EQ(qFromBigEndian<quint16>(init.constData()), 1280);
        zuschauen.write(tippenUndTasten());
        // Without an event loop the bytes leave the program only while it waits on the socket.
        zuschauen.waitForBytesWritten(1000);
        // Reads for the full 2 s, since 1 << 30 bytes do not arrive. That leaves the input time to
        // act and keeps the panel's updates from backing up.
        lesenBis(zuschauen, 1 << 30, 2000);
        EXPECT_EQ(p.linie(), vorher);
        EXPECT_TRUE(p.laeuft());
    }
    QLocalSocket bedienen;
    bedienen.connectToServer(QDir(ordner.path()).filePath("operate.sock"));
    ASSERT_TRUE(bedienen.waitForConnected(5000));
    QByteArray init;
    ASSERT_TRUE(rfbOhneSicherheit(bedienen, init));
    QByteArray tippen = zeigerEreignis(1, 520, 186) + zeigerEreignis(0, 520, 186);
    bedienen.write(tippen);
    // Half a second for the keypad to open before the keys are sent.
    lesenBis(bedienen, 1 << 30, 500);
    for (uint32_t k : {uint32_t('9'), uint32_t('9'), TasteEingabe, TasteF10})
        bedienen.write(tastenEreignis(true, k) + tastenEreignis(false, k));
    QElapsedTimer t;
    t.start();
    while (p.linie() == vorher && t.elapsed() < 5000) lesenBis(bedienen, 1 << 30, 100);
    EXPECT_NE(p.linie(), vorher) << "the operate socket takes taps and keys";
}

// The panel runs under prlimit with at most 96 open files, so a flood of connections to the
// operate socket exhausts them. Once these are closed, the socket must still exist and accept a
// session.
TEST(Vnc, OhneFreieDateienBleibtDerWegFuerDenBrowserOffen) {
    QTemporaryDir ordner;
    ASSERT_EQ(chmod(ordner.path().toUtf8().constData(), 0750), 0);
    VncPanel p(Umgebung{{"ZYKLORA_VNC_SOCKETS", ordner.path()}});
    // Few file handles: a flood uses them up, as many more would on a busy machine.
    ASSERT_TRUE(p.starten({"prlimit", "--nofile=96:96", "--"})) << p.protokoll.toStdString();
    const QByteArray pfad = QDir(ordner.path()).filePath("operate.sock").toUtf8();
    sockaddr_un ziel{};
    ziel.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds. The structure was zeroed above, so the
    // path stays terminated.
    std::strncpy(ziel.sun_path, pfad.constData(), sizeof ziel.sun_path - 1);
    std::vector<int> offen;
    QElapsedTimer t;
    // For three seconds, up to 200 connections are kept, more than twice the panel's 96 files.
    // Beyond that, new ones are closed at once.
    for (t.start(); t.elapsed() < 3000;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) == 0 && offen.size() < 200)
            offen.push_back(fd);  // held open a while, then all closed at once
        else
            ::close(fd);
    }
    for (int fd : offen) ::close(fd);
    // Up to 4 s for the panel to work through the closed connections before it is asked to serve
    // again.
    p.notiz("#", 4000);
    ASSERT_TRUE(p.laeuft());
    QLocalSocket s;
    s.connectToServer(QString::fromUtf8(pfad));
    ASSERT_TRUE(s.waitForConnected(5000)) << "the operate socket is gone: " << p.protokoll.toStdString();
    QByteArray init;
    EXPECT_TRUE(rfbOhneSicherheit(s, init));
}

}  // namespace
}  // namespace zyklora::test
