/*
 * Loads the change log's secret key from a file of hex digits, making a random key first if
 * nothing exists at the path. A key just written is read back through the same checks as an old
 * one, so laden returns what the file holds. Text buffers that held the key are overwritten with
 * zeros once used, and each refusal gives a reason that laden puts into its message.
 */
#include "platform/services/Schluesseldatei.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/Dateiersatz.h"
#include "platform/services/Dateizugriff.h"
#include "platform/services/Geheimdatei.h"

namespace zyklora::plattform {

namespace {

// The key's line, read through one handle that is checked before a byte is read: whoever
// could put a link, a file of another user or a second name of the file in its place could
// give the panel a key they know, and write a log that verifies. Empty and `grund` on refusal.
std::optional<std::string> schluesselzeileLesen(const std::string& pfad, std::string& grund) {
    // O_NOFOLLOW makes a link in the last path component fail with ELOOP; O_NONBLOCK keeps a FIFO
    // from blocking the open until a writer comes.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        grund = errno == ELOOP ? "is a link: the key must be a file of its own"
                               : "can not be read";
        return std::nullopt;
    }
    std::string text;
    // A lambda, so that each failed check returns its reason yet still passes the one close below.
    // Reading comes last, after owner, mode and link count were accepted.
    grund = [&]() -> std::string {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "is no plain file";
        if (st.st_uid != ::geteuid())
            return "belongs to another user: the key must be the panel user's own";
        if (std::string g = fuerAndereLesbar(st.st_mode); !g.empty()) return g;
        if (st.st_nlink != 1)
            return "has another name too (a hard link): the key must be a file of its own";
        if (Dateizugriff::allesLesen(fd, text) != 0) return "can not be read";
        return {};
    }();
    ::close(fd);
    if (!grund.empty()) {
        // A read that failed midway may have left part of the key here.
        sodium_memzero(text.data(), text.size());
        return std::nullopt;
    }
    // Without a line end, find gives npos and the whole text is the line. The copy returned is the
    // caller's to wipe.
    std::string zeile = text.substr(0, text.find('\n'));
    sodium_memzero(text.data(), text.size());
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    return zeile;
}

}  // namespace

std::optional<Aenderungslog::Schluessel> Schluesseldatei::laden(const std::string& pfad,
                                                                std::string& fehler) {
    const std::string benannt = "The change log's key file '" + pfad + "' ";
    // A negative result alone is failure; 1 means the library was already started.
    if (sodium_init() < 0) {
        fehler = benannt + "can not be used: the hash library can not start";
        return std::nullopt;
    }
    struct stat st {};
    // lstat sees a dangling link as present, so it is refused on reading instead of being taken
    // for a missing file. Errors other than ENOENT make no key either.
    if (::lstat(pfad.c_str(), &st) != 0 && errno == ENOENT) {
        Aenderungslog::Schluessel neu;
        randombytes_buf(neu.data(), neu.size());
        // Two digits per byte and the terminating zero that sodium_bin2hex writes.
        char hex[2 * Aenderungslog::Schluessellaenge + 1];
        sodium_bin2hex(hex, sizeof hex, neu.data(), neu.size());
        std::string text = std::string(hex) + "\n";
        std::string grund;
        const bool geschrieben = Dateiersatz::schreiben(pfad, text, 0600, false, grund);
        sodium_memzero(hex, sizeof hex);
        sodium_memzero(text.data(), text.size());
        // Made by another process meanwhile: that one's key holds for both.
        if (!geschrieben && ::lstat(pfad.c_str(), &st) != 0) {
            fehler = grund;
            return std::nullopt;
        }
    }
    std::string grund;
    std::optional<std::string> zeile = schluesselzeileLesen(pfad, grund);
    if (!zeile) {
        fehler = benannt + grund;
        return std::nullopt;
    }
    Aenderungslog::Schluessel schluessel;
    std::size_t laenge = 0;
    // The length must fit exactly and no characters are ignored, so a blank or a stray letter
    // refuses the key instead of shortening it.
    const bool gelesen = zeile->size() == 2 * schluessel.size() &&
                         sodium_hex2bin(schluessel.data(), schluessel.size(), zeile->data(),
                                        zeile->size(), nullptr, &laenge, nullptr) == 0 &&
                         laenge == schluessel.size();
    sodium_memzero(zeile->data(), zeile->size());
    if (!gelesen) {
        // Decoding may have filled part of the key before it failed.
        sodium_memzero(schluessel.data(), schluessel.size());
        fehler = benannt + "holds no key of " + std::to_string(2 * schluessel.size()) +
                 " hex digits";
        return std::nullopt;
    }
    return schluessel;
}

}  // namespace zyklora::plattform
