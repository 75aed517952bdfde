#include "app/host/Schreibsperre.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zyklora::host {

Schreibsperre::Schreibsperre(const std::string& datei, unsigned modus) {
    const std::string pfad = datei + ".lock";
    fd_ = ::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, modus);
    // A lock file another user made may still be locked for reading.
    if (fd_ < 0) fd_ = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Schreibsperre::~Schreibsperre() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zyklora::host
