#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zyklora::host {

/// The panel's users and their password levels 0 … 5, in "Parameter/Users.ini" of the panel
/// folder: one "name=level:hash" a line, the hash Argon2id (libsodium), never a password.
/// Failed log-ins are delayed more each time.
class Benutzerdatei {
  public:
    struct Anmeldung {
        bool ok = false;
        int stufe = 0;
        std::string meldung;
    };

    explicit Benutzerdatei(std::string datei);

    /// Adds or changes `name` with `passwort` and `stufe`, and writes the file atomically.
    /// False (with `fehler`) for a bad name, level or a file that cannot be written.
    bool setzen(const std::string& name, const std::string& passwort, int stufe,
                std::string& fehler);
    /// Checks a log-in; refused while the delay after the last failure runs.
    Anmeldung anmelden(const std::string& name, const std::string& passwort);
    /// Seconds until the next attempt is taken (0 when none waits).
    int wartezeit() const;

    const std::string& datei() const { return datei_; }

  private:
    struct Eintrag {
        int stufe;
        std::string hash;
    };
    void laden();
    bool speichern(std::string& fehler) const;

    std::string datei_;
    std::map<std::string, Eintrag> benutzer_;
    std::string attrappe_;  // hash checked for unknown names
    int fehlversuche_ = 0;
    std::chrono::steady_clock::time_point gesperrtBis_{};
};

}  // namespace zyklora::host
