/*
 * Keeps the VNC viewers of the panel in a text file and decides what role a login gets. A login
 * runs through laden(), which parses only a text that differs from gelesen_, and then through the
 * password check; a refused file empties the viewer map. setzen() changes one line under a lock
 * and parses the text it wrote, so this object knows the change at once. Parsing does not fail as
 * a whole: a bad line leaves a note in hinweise_, and the other names stay usable.
 */
#include "app/host/VncZugang.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>

#include "app/host/Geheimdatei.h"
#include "app/host/Schreibsperre.h"
#include "platform/services/Dateiersatz.h"

namespace zyklora::host {

namespace {

const char* wort(VncRolle rolle) {
    return rolle == VncRolle::Bedienen ? "operate" : "view";
}

// An empty line counts as blank too, because all_of holds for an empty range.
bool leer(const std::string& zeile) {
    return std::all_of(zeile.begin(), zeile.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

}  // namespace

// sodium_init() gives 1 when the library was initialised before, so only a negative result means
// failure.
VncZugang::VncZugang(std::string datei)
    : datei_(std::move(datei)), sodiumBereit_(sodium_init() >= 0) {}

std::string VncZugang::namensfehler(const std::string& name) {
    if (name.empty()) return "a viewer's name must not be empty";
    if (name.size() > 64) return "a viewer's name has at most 64 characters";
    // Bytes of UTF-8 letters fail this test whether char is signed (they are below ' ') or
    // unsigned (above '~').
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c <= '~'; }))
        return "a viewer's name has printable ASCII characters only, and no space";
    // einlesen() cuts at the first '='. The name "a=b" would be stored as "a=b=view:..." and come
    // back as the name "a" with the role "b=view".
    if (name.find_first_of("=:") != std::string::npos)
        return "a viewer's name must not contain '=' or ':'";
    if (name[0] == '#' || name[0] == ';')
        return "a viewer's name must not start with '#' or ';' (such lines are comments)";
    return {};
}

// Replaces the viewers but adds to hinweise_, so notes from earlier readings wait there until they
// are fetched.
void VncZugang::einlesen(const std::string& text) {
    gelesen_ = text;
    zuschauer_.clear();
    std::map<std::string, int> ersteZeile;
    std::set<std::string> doppelt;
    std::istringstream zeilen(text);
    std::string zeile;
    int nummer = 0;
    while (std::getline(zeilen, zeile)) {
        ++nummer;
        // getline removes only the '\n'; in a file with CRLF line ends the '\r' would otherwise
        // become part of the hash.
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        if (leer(zeile) || zeile[0] == '#' || zeile[0] == ';') continue;
        const std::string wo = "'" + datei_ + "' line " + std::to_string(nummer) + ": ";
        const std::size_t gleich = zeile.find('=');
        // For "pult1=view:$argon2id$..." gleich is 5 and doppel 10, so the role is the 4
        // characters from 6 and the hash starts at 11. Later '=' signs in the hash do no harm. A
        // ':' before the '=' stays in the name, which namensfehler() then refuses.
        const std::size_t doppel = gleich == std::string::npos ? gleich : zeile.find(':', gleich);
        if (doppel == std::string::npos) {
            hinweise_.push_back(wo + "not name=view:hash or name=operate:hash; the line is ignored");
            continue;
        }
        const std::string name = zeile.substr(0, gleich);
        if (const std::string warum = namensfehler(name); !warum.empty()) {
            hinweise_.push_back(wo + warum + "; the line is ignored");
            continue;
        }
        // Two lines for one name: whichever was meant, guessing could grant the wrong one.
        if (auto [erste, neu] = ersteZeile.emplace(name, nummer); !neu) {
            hinweise_.push_back(wo + "'" + name + "' is given on line " +
                                std::to_string(erste->second) +
                                " already; it can not log in until one line is left");
            doppelt.insert(name);
            continue;
        }
        const std::string rolle = zeile.substr(gleich + 1, doppel - gleich - 1);
        const std::string hash = zeile.substr(doppel + 1);
        if (rolle != "view" && rolle != "operate") {
            hinweise_.push_back(wo + "the role '" + rolle + "' of '" + name +
                                "' is not view or operate; it can not log in");
            continue;
        }
        if (!Passwortpruefung::brauchbar(hash)) {
            hinweise_.push_back(wo + "the hash of '" + name +
                                "' is not an Argon2id hash; it can not log in");
            continue;
        }
        zuschauer_[name] = {rolle == "operate" ? VncRolle::Bedienen : VncRolle::Zuschauen, hash};
    }
    // The first line of a repeated name may have entered its viewer before the second was met, so
    // it is taken out again here.
    for (const std::string& name : doppelt) zuschauer_.erase(name);
}

bool VncZugang::laden(std::string& fehler) {
    std::string text;
    if (!Geheimdatei::lesen(datei_, text, fehler)) {
        // Nobody logs in on a file that is refused now, rather than on what it held before.
        fehler += "; no viewer can log in";
        // Flag and text are reset together with the viewers, so a file that comes back unchanged
        // is parsed again.
        gelesenGueltig_ = false;
        gelesen_.clear();
        zuschauer_.clear();
        return false;
    }
    // Skipping an unchanged text also keeps its notes from being added again at every login.
    if (!gelesenGueltig_ || text != gelesen_) einlesen(text);
    gelesenGueltig_ = true;
    return true;
}

VncRolle VncZugang::pruefen(const std::string& name, std::string_view passwort) {
    if (!sodiumBereit_) return VncRolle::Keine;
    std::string fehler;
    const bool gelesen = laden(fehler);
    const auto it = gelesen ? zuschauer_.find(name) : zuschauer_.end();
    const bool bekannt = it != zuschauer_.end();
    // An unknown name goes through the check with a null hash instead of returning early. The role
    // needs bekannt as well, since `it` may be end().
    const bool passt = pruefung_.pruefen(bekannt ? &it->second.hash : nullptr, passwort);
    return passt && bekannt ? it->second.rolle : VncRolle::Keine;
}

bool VncZugang::setzen(const std::string& name, const std::string& passwort, VncRolle rolle,
                       std::string& fehler) {
    if (fehler = namensfehler(name); !fehler.empty()) return false;
    if (passwort.empty()) {
        fehler = "a viewer's password must not be empty";
        return false;
    }
    // wort() has no word for Keine and would write it as "view".
    if (rolle == VncRolle::Keine) {
        fehler = "a viewer may view or operate; to take a viewer's access, remove its line from '" +
                 datei_ + "'";
        return false;
    }
    // Read, change and write under one lock, so that two writers at once keep both viewers.
    Schreibsperre sperre(datei_, 0600);
    if (!sperre.gehalten()) {
        fehler = "'" + datei_ + ".lock' can not be opened or locked; nothing was changed";
        return false;
    }
    // Every writer holds the lock: a new file beside it now is one a killed run left.
    plattform::Dateiersatz::aufraeumen(datei_);
    struct stat st {};
    // lstat() does not follow links, so a dangling link counts as present and goes to the reading
    // below. Errors other than ENOENT do too, rather than passing for a new file.
    const bool fehlt = ::lstat(datei_.c_str(), &st) != 0 && errno == ENOENT;
    std::string alt;
    // Writing over a refused file would pass its lines on as if they had been accepted.
    if (!fehlt && !Geheimdatei::lesen(datei_, alt, fehler)) {
        fehler += "; nothing was changed";
        return false;
    }
    char hash[crypto_pwhash_STRBYTES];
    // sodiumBereit_ is tested first, so no hash is attempted without the library. The result is a
    // terminated string with its own random salt, so the same password gives a different line each
    // time.
    if (!sodiumBereit_ ||
        crypto_pwhash_str(hash, passwort.data(), passwort.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        fehler = "the password can not be hashed (out of memory or no libsodium); nothing was changed";
        return false;
    }
    const std::string neu = Geheimdatei::mitZeile(
        alt,
        "# Viewers of the panel over VNC: name=view:hash or name=operate:hash, the hash\n"
        "# Argon2id. The file must be the owner's alone (chmod 600).\n",
        name, name + "=" + wort(rolle) + ":" + hash);
    // A file that appears meanwhile is someone's and is kept.
    if (!Geheimdatei::schreiben(datei_, neu, 0600, !fehlt, fehler)) {
        fehler += "; nothing was changed";
        return false;
    }
    // gelesen_ now equals the written text, so the next laden() has nothing to parse unless
    // someone else changed the file.
    einlesen(neu);
    gelesenGueltig_ = true;
    return true;
}

// Does not read the file; it counts what the last laden() or setzen() left.
int VncZugang::anzahl() const {
    return static_cast<int>(zuschauer_.size());
}

// The swap empties hinweise_, so a note is handed out once.
std::vector<std::string> VncZugang::hinweiseAbholen() {
    std::vector<std::string> h;
    h.swap(hinweise_);
    return h;
}

const std::string& VncZugang::datei() const {
    return datei_;
}

}  // namespace zyklora::host
