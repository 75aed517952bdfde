#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/Passwortpruefung.h"

namespace zyklora::host {

/// What a remote viewer may do: nothing, watch the panel, or operate it too.
enum class VncRolle { Keine, Zuschauen, Bedienen };

/// The viewers who may see the panel over VNC, in an owner-only file ("Parameter/Viewers.ini"
/// of the panel folder): one "name=view:hash" or "name=operate:hash" a line, the hash Argon2id
/// (libsodium's crypto_pwhash_str), never a password; '#' and ';' lines are comments.
class VncZugang {
  public:
    explicit VncZugang(std::string datei);

    /// Reads the file (again when it changed since the last reading). False with a message
    /// naming the file when it is missing, a symbolic link, not a regular file, not owned by
    /// this process's user, open to group or others, or unreadable; then every check answers
    /// Keine.
    bool laden(std::string& fehler);
    /// The role of `name` with `passwort` after reading the file again; Keine for an unknown
    /// name, a wrong password, a refused line or file. Each check costs one Argon2id
    /// verification, so its time does not tell which names exist.
    VncRolle pruefen(const std::string& name, std::string_view passwort);
    /// Adds or changes a viewer under a lock ("Viewers.ini.lock" beside the file), writing the
    /// file owner-only (0600) in one step; only that viewer's line changes. False with a
    /// message (nothing changed) for a bad name, an empty password, the role Keine, a file
    /// laden() refuses, or one that cannot be written.
    bool setzen(const std::string& name, const std::string& passwort, VncRolle rolle,
                std::string& fehler);
    /// Number of valid viewers after the last laden().
    int anzahl() const;
    /// Lines the last reading refused (line number and why), once each.
    std::vector<std::string> hinweiseAbholen();
    /// The viewers file.
    const std::string& datei() const;
    /// The check of passwords, its dummy hash begun when this file was opened.
    const Passwortpruefung& pruefung() const { return pruefung_; }

    /// Why `name` cannot be a viewer's name ("" when it can): it must be 1 to 64 printable
    /// ASCII characters without '=', ':' or a space, and not start a comment ('#', ';').
    static std::string namensfehler(const std::string& name);

  private:
    struct Eintrag {
        VncRolle rolle;
        std::string hash;
    };
    /// Takes `text` as the file's content: the viewers and the notes on refused lines.
    void einlesen(const std::string& text);

    std::string datei_;
    bool sodiumBereit_;            // without it no hash is made or checked
    bool gelesenGueltig_ = false;  // the last reading was accepted
    std::string gelesen_;          // the file's text as last read, to see whether it changed
    std::map<std::string, Eintrag> zuschauer_;
    std::vector<std::string> hinweise_;
    Passwortpruefung pruefung_;
};

}  // namespace zyklora::host
