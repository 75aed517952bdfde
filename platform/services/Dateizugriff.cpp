/*
 * Moves a whole text through a file descriptor, repeating the system call until all bytes are
 * through, since one call may handle only a part.
 */
#include "platform/services/Dateizugriff.h"

#include <unistd.h>

#include <cerrno>

namespace zyklora::plattform {

bool Dateizugriff::allesSchreiben(int fd, const std::string& text) {
    for (std::size_t geschrieben = 0; geschrieben < text.size();) {
        const ssize_t n = ::write(fd, text.data() + geschrieben, text.size() - geschrieben);
        if (n < 0 && errno == EINTR) continue;
        // What was written before the failure stays in the file; the caller has to discard it.
        if (n <= 0) return false;
        geschrieben += static_cast<std::size_t>(n);
    }
    return true;
}

int Dateizugriff::allesLesen(int fd, std::string& text) {
    text.clear();
    char puffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        text.append(puffer, static_cast<std::size_t>(n));
    }
}

}  // namespace zyklora::plattform
