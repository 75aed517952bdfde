#pragma once

#include <string>
#include <string_view>

namespace zyklora::host {

/// Checks a password against a stored Argon2id hash at the same cost whatever is stored: a
/// missing hash (an unknown name) or one that is malformed or of another kind is checked
/// against a dummy hash of the parameters the panel writes, and then refused. The dummy is
/// made here, at construction, so that no check pays for it.
class Passwortpruefung {
  public:
    /// Makes the dummy hash (costs one Argon2id hashing).
    Passwortpruefung();
    Passwortpruefung(const Passwortpruefung&) = delete;
    Passwortpruefung& operator=(const Passwortpruefung&) = delete;

    /// True when `passwort` matches `hash`; false after one verification for a null, malformed
    /// or not Argon2id `hash`, and at once only when no dummy could be made.
    bool pruefen(const std::string* hash, std::string_view passwort) const;
    /// The hash checked when there is none usable ("" when libsodium or memory failed).
    const std::string& attrappe() const { return attrappe_; }
    /// True when `hash` is an Argon2id hash string libsodium can check.
    static bool brauchbar(const std::string& hash);

  private:
    std::string attrappe_;
};

}  // namespace zyklora::host
