#include "platform/services/Protokoll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iostream>

#include "platform/Wert.h"
#include "platform/services/Dateizugriff.h"

namespace zyklora::plattform {

Protokoll::Protokoll(std::string datei, bool aufStderr)
    : datei_(std::move(datei)), aufStderr_(aufStderr) {}

std::string Protokoll::jetzt() {
    std::time_t t = std::time(nullptr);
    std::tm lokal{};
    localtime_r(&t, &lokal);
    char puffer[32];
    std::strftime(puffer, sizeof puffer, "%Y-%m-%d %H:%M:%S", &lokal);
    return puffer;
}

void Protokoll::schreiben(const std::string& zeile) {
    std::string text = jetzt() + " " + zeile;
    if (!datei_.empty()) {
        // Appended to the file itself, never through a link: a panel run as root would add its
        // lines to whatever file a link planted in the folder points to. Nor to a FIFO or a
        // device in its place, which would stop the panel at its next line.
        const int fd = ::open(datei_.c_str(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0644);
        struct stat st {};
        const bool datei = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (fd >= 0 && !datei) {
            ::close(fd);
            if (!linkGemeldet_.exchange(true))
                std::cerr << "zyklora: the log '" << datei_
                          << "' is not a file; nothing is written to it" << std::endl;
        } else if (fd >= 0) {
            Dateizugriff::allesSchreiben(fd, text + '\n');
            ::close(fd);
        } else if (errno == ELOOP && !linkGemeldet_.exchange(true)) {
            std::cerr << "zyklora: the log '" << datei_
                      << "' is a symbolic link; nothing is written through it" << std::endl;
        }
    }
    if (aufStderr_) std::cerr << "zyklora: " << zeile << std::endl;
}

void Protokoll::fehler(const Fehlerbericht& bericht) {
    {
        std::lock_guard<std::mutex> sperre(mutex_);
        fehler_.push_back(bericht);
    }
    schreiben("error " + Wert(bericht.nummer).alsString() + " in " + bericht.prozedur + ": " +
              bericht.beschreibung + " (" + bericht.quelle + ")");
}

void Protokoll::meldung(const std::string& text) {
    {
        std::lock_guard<std::mutex> sperre(mutex_);
        meldungen_.push_back(text);
    }
    schreiben("message: " + text);
}

void Protokoll::hinweis(const std::string& text) {
    {
        std::lock_guard<std::mutex> sperre(mutex_);
        // Notes of a long run go to the file alone: the first ones (the settings read at the
        // start) stay in memory, and memory does not grow with every later one.
        if (hinweise_.size() < HoechstensHinweise) hinweise_.push_back(text);
    }
    schreiben("note: " + text);
}

std::vector<Protokoll::Fehlerbericht> Protokoll::fehlerberichte() const {
    std::lock_guard<std::mutex> sperre(mutex_);
    return fehler_;
}

std::vector<std::string> Protokoll::meldungen() const {
    std::lock_guard<std::mutex> sperre(mutex_);
    return meldungen_;
}

std::vector<std::string> Protokoll::hinweise() const {
    std::lock_guard<std::mutex> sperre(mutex_);
    return hinweise_;
}

}  // namespace zyklora::plattform
