#include "app/host/Benutzerdatei.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "app/host/Geheimdatei.h"
#include "app/host/Schreibsperre.h"
#include "platform/Plattform.h"
#include "platform/Textform.h"
#include "platform/services/Dateiersatz.h"
#include "platform/services/Dateizugriff.h"

namespace zyklora::host {

namespace {

bool gueltigerName(const std::string& n) {
    if (n.empty() || n.size() > 32) return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// The file's text through one handle that never waits (a FIFO in its place would stop the
// panel) and is taken only when it is a regular file. 0 when read, else the errno (ENOENT when
// there is none, ELOOP for a link when links are not followed, EINVAL when it is no file).
int dateiLesen(const std::string& pfad, bool linkFolgen, std::string& text, unsigned& modus) {
    const int fd = ::open(pfad.c_str(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | (linkFolgen ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    struct stat st {};
    int grund = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    modus = static_cast<unsigned>(st.st_mode & 07777);
    text.clear();
    if (grund == 0) grund = plattform::Dateizugriff::allesLesen(fd, text);
    ::close(fd);
    return grund;
}

}  // namespace

Benutzerdatei::Benutzerdatei(std::string datei) : datei_(std::move(datei)) {
    if (sodium_init() < 0) return;
    laden();
}

bool Benutzerdatei::tippbar(char zeichen) {
    return zeichen >= ' ' && zeichen <= '~';
}

void Benutzerdatei::laden() {
    std::string text;
    unsigned modus = 0;
    const int grund = dateiLesen(datei_, true, text, modus);
    // A file that may exist (its folder cannot be searched) counts as one that cannot be read.
    if (grund != 0 && grund != ENOENT) {
        // Nobody logs in on a file that cannot be read, rather than on an old copy of it.
        if (!unlesbar_) hinweise_.push_back("'" + datei_ + "' can not be read; nobody can log in");
        unlesbar_ = true;
        benutzer_.clear();
        gelesen_.clear();
        return;
    }
    unlesbar_ = false;
    if (text == gelesen_) return;
    gelesen_ = text;
    std::istringstream zeilen(gelesen_);
    lesen(zeilen);
}

void Benutzerdatei::lesen(std::istream& zeilen) {
    benutzer_.clear();
    std::string zeile;
    int nummer = 0;
    while (std::getline(zeilen, zeile)) {
        ++nummer;
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        if (zeile.empty() || zeile[0] == '#') continue;
        const std::size_t gleich = zeile.find('='), doppel = zeile.find(':', gleich);
        const std::string wo = "'" + datei_ + "' line " + std::to_string(nummer) + ": ";
        if (gleich == std::string::npos || doppel == std::string::npos) {
            hinweise_.push_back(wo + "not name=level:hash; the line is ignored");
            continue;
        }
        const std::string name = zeile.substr(0, gleich);
        const std::string stufe = zeile.substr(gleich + 1, doppel - gleich - 1);
        if (!gueltigerName(name)) {
            hinweise_.push_back(wo + "the user name is not valid; the line is ignored");
            continue;
        }
        if (stufe.size() != 1 || stufe[0] < '0' || stufe[0] > '5') {
            hinweise_.push_back(wo + "the level '" + stufe + "' of '" + name +
                                "' is not 0 to 5; the user can not log in");
            continue;
        }
        std::string hash = zeile.substr(doppel + 1);
        if (!Passwortpruefung::brauchbar(hash)) {
            hinweise_.push_back(wo + "the hash of '" + name +
                                "' is not an Argon2id hash; the user can not log in");
            continue;
        }
        benutzer_[name] = {stufe[0] - '0', std::move(hash)};
    }
}

std::vector<std::string> Benutzerdatei::hinweiseAbholen() {
    std::vector<std::string> h;
    h.swap(hinweise_);
    return h;
}

bool Benutzerdatei::speichern(const std::string& text, unsigned modus, std::string& fehler) const {
    return plattform::Dateiersatz::schreiben(datei_, text, modus, true, fehler);
}

bool Benutzerdatei::setzen(const std::string& name, const std::string& passwort, int stufe,
                           std::string& fehler) {
    if (!gueltigerName(name)) {
        fehler = "a user name has 1 to 32 letters, digits, '_', '-' or '.'";
        return false;
    }
    if (stufe < 0 || stufe > 5) {
        fehler = "the password level must be 0 to 5";
        return false;
    }
    if (passwort.size() < 4 || !std::all_of(passwort.begin(), passwort.end(), tippbar)) {
        fehler =
            "a password has at least 4 characters, each a letter A-Z or a-z, a digit, a space or "
            "an ASCII symbol (the panel's on-screen keyboard types no others)";
        return false;
    }
    // Read, change and write under one lock, so that two runs at once keep both users.
    Schreibsperre sperre(datei_, 0644);
    if (!sperre.gehalten()) {
        fehler = "'" + datei_ + ".lock' can not be opened or locked; nothing was changed";
        return false;
    }
    // Every writer holds the lock: a new file beside it now is one a killed run left.
    plattform::Dateiersatz::aufraeumen(datei_);
    // Through a link the panel would read another file and write what it read, with this line,
    // over the link: the users file must be the file itself. What is checked is what is read,
    // through one handle, so nothing put in its place meanwhile is taken; the file keeps the
    // mode it has (an engineer may have closed it to others), a new one is readable by all.
    unsigned modus = 0644;
    std::string alt;
    const int grund = dateiLesen(datei_, false, alt, modus);
    if (grund == ELOOP) {
        fehler =
            "'" + datei_ + "' is a symbolic link; it must be the file itself; nothing was changed";
        return false;
    }
    if (grund == ENOENT) {
        modus = 0644;
    } else if (grund != 0) {
        // Writing now would replace the users nobody could read with this one alone.
        fehler = "'" + datei_ + "' exists but can not be read; nothing was changed";
        return false;
    }
    if (alt != gelesen_) {
        gelesen_ = alt;
        std::istringstream zeilen(gelesen_);
        lesen(zeilen);
    }
    unlesbar_ = false;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, passwort.c_str(), passwort.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        fehler = "the password can not be hashed (out of memory)";
        return false;
    }
    const std::string zeile = name + "=" + std::to_string(stufe) + ":" + hash;
    const std::string text = Geheimdatei::mitZeile(
        gelesen_,
        "# Users of the panel: name=level:Argon2id hash. Set with zyklora-panel --set-password.\n",
        name, zeile);
    if (!speichern(text, modus, fehler)) return false;
    benutzer_[name] = {stufe, hash};
    gelesen_ = text;
    return true;
}

int Benutzerdatei::wartezeit(const std::string& name) const {
    auto it = sperren_.find(name);
    if (it == sperren_.end()) return 0;
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= it->second.bis) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(it->second.bis - jetzt).count());
}

Benutzerdatei::Anmeldung Benutzerdatei::anmelden(const std::string& name,
                                                 std::string_view passwort) {
    Anmeldung a;
    if (int w = wartezeit(name); w > 0) {
        a.meldung = plattform::einsetzen(
            plattform::sprachtext("Panel.LoginWait", "Please wait %1 s before the next attempt."),
            {std::to_string(w)});
        return a;
    }
    laden();
    auto it = benutzer_.find(name);
    const bool bekannt = it != benutzer_.end();
    const bool passt = pruefung_.pruefen(bekannt ? &it->second.hash : nullptr, passwort) && bekannt;
    if (!passt) {
        const auto jetzt = std::chrono::steady_clock::now();
        // Names typed at random must not grow the table for ever; a known user's count stays.
        if (sperren_.size() > 256)
            std::erase_if(sperren_, [&](const auto& e) {
                return e.second.bis <= jetzt && benutzer_.count(e.first) == 0;
            });
        Sperre& sperre = sperren_[name];
        ++sperre.fehlversuche;
        const int sekunden = std::min(60, 1 << std::min(sperre.fehlversuche - 1, 6));
        sperre.bis = jetzt + std::chrono::seconds(sekunden);
        a.meldung = plattform::einsetzen(
            plattform::sprachtext("Panel.LoginWrong",
                                  "User name or password is wrong. Wait %1 s before the next "
                                  "attempt."),
            {std::to_string(sekunden)});
        return a;
    }
    sperren_.erase(name);
    a.ok = true;
    a.stufe = it->second.stufe;
    return a;
}

}  // namespace zyklora::host
