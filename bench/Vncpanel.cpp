/*
 * Runs the panel binary as a child process on a prepared folder and watches it from outside. The
 * constructor sets up folder, environment and output files; starten launches the binary and polls
 * its standard output for the line that announces VNC. Standard error serves as the log searched
 * later, and CPU and memory figures come from the process's entries under /proc.
 */
#include "bench/Vncpanel.h"

#include <QDir>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/fixtures/Fernsichtpanel.h"

namespace zyklora::bench {

namespace {

std::string lesen(const std::string& pfad) {
    std::ifstream f(pfad);
    std::ostringstream inhalt;
    inhalt << f.rdbuf();
    return inhalt.str();
}

// The KiB after `feld` in /proc/<pid>/status.
long statuswert(const std::string& status, const std::string& feld) {
    // The leading newline ties the match to the start of a line. An exited process not yet reaped
    // has no Vm lines, which leaves -1.
    const std::size_t stelle = status.find("\n" + feld);
    if (stelle == std::string::npos) return -1;
    // The extra 1 steps over that newline; strtol then skips the blanks and stops before the unit.
    return std::strtol(status.c_str() + stelle + feld.size() + 1, nullptr, 10);
}

}  // namespace

Vncpanel::Vncpanel() : port_(test::fernsicht::freierPort()) {
    // A failure here is kept until starten, which reports it and launches nothing.
    fehler_ = test::fernsicht::demoMitBetrachtern(ZYKLORA_DEMO_DIR, panel_.ordner());
    prozess_.setProcessEnvironment(test::fernsicht::ohneBildschirm(zustand_.path(), port_));
    // Files, not pipes: while a benchmark reads the viewer nobody drains a pipe, and a full
    // one would stop the panel.
    prozess_.setStandardOutputFile(QString::fromStdString(datei("ausgabe.txt")));
    prozess_.setStandardErrorFile(QString::fromStdString(datei("protokoll.txt")));
}

Vncpanel::~Vncpanel() {
    // Ended here while the folders still exist, since members are destroyed only after this body.
    if (prozess_.state() != QProcess::NotRunning) {
        prozess_.kill();
        prozess_.waitForFinished(5000);
    }
}

std::string Vncpanel::datei(const char* name) const {
    return QDir(zustand_.path()).filePath(name).toStdString();
}

bool Vncpanel::starten(std::string& fehler) {
    if (!fehler_.empty()) {
        fehler = fehler_;
        return false;
    }
    prozess_.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel_.ordner())});
    if (!prozess_.waitForStarted(10000)) {
        fehler = "the panel did not start";
        return false;
    }
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < ende && laeuft()) {
        if (lesen(datei("ausgabe.txt")).find("serving the panel over VNC") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fehler = "the panel did not serve over VNC: " + protokoll();
    return false;
}

bool Vncpanel::notiz(const std::string& text, int ms) const {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The log is searched before the clock is checked, so 0 ms still looks once. The whole log
    // counts, including lines written before the call.
    for (;;) {
        if (protokoll().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string Vncpanel::protokoll() const {
    return lesen(datei("protokoll.txt"));
}

test::VncBetrachter::Anmeldung Vncpanel::anmeldung(const std::string& benutzer,
                                                   const std::string& passwort) const {
    return test::fernsicht::anmeldung(port_, zustand_.path(), benutzer, passwort);
}

Vncpanel::Verbrauch Vncpanel::verbrauch() const {
    Verbrauch v;
    if (!laeuft()) return v;
    const std::string proc = "/proc/" + std::to_string(prozess_.processId());
    // After the name in parentheses (which may hold spaces): field 3 is the state, 14 and 15
    // are utime and stime in clock ticks.
    const std::string stat = lesen(proc + "/stat");
    // The last parenthesis is taken because the name may itself contain one.
    const std::size_t klammer = stat.rfind(')');
    if (klammer == std::string::npos) return v;
    // Skipping the parenthesis and the blank makes the first word read field 3.
    std::istringstream felder(stat.substr(klammer + 2));
    std::string feld;
    unsigned long long utime = 0, stime = 0;
    for (int nummer = 3; felder >> feld && nummer <= 15; ++nummer) {
        if (nummer == 14) utime = std::stoull(feld);
        if (nummer == 15) stime = std::stoull(feld);
    }
    // With 100 ticks a second, utime 150 and stime 50 give 2.0 s.
    v.cpuSekunden = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    const std::string status = lesen(proc + "/status");
    v.rssKiB = statuswert(status, "VmRSS:");
    v.spitzeKiB = statuswert(status, "VmHWM:");
    return v;
}

}  // namespace zyklora::bench
