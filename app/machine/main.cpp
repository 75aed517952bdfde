#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>

#include "app/machine/Maschinendienst.h"

namespace {

int signalRohr[2] = {-1, -1};

void beiSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalRohr[1], &c, 1);
}

}  // namespace

// zyklora-machine: serves the machines of a line file on an MQTT 5 broker until SIGTERM or
// SIGINT, then says "offline" for each of them.
int main(int argc, char** argv) {
    // Not dumpable, as the panel: it holds the broker's password (--password-file) for good.
    ::prctl(PR_SET_DUMPABLE, 0);
    using zyklora::maschine::Maschinenoptionen;
    QCoreApplication app(argc, argv);
    Maschinenoptionen optionen;
    bool hilfe = false;
    std::string fehler;
    if (!Maschinenoptionen::lesen({argv + 1, argv + argc}, optionen, hilfe, fehler)) {
        std::cerr << "zyklora-machine: " << fehler << "\n\n" << Maschinenoptionen::verwendung();
        return 2;
    }
    if (hilfe) {
        std::cout << Maschinenoptionen::verwendung();
        return 0;
    }
    zyklora::maschine::Maschinendienst dienst(std::move(optionen));
    if (!dienst.starten(fehler)) {
        std::cerr << "zyklora-machine: " << fehler << "\n";
        return 1;
    }
    // A signal only wakes the event loop; the loop ends the program in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalRohr) != 0) return 1;
    QSocketNotifier wecker(signalRohr[0], QSocketNotifier::Read);
    QObject::connect(&wecker, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, beiSignal);
    std::signal(SIGINT, beiSignal);
    return QCoreApplication::exec();
}
