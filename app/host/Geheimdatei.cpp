#include "app/host/Geheimdatei.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/services/Dateiersatz.h"
#include "platform/services/Dateizugriff.h"

namespace zyklora::host {

namespace {

std::string benannt(const std::string& pfad) {
    return "'" + pfad + "'";
}

std::string benutzername(uid_t uid) {
    const passwd* p = getpwuid(uid);
    return p != nullptr ? std::string(p->pw_name) : "uid " + std::to_string(uid);
}

// What makes `st` unfit to hold a secret of this process's user ("" when nothing does).
std::string mangel(const std::string& pfad, const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return benannt(pfad) + " is a symbolic link; it must be the file itself";
    if (!S_ISREG(st.st_mode)) return benannt(pfad) + " is not a regular file";
    if (st.st_uid != geteuid())
        return benannt(pfad) + " is owned by " + benutzername(st.st_uid) + ", not by " +
               benutzername(geteuid()) + " who runs the panel";
    if ((st.st_mode & 077) != 0) {
        char modus[8];
        std::snprintf(modus, sizeof modus, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return benannt(pfad) + " can be read or written by others than its owner (mode " +
               modus + "); make it the owner's alone: chmod 600 " + benannt(pfad);
    }
    return {};
}

// The name a line is for ("" for a comment, a blank line or one without '=').
std::string nameDerZeile(std::string zeile) {
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    if (zeile.empty() || zeile[0] == '#' || zeile[0] == ';') return {};
    const std::size_t gleich = zeile.find('=');
    return gleich == std::string::npos ? std::string() : zeile.substr(0, gleich);
}

}  // namespace

bool Geheimdatei::lesen(const std::string& pfad, std::string& text, std::string& fehler) {
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0) {
        fehler = errno == ENOENT ? benannt(pfad) + " does not exist"
                                 : benannt(pfad) + " can not be read: " + std::strerror(errno);
        return false;
    }
    // Judged before opening, so that a file of another user is named as such and not merely
    // as unreadable; judged again on what was opened, in case it was swapped meanwhile.
    if (fehler = mangel(pfad, st); !fehler.empty()) return false;
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fehler = benannt(pfad) + " can not be read: " + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !(fehler = mangel(pfad, st)).empty()) {
        if (fehler.empty()) fehler = benannt(pfad) + " can not be read: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::string gelesen;
    const int grund = plattform::Dateizugriff::allesLesen(fd, gelesen);
    ::close(fd);
    if (grund != 0) {
        fehler = benannt(pfad) + " can not be read: " + std::strerror(grund);
        return false;
    }
    text = std::move(gelesen);
    return true;
}

bool Geheimdatei::schreiben(const std::string& pfad, const std::string& text, unsigned modus,
                            bool ersetzen, std::string& fehler) {
    return plattform::Dateiersatz::schreiben(pfad, text, modus, ersetzen, fehler);
}

bool Geheimdatei::ordnerAnlegen(const std::string& datei, std::string& fehler) {
    std::filesystem::path bisher;
    for (const auto& teil : std::filesystem::path(datei).parent_path()) {
        bisher /= teil;
        // Whatever is there, a dangling link or an entry that cannot be examined too, is
        // left as it is.
        struct stat st {};
        if (::lstat(bisher.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (::mkdir(bisher.c_str(), 0700) != 0 && errno != EEXIST) {
            fehler = benannt(bisher.string()) + " can not be made: " + std::strerror(errno);
            return false;
        }
        // The umask may have taken more than it should.
        ::chmod(bisher.c_str(), 0700);
    }
    return true;
}

std::string Geheimdatei::mitZeile(const std::string& text, const std::string& kopf,
                                  const std::string& name, const std::string& zeile) {
    // Every other line stays as written, a refused one too: the reader ignores it, and whoever
    // wrote it decides, not the next change of one name.
    std::string neu = text.empty() ? kopf : std::string();
    bool ersetzt = false;
    std::istringstream zeilen(text);
    std::string alt;
    while (std::getline(zeilen, alt)) {
        if (nameDerZeile(alt) == name) {
            // The name gets one line, where its first one was.
            if (!ersetzt) neu += zeile + "\n";
            ersetzt = true;
            continue;
        }
        neu += alt + "\n";
    }
    if (!ersetzt) neu += zeile + "\n";
    return neu;
}

}  // namespace zyklora::host
