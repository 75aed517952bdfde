#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "tests/fixtures/Testpanel.h"
#include "tests/fixtures/VncBetrachter.h"

namespace zyklora::bench {

/// The panel process serving itself over VNC as without a display, on a copy of the demo
/// folder (1280 × 1024, the simulated line counting once a second), with the viewers anna
/// (operate, "geheim") and udo (watch only, "seher"); what it costs read from /proc.
class Vncpanel {
  public:
    Vncpanel();
    ~Vncpanel();
    Vncpanel(const Vncpanel&) = delete;
    Vncpanel& operator=(const Vncpanel&) = delete;

    /// Starts the panel; true once it says it serves, else false with `fehler`.
    bool starten(std::string& fehler);
    bool laeuft() const { return prozess_.state() == QProcess::Running; }
    /// Waits up to `ms` for `text` in what the panel logged; true when it is there.
    bool notiz(const std::string& text, int ms) const;
    /// What the panel logged so far.
    std::string protokoll() const;
    /// A log-in on the panel's port with its certificate.
    test::VncBetrachter::Anmeldung anmeldung(const std::string& benutzer,
                                             const std::string& passwort) const;

    /// What the process used so far, from /proc; negative figures when it is gone.
    struct Verbrauch {
        double cpuSekunden = -1;  ///< user and system time of all its threads
        long rssKiB = -1;         ///< resident now (VmRSS)
        long spitzeKiB = -1;      ///< resident at its peak (VmHWM)
    };
    Verbrauch verbrauch() const;

  private:
    std::string datei(const char* name) const;

    test::Testpanel panel_;
    QTemporaryDir zustand_;
    QProcess prozess_;
    quint16 port_ = 0;
    std::string fehler_;  // what went wrong before the start
};

}  // namespace zyklora::bench
