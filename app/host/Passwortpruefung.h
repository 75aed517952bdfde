#pragma once

#include <future>
#include <string>
#include <string_view>

namespace zyklora::host {

/// Checks a password against a stored Argon2id hash at the same cost whatever is stored: a
/// missing hash (an unknown name) or one that is malformed or of another kind is checked
/// against a dummy hash of the parameters the panel writes, and then refused. The dummy is
/// begun at construction on a thread of its own, so that the panel's start does not wait for
/// it; every check waits for it first, whatever the name, so that none pays for it alone.
class Passwortpruefung {
  public:
    /// Begins the dummy hash (one Argon2id hashing, as long as a check).
    Passwortpruefung();
    Passwortpruefung(const Passwortpruefung&) = delete;
    Passwortpruefung& operator=(const Passwortpruefung&) = delete;

    /// True when `passwort` matches `hash`; false after one verification for a null, malformed
    /// or not Argon2id `hash`, and at once only when no dummy could be made.
    bool pruefen(const std::string* hash, std::string_view passwort) const;
    /// The hash checked when there is none usable, once made ("" when libsodium or memory
    /// failed).
    const std::string& attrappe() const { return attrappe_.get(); }
    /// True when `hash` is an Argon2id hash string libsodium can check.
    static bool brauchbar(const std::string& hash);

  private:
    std::shared_future<std::string> attrappe_;
};

}  // namespace zyklora::host
