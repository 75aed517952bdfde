#include "platform/services/Schluesseldatei.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/services/Dateiersatz.h"
#include "platform/services/Geheimdatei.h"

namespace zyklora::plattform {

std::optional<Aenderungslog::Schluessel> Schluesseldatei::laden(const std::string& pfad,
                                                                std::string& fehler) {
    const std::string benannt = "The change log's key file '" + pfad + "' ";
    if (sodium_init() < 0) {
        fehler = benannt + "can not be used: the hash library can not start";
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0 && errno == ENOENT) {
        Aenderungslog::Schluessel neu;
        randombytes_buf(neu.data(), neu.size());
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
    std::optional<std::string> zeile = geheimnisLesen(pfad, grund);
    if (!zeile) {
        fehler = benannt + grund;
        return std::nullopt;
    }
    Aenderungslog::Schluessel schluessel;
    std::size_t laenge = 0;
    const bool gelesen = zeile->size() == 2 * schluessel.size() &&
                         sodium_hex2bin(schluessel.data(), schluessel.size(), zeile->data(),
                                        zeile->size(), nullptr, &laenge, nullptr) == 0 &&
                         laenge == schluessel.size();
    sodium_memzero(zeile->data(), zeile->size());
    if (!gelesen) {
        sodium_memzero(schluessel.data(), schluessel.size());
        fehler = benannt + "holds no key of " + std::to_string(2 * schluessel.size()) +
                 " hex digits";
        return std::nullopt;
    }
    return schluessel;
}

}  // namespace zyklora::plattform
