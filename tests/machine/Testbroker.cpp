/*
 * Runs a Mosquitto for the lifetime of one object. The constructor picks a port, writes it into a
 * configuration file, starts the process on that file and returns only once a TCP connection
 * succeeds; if a step fails it throws, so a finished object has a broker that answered.
 */
#include "tests/machine/Testbroker.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTest>

#include <stdexcept>

namespace zyklora::test {

namespace {

// A port the kernel hands out as free on 127.0.0.1.
int freierPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which lets bind choose a free one; getsockname
    // then reads back which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &laenge) != 0)
        throw std::runtime_error("no free port");
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace

Testbroker::Testbroker() {
    port_ = freierPort();
    std::string konfiguration = "listener " + std::to_string(port_) +
                                " 127.0.0.1\nallow_anonymous true\npersistence false\n"
                                "log_type error\nlog_type warning\n";
    // Run as root (as in CI) Mosquitto would change to its own user and lose the folder.
    if (::geteuid() == 0) konfiguration += "user root\n";
    ordner_.schreiben("mosquitto.conf", konfiguration);
    prozess_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prozess_.start("/usr/sbin/mosquitto",
                   {"-c", QString::fromStdString(ordner_.pfad("mosquitto.conf"))});
    if (!prozess_.waitForStarted(5000)) throw std::runtime_error("mosquitto does not start");
    // A started process need not be listening yet, so connections are tried until one succeeds.
    const bool bereit = QTest::qWaitFor(
        [this] {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", static_cast<quint16>(port_));
            return probe.waitForConnected(100);
        },
        5000);
    if (!bereit) throw std::runtime_error("mosquitto does not listen");
}

Testbroker::~Testbroker() {
    prozess_.terminate();
    // Killed only if it ignores the polite request for three seconds.
    if (!prozess_.waitForFinished(3000)) prozess_.kill();
    prozess_.waitForFinished(1000);
}

std::string Testbroker::adresse() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

}  // namespace zyklora::test
