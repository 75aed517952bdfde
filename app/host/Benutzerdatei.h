#pragma once

#include <chrono>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/Passwortpruefung.h"

namespace zyklora::host {

/// The panel's users and their password levels 0 … 5, in "Parameter/Users.ini" of the panel
/// folder: one "name=level:hash" a line, the hash Argon2id (libsodium), never a password.
/// The file is read again when it changed, so users set meanwhile log in without a restart.
/// Failed log-ins delay the next one of the same user name more each time.
class Benutzerdatei {
  public:
    struct Anmeldung {
        bool ok = false;
        int stufe = 0;
        std::string meldung;
    };

    explicit Benutzerdatei(std::string datei);

    /// Adds or changes `name` with `passwort` and `stufe`, and writes the file atomically under
    /// a lock ("Users.ini.lock" beside it): only that user's line changes, every other line
    /// (comments and refused lines too) stays as it is. False (with `fehler`, nothing changed)
    /// for a bad name, level or password (one the panel's keyboard cannot type), a file that
    /// cannot be read or written, or a symbolic link in its place (never written through).
    bool setzen(const std::string& name, const std::string& passwort, int stufe,
                std::string& fehler);
    /// Checks a log-in; refused while the delay after the last failure of `name` runs. Every
    /// check costs one Argon2id verification (an unknown name and a user whose hash is unusable
    /// too), so its time does not tell which names exist.
    Anmeldung anmelden(const std::string& name, std::string_view passwort);
    /// Seconds until the next attempt for `name` is taken (0 when none waits).
    int wartezeit(const std::string& name) const;
    /// Takes the users from `eingabe`, a users file's text, in place of those read before; lines
    /// it refuses leave notes as the file's do.
    void lesen(std::istream& eingabe);
    /// What the last reading refused (lines with a bad name or level), once each.
    std::vector<std::string> hinweiseAbholen();
    /// True for a character the panel's on-screen keyboard can type: printable ASCII.
    static bool tippbar(char zeichen);

    const std::string& datei() const { return datei_; }
    /// The check of passwords, its dummy hash begun when this file was opened.
    const Passwortpruefung& pruefung() const { return pruefung_; }

  private:
    struct Eintrag {
        int stufe;
        std::string hash;
    };
    struct Sperre {
        int fehlversuche = 0;
        std::chrono::steady_clock::time_point bis{};
    };
    void laden();
    bool speichern(const std::string& text, unsigned modus, std::string& fehler) const;

    std::string datei_;
    std::string gelesen_;  // the file's text as last read, to see whether it changed
    bool unlesbar_ = false;
    std::map<std::string, Eintrag> benutzer_;
    std::vector<std::string> hinweise_;
    Passwortpruefung pruefung_;
    std::map<std::string, Sperre> sperren_;
};

}  // namespace zyklora::host
