/*
 * Reads the panel's settings from an INI text; a value that does not fit leaves its default in
 * place and a note in `hinweise`. `ausOrdner` opens the file and hands it to `lesen`, which fills
 * the structure through `Leser` and `linieLesen`; `ausOrdner` then resolves the line's paths and
 * reads the password. A fault that makes the broker's settings unusable is not covered by a
 * default: it sets `unbrauchbar`, where the first reason stays. `zuletztGezeigtUebernehmen` works
 * on a structure already read.
 */
#include "platform/services/PanelEinstellungen.h"

#include "platform/services/Geheimdatei.h"


#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Presetregeln.h"
#include "platform/services/ProfilDatei.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::plattform {

namespace {

// Reads single entries into fields that already hold their default. A missing entry leaves the
// field alone silently, one that does not read leaves it alone with a note, so callers need no
// check of their own.
class Leser {
  public:
    Leser(const ProfilDatei& profil, const std::string& quelle, std::vector<std::string>& hinweise)
        : profil_(profil), quelle_(quelle), hinweise_(hinweise) {}

    void zahl(const char* sektion, const char* eintrag, int16_t& ziel, int minimum, int maximum) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        int wert = 0;
        auto [ende, fehler] = std::from_chars(t->data(), t->data() + t->size(), wert);
        // The whole text has to be the number: "12x" stops before its end, an empty entry gives an
        // error, and both leave a note. `from_chars` takes neither leading blanks nor a plus sign.
        if (fehler != std::errc() || ende != t->data() + t->size() || wert < minimum ||
            wert > maximum) {
            hinweis(sektion, eintrag, *t,
                    "a whole number from " + std::to_string(minimum) + " to " +
                        std::to_string(maximum));
            return;
        }
        // Loses nothing as long as the caller's `maximum` fits int16_t; 32767, the bound of
        // LogoutAfter, is the largest that does.
        ziel = static_cast<int16_t>(wert);
    }

    // One of `werte`; the page is designed for these widths only.
    void auswahl(const char* sektion, const char* eintrag, int16_t& ziel,
                 std::initializer_list<int> werte) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        int wert = 0;
        auto [ende, fehler] = std::from_chars(t->data(), t->data() + t->size(), wert);
        if (fehler != std::errc() || ende != t->data() + t->size() ||
            std::find(werte.begin(), werte.end(), wert) == werte.end()) {
            std::string erwartet;
            for (int w : werte) erwartet += (erwartet.empty() ? "" : ", ") + std::to_string(w);
            // Turns the last comma into a word: "800, 1024, 1280" becomes "800, 1024 or 1280". A
            // single value has no comma and stays as it is.
            const std::size_t letztes = erwartet.rfind(", ");
            if (letztes != std::string::npos) erwartet.replace(letztes, 2, " or ");
            hinweis(sektion, eintrag, *t, erwartet);
            return;
        }
        ziel = static_cast<int16_t>(wert);
    }

    void schalter(const char* sektion, const char* eintrag, bool& ziel) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        // The missing entry is already sorted out above, so no value here means a text that does
        // not read as a switch and gets a note.
        std::optional<bool> wert = profil_.schalter(sektion, eintrag);
        if (!wert) {
            hinweis(sektion, eintrag, *t, "true or false");
            return;
        }
        ziel = *wert;
    }

    std::optional<std::string> text(const std::string& sektion, const std::string& eintrag) {
        return profil_.text(sektion, eintrag);
    }

  private:
    void hinweis(const char* sektion, const char* eintrag, const std::string& wert,
                 const std::string& erwartet) {
        hinweise_.push_back(quelle_ + ": [" + sektion + "] " + eintrag + "='" + wert + "' is not " +
                            erwartet + "; the default is used");
    }

    const ProfilDatei& profil_;
    const std::string& quelle_;
    std::vector<std::string>& hinweise_;
};

// The host's name, which names the panel in the change log unless PanelName= does.
std::string hostName() {
    // Zero-filled and one byte larger than what `gethostname` may use, so a name cut off at the
    // limit still ends in a zero byte.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "panel";
    return name;
}

// "M" + n, the designation of a machine the settings do not name.
std::string vorgabeBezeichnung(int nummer) {
    std::string bez = "M";
    bez += std::to_string(nummer);
    return bez;
}

// A topic root or client id: no wildcards, no empty levels (it becomes part of topic names).
bool topicTeilGut(const std::string& t, bool ebenen) {
    if (t.empty() || t.size() > 200) return false;
    // A root may have several levels, so "werk/halle" passes with `ebenen` and fails without; the
    // MQTT wildcards + and # fail in both cases.
    if (t.find_first_of(ebenen ? "+#" : "+#/") != std::string::npos) return false;
    if (t.front() == '/' || t.back() == '/' || t.find("//") != std::string::npos) return false;
    // Unsigned, so the bytes of UTF-8 letters from 0x80 up are not taken for negative values and
    // refused as control characters.
    for (unsigned char c : t)
        if (c < 0x20) return false;
    return true;
}

void linieLesen(const ProfilDatei& profil, const std::string& quelle, Linieneinstellungen& l,
                std::vector<std::string>& hinweise) {
    auto text = [&](const char* eintrag) {
        std::optional<std::string> t = profil.text("Line", eintrag);
        return t ? *t : std::string();
    };
    // Keeps the first reason as the one the line reports, while each further fault still gets its
    // note, so one start shows them together.
    auto unbrauchbar = [&](const std::string& grund) {
        if (l.unbrauchbar.empty()) l.unbrauchbar = grund;
        hinweise.push_back(quelle + ": [Line] " + grund + "; the machine line is not reachable");
    };
    auto ms = [&](const char* eintrag, int& ziel, int minimum, int maximum) {
        std::optional<std::string> t = profil.text("Line", eintrag);
        if (!t || t->empty()) return;
        int wert = 0;
        auto [ende, fehler] = std::from_chars(t->data(), t->data() + t->size(), wert);
        if (fehler != std::errc() || ende != t->data() + t->size() || wert < minimum ||
            wert > maximum) {
            hinweise.push_back(quelle + ": [Line] " + eintrag + "='" + *t +
                               "' is not a whole number from " + std::to_string(minimum) +
                               " to " + std::to_string(maximum) + "; the default is used");
            return;
        }
        ziel = wert;
    };
    l.broker = text("Broker");
    // Without a broker the rest of the section is skipped, so faults in it leave no note and the
    // paths stay empty.
    if (l.broker.empty()) return;
    if (l.broker.rfind("mqtt://", 0) != 0 && l.broker.rfind("mqtts://", 0) != 0)
        unbrauchbar("Broker='" + l.broker + "' is neither mqtt://host:port nor mqtts://host:port");
    if (std::string w = text("TopicRoot"); !w.empty()) {
        if (topicTeilGut(w, true))
            l.wurzel = w;
        else
            unbrauchbar("TopicRoot='" + w + "' holds a wildcard, an empty level or a control "
                        "character");
    }
    l.benutzer = text("User");
    l.passwortDatei = text("PasswordFile");
    l.caDatei = text("CAFile");
    l.zertifikat = text("ClientCertificate");
    l.schluessel = text("ClientKey");
    // The entry's mere presence is enough, and the message does not repeat its value, so the
    // password does not reach the notes.
    if (profil.text("Line", "Password"))
        unbrauchbar("Password= is not taken from Panel.ini: put the password into a file of its "
                    "own and name it in PasswordFile=");
    if (!l.passwortDatei.empty() && l.benutzer.empty())
        unbrauchbar("PasswordFile= is set but User= is not");
    if (l.broker.rfind("mqtts://", 0) == 0 && l.caDatei.empty())
        unbrauchbar("mqtts:// needs CAFile= (the CA that signed the broker's certificate)");
    if (l.zertifikat.empty() != l.schluessel.empty())
        unbrauchbar("ClientCertificate= and ClientKey= go together");
    ms("WriteTimeoutMs", l.schreibFristMs, 100, 60000);
    ms("StaleMs", l.veraltetMs, 200, 3600000);
    if (std::string id = text("ClientId"); !id.empty()) {
        if (topicTeilGut(id, false) && id.size() <= 64)
            l.clientId = id;
        else
            unbrauchbar("ClientId='" + id + "' is longer than 64 characters or holds / + # or a "
                        "control character");
    }
}

// The password file: only its owner may read it; its first line is the password.
void passwortLesen(Linieneinstellungen& l, std::vector<std::string>& hinweise) {
    std::string grund;
    if (std::optional<std::string> passwort = geheimnisLesen(l.passwortDatei, grund)) {
        l.passwort = *passwort;
        return;
    }
    grund = "PasswordFile '" + l.passwortDatei + "' " + grund;
    if (l.unbrauchbar.empty()) l.unbrauchbar = grund;
    hinweise.push_back("[Line] " + grund + "; the machine line is not reachable");
}

}  // namespace

bool istRechtsNachLinksSprache(const std::string& sprache) {
    for (const char* rtl : {"ar", "he", "fa", "ur"})
        if (gleichOhneGrossKlein(sprache, rtl)) return true;
    return false;
}

PanelEinstellungen PanelEinstellungen::lesen(std::istream& eingabe, const std::string& quelle) {
    PanelEinstellungen e;
    ProfilDatei profil(eingabe);
    Leser leser(profil, quelle, e.hinweise);
    leser.zahl("Panel", "Machines", e.maschinenAnzahl, 1, 99);
    leser.zahl("Panel", "CurrentMachine", e.aktuelleMaschine, 1, 99);
    leser.auswahl("Panel", "Resolution", e.aufloesung, {800, 1024, 1280});
    leser.schalter("Panel", "BackgroundPicture", e.hintergrundGrafik);
    if (auto sprache = leser.text("Panel", "Language"); sprache && !sprache->empty())
        e.sprache = *sprache;
    // Set from the language before RightToLeft= is read: that entry wins when it is readable, and
    // the language's direction stays when it is missing or unreadable. Swapping the two would
    // discard the entry.
    e.rechtsNachLinks = istRechtsNachLinksSprache(e.sprache);
    leser.schalter("Panel", "RightToLeft", e.rechtsNachLinks);
    leser.schalter("Panel", "InputPermitted", e.bedienungErlaubt);
    leser.zahl("Panel", "StartLevel", e.startStufe, 0, Presetregeln::StufeMax);
    leser.zahl("Panel", "LogoutAfter", e.abmeldenNach, 0, 32767);
    leser.zahl("Panel", "ExitLevel", e.beendenStufe, 0, Presetregeln::StufeMax);
    if (auto name = leser.text("Panel", "PanelName"); name && !name->empty())
        e.panelName = *name;
    else
        e.panelName = hostName();
    leser.zahl("Panel", "ChangeLogMaxSize", e.aenderungslogMiB, 1, 4096);
    leser.schalter("Panel", "ReviewBeforeWrite", e.vorSchreibenPruefen);
    // Can be tested only now that both numbers are read, as each alone may go up to 99: Machines=3
    // with CurrentMachine=5 gives a note and machine 1.
    if (e.aktuelleMaschine > e.maschinenAnzahl) {
        e.hinweise.push_back(
            quelle + ": [Panel] CurrentMachine=" + std::to_string(e.aktuelleMaschine) +
            " is above Machines=" + std::to_string(e.maschinenAnzahl) + "; machine 1 is used");
        e.aktuelleMaschine = 1;
    }
    // Machine n ends up at index n - 1, which `bezeichnung` relies on. An entry that is present
    // but empty is kept empty, not replaced by "M" + n.
    for (int n = 1; n <= e.maschinenAnzahl; ++n) {
        std::optional<std::string> bez = leser.text("Machines", "Designation" + std::to_string(n));
        e.bezeichnungen.push_back(bez ? *bez : vorgabeBezeichnung(n));
    }
    linieLesen(profil, quelle, e.linie, e.hinweise);
    // With a broker each designation has to serve as a topic level, so a single one like "M1/2"
    // makes the line unusable for all machines; without a broker the names are not checked.
    if (!e.linie.broker.empty())
        for (const std::string& bez : e.bezeichnungen)
            if (!topicTeilGut(bez, false)) {
                std::string grund = "the designation '" + bez +
                                    "' can not be a topic level (empty, or holds / + #)";
                if (e.linie.unbrauchbar.empty()) e.linie.unbrauchbar = grund;
                e.hinweise.push_back(quelle + ": [Line] " + grund +
                                     "; the machine line is not reachable");
            }
    return e;
}

PanelEinstellungen PanelEinstellungen::ausOrdner(const std::string& panelOrdner) {
    std::string pfad = UmgebungsDienst::aufloesen(panelOrdner, "Parameter\\Panel.ini");
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        std::istringstream leer;
        // An empty text goes through `lesen` too, because some defaults are made there: the host's
        // name, the designation "M1" and the direction of the language.
        PanelEinstellungen e = lesen(leer, pfad);
        e.hinweise.push_back("Panel settings '" + pfad +
                             "' can not be read; the defaults are used");
        return e;
    }
    PanelEinstellungen e = lesen(datei, pfad);
    Linieneinstellungen& l = e.linie;
    if (l.broker.empty()) return e;
    // The files of the line live in the panel folder, wherever the panel was started.
    for (std::string* datei : {&l.passwortDatei, &l.caDatei, &l.zertifikat, &l.schluessel}) {
        // An absolute path is used as it stands, a missing one stays empty; the rest is looked up
        // relative to the panel folder.
        if (datei->empty() || datei->front() == '/') continue;
        std::string pfad = UmgebungsDienst::aufloesen(panelOrdner, *datei);
        // An unresolved path is stored empty below, so the password step skips it and adds no
        // second note.
        if (pfad.empty()) {
            std::string grund = "'" + *datei + "' names no file in the panel folder";
            if (l.unbrauchbar.empty()) l.unbrauchbar = grund;
            e.hinweise.push_back("[Line] " + grund + "; the machine line is not reachable");
        }
        *datei = pfad;
    }
    // Has to follow the loop, since it opens the path as resolved there.
    if (!l.passwortDatei.empty()) passwortLesen(l, e.hinweise);
    return e;
}

// Machine and language are judged apart, so one can be taken while the other is refused and keeps
// its present value. Needs the structure as `lesen` leaves it, because the machine is checked
// against `maschinenAnzahl`.
void PanelEinstellungen::zuletztGezeigtUebernehmen(
    int maschine, const std::string& sprache, const std::string& quelle,
    const std::function<bool(const std::string&)>& hatTabelle) {
    if (maschine >= 1 && maschine <= maschinenAnzahl) {
        aktuelleMaschine = static_cast<int16_t>(maschine);
    } else {
        hinweise.push_back(quelle + ": machine " + std::to_string(maschine) +
                           " shown last is not one of Machines=" +
                           std::to_string(maschinenAnzahl) + "; machine " +
                           std::to_string(aktuelleMaschine) + " is shown");
    }
    // The code becomes part of a file name: letters, digits and '-' or '_' only.
    const bool code = !sprache.empty() && sprache.size() <= 16 &&
                      std::all_of(sprache.begin(), sprache.end(), [](unsigned char c) {
                          return std::isalnum(c) != 0 || c == '-' || c == '_';
                      });
    // The form is tested first, so `hatTabelle` is not called with a text such as "../x".
    if (code && hatTabelle(sprache)) {
        // The same language keeps a RightToLeft= of Panel.ini; another one gets its own
        // direction, as when the operator switches to it.
        if (sprache != this->sprache) rechtsNachLinks = istRechtsNachLinksSprache(sprache);
        this->sprache = sprache;
    } else {
        hinweise.push_back(quelle + ": the language '" + sprache +
                           "' shown last has no table in the panel folder; '" + this->sprache +
                           "' is shown");
    }
}

std::string PanelEinstellungen::bezeichnung(int nummer) const {
    // A number outside the list gets the made-up default instead of an error: with three
    // designations, 4 gives "M4".
    if (nummer >= 1 && nummer <= static_cast<int>(bezeichnungen.size()))
        return bezeichnungen[nummer - 1];
    return vorgabeBezeichnung(nummer);
}

}  // namespace zyklora::plattform
