#include "app/host/Passwortpruefung.h"

#include <sodium.h>

#include <system_error>

namespace zyklora::host {

namespace {

// A password nobody knows, hashed as the panel hashes every password it sets.
std::string attrappeMachen() {
    if (sodium_init() < 0) return {};
    unsigned char zufall[32];
    randombytes_buf(zufall, sizeof zufall);
    char hash[crypto_pwhash_STRBYTES];
    const bool gemacht = crypto_pwhash_str(hash, reinterpret_cast<const char*>(zufall),
                                           sizeof zufall, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
    sodium_memzero(zufall, sizeof zufall);
    return gemacht ? std::string(hash) : std::string();
}

}  // namespace

Passwortpruefung::Passwortpruefung() {
    try {
        attrappe_ = std::async(std::launch::async, attrappeMachen).share();
    } catch (const std::system_error&) {
        // No thread to be had: made here then, before any check as well.
        std::promise<std::string> sofort;
        sofort.set_value(attrappeMachen());
        attrappe_ = sofort.get_future().share();
    }
}

bool Passwortpruefung::brauchbar(const std::string& hash) {
    // needs_rehash decodes the whole string (parameters, salt, hash) and answers -1 when it
    // can not: a string verify would refuse at once, before any hashing.
    return hash.rfind("$argon2id$", 0) == 0 && hash.find('\0') == std::string::npos &&
           crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool Passwortpruefung::pruefen(const std::string* hash, std::string_view passwort) const {
    // Waited for by every check, known name or not: a check in the first moments after the
    // start takes longer for any name alike.
    const std::string& attrappe = attrappe_.get();
    const bool echt = hash != nullptr && brauchbar(*hash);
    const std::string& geprueft = echt ? *hash : attrappe;
    if (geprueft.empty()) return false;
    // An empty password may come without any bytes (a null pointer), which libsodium refuses.
    const char* bytes = passwort.empty() ? "" : passwort.data();
    const bool passt = crypto_pwhash_str_verify(geprueft.c_str(), bytes, passwort.size()) == 0;
    return passt && echt;
}

}  // namespace zyklora::host
