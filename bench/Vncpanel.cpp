#include "bench/Vncpanel.h"

#include <QDir>
#include <QTcpServer>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/host/VncZugang.h"

namespace zyklora::bench {

namespace {

int freierPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

std::string lesen(const std::string& pfad) {
    std::ifstream f(pfad);
    std::ostringstream inhalt;
    inhalt << f.rdbuf();
    return inhalt.str();
}

// The KiB after `feld` in /proc/<pid>/status.
long statuswert(const std::string& status, const std::string& feld) {
    const std::size_t stelle = status.find("\n" + feld);
    if (stelle == std::string::npos) return -1;
    return std::strtol(status.c_str() + stelle + feld.size() + 1, nullptr, 10);
}

}  // namespace

Vncpanel::Vncpanel() : port_(freierPort()) {
    std::filesystem::copy(ZYKLORA_DEMO_DIR, panel_.ordner(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    const std::string betrachter = panel_.pfad("Parameter/Viewers.ini");
    std::filesystem::remove(betrachter);
    host::VncZugang zugang(betrachter);
    if (!zugang.setzen("anna", "geheim", host::VncRolle::Bedienen, fehler_) ||
        !zugang.setzen("udo", "seher", host::VncRolle::Zuschauen, fehler_))
        fehler_ = "the viewers could not be set: " + fehler_;

    QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
    u.remove("DISPLAY");
    u.remove("WAYLAND_DISPLAY");
    u.remove("QT_QPA_PLATFORM");
    u.insert("XDG_STATE_HOME", zustand_.path());
    u.insert("ZYKLORA_VNC_PORT", QString::number(port_));
    prozess_.setProcessEnvironment(u);
    // Files, not pipes: while a benchmark reads the viewer nobody drains a pipe, and a full
    // one would stop the panel.
    prozess_.setStandardOutputFile(QString::fromStdString(datei("ausgabe.txt")));
    prozess_.setStandardErrorFile(QString::fromStdString(datei("protokoll.txt")));
}

Vncpanel::~Vncpanel() {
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
    test::VncBetrachter::Anmeldung a;
    a.port = port_;
    a.benutzer = benutzer;
    a.passwort = passwort;
    a.zertifikat = QDir(zustand_.path()).filePath("zyklora/vnc/cert.pem").toStdString();
    return a;
}

Vncpanel::Verbrauch Vncpanel::verbrauch() const {
    Verbrauch v;
    if (!laeuft()) return v;
    const std::string proc = "/proc/" + std::to_string(prozess_.processId());
    // After the name in parentheses (which may hold spaces): field 3 is the state, 14 and 15
    // are utime and stime in clock ticks.
    const std::string stat = lesen(proc + "/stat");
    const std::size_t klammer = stat.rfind(')');
    if (klammer == std::string::npos) return v;
    std::istringstream felder(stat.substr(klammer + 2));
    std::string feld;
    unsigned long long utime = 0, stime = 0;
    for (int nummer = 3; felder >> feld && nummer <= 15; ++nummer) {
        if (nummer == 14) utime = std::stoull(feld);
        if (nummer == 15) stime = std::stoull(feld);
    }
    v.cpuSekunden = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    const std::string status = lesen(proc + "/status");
    v.rssKiB = statuswert(status, "VmRSS:");
    v.spitzeKiB = statuswert(status, "VmHWM:");
    return v;
}

}  // namespace zyklora::bench
