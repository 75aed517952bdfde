#include "platform/services/Dateiersatz.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/Dateizugriff.h"

namespace zyklora::plattform {

namespace {

// What comes between the file's name and the random part of its new files' names.
constexpr const char* Zwischen = ".neu-";
constexpr std::size_t Zufallsbytes = 8;

std::string ordnerVon(const std::string& pfad) {
    const std::size_t schraeg = pfad.rfind('/');
    if (schraeg == std::string::npos) return ".";
    return schraeg == 0 ? "/" : pfad.substr(0, schraeg);
}

std::string nameVon(const std::string& pfad) {
    const std::size_t schraeg = pfad.rfind('/');
    return schraeg == std::string::npos ? pfad : pfad.substr(schraeg + 1);
}

}  // namespace

bool Dateiersatz::schreiben(const std::string& pfad, const std::string& text, unsigned modus,
                            bool ersetzen, std::string& fehler) {
    const auto misslungen = [&](const std::string& was) {
        fehler = "'" + pfad + "' can not be written: " + was;
        return false;
    };
    // A name nobody can foresee, opened only if it is new: a link or file planted beside the
    // target is never written through.
    std::string neu;
    int fd = -1;
    for (int versuch = 0; fd < 0 && versuch < 16; ++versuch) {
        unsigned char zufall[Zufallsbytes];
        ssize_t n;
        // At boot the kernel may make it wait for its pool; a signal then is no failure.
        do n = ::getrandom(zufall, sizeof zufall, 0);
        while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(sizeof zufall))
            return misslungen("no random name for the new file");
        char hex[2 * sizeof zufall + 1];
        for (std::size_t i = 0; i < sizeof zufall; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", zufall[i]);
        neu = pfad + Zwischen + hex;
        fd = ::open(neu.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modus);
        if (fd < 0 && errno != EEXIST) return misslungen(std::strerror(errno));
    }
    if (fd < 0) return misslungen("no free name for the new file");
    // The umask may have taken more than it should; it never adds.
    errno = 0;
    int grund = 0;
    if (::fchmod(fd, modus) != 0 || !Dateizugriff::allesSchreiben(fd, text) || ::fsync(fd) != 0)
        grund = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && grund == 0) grund = errno;
    if (grund != 0) {
        ::unlink(neu.c_str());
        return misslungen(std::strerror(grund));
    }
    const int umbenannt =
        ersetzen ? std::rename(neu.c_str(), pfad.c_str())
                 : ::renameat2(AT_FDCWD, neu.c_str(), AT_FDCWD, pfad.c_str(), RENAME_NOREPLACE);
    if (umbenannt != 0) {
        const int grundUmbenennen = errno;
        ::unlink(neu.c_str());
        return misslungen(grundUmbenennen == EEXIST ? "it exists meanwhile and is kept"
                                                    : std::strerror(grundUmbenennen));
    }
    // The rename lasts through a power cut only once the folder is on disk too. The file is in
    // place already, so a folder that cannot be synced (some file systems refuse) is no failure.
    const int ordner = ::open(ordnerVon(pfad).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ordner >= 0) {
        ::fsync(ordner);
        ::close(ordner);
    }
    return true;
}

bool Dateiersatz::istNeueDatei(const std::string& pfad, const std::string& name) {
    const std::string anfang = nameVon(pfad) + Zwischen;
    if (name.size() != anfang.size() + 2 * Zufallsbytes ||
        name.compare(0, anfang.size(), anfang) != 0)
        return false;
    for (std::size_t i = anfang.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void Dateiersatz::aufraeumen(const std::string& pfad) {
    DIR* ordner = ::opendir(ordnerVon(pfad).c_str());
    if (ordner == nullptr) return;
    // Removing a name never follows it: a planted link goes, what it points to stays. A folder
    // of that name is not removed (unlinkat refuses it) and costs a write nothing, its name
    // being one of 2^64.
    while (const dirent* e = ::readdir(ordner))
        if (istNeueDatei(pfad, e->d_name)) ::unlinkat(::dirfd(ordner), e->d_name, 0);
    ::closedir(ordner);
}

}  // namespace zyklora::plattform
