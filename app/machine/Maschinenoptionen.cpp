/*
 * Turns the command line into a filled Maschinenoptionen, or into one error text for the caller to
 * print. One pass over the arguments fills a local copy and checks each value by itself with the
 * small helpers in the unnamed namespace. What depends on several options together is checked
 * after the pass, so the order of the options on the command line doesn't matter. The first
 * failure ends the reading, and the caller's options are replaced only once everything has passed.
 */
#include "app/machine/Maschinenoptionen.h"


#include <charconv>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/services/Geheimdatei.h"
#include "platform/variables/Linienprotokoll.h"

namespace zyklora::maschine {

namespace {

namespace lp = plattform::Linienprotokoll;

// from_chars takes no leading blank or plus sign and reports overflow as an error. The end pointer
// must reach the end of the text, so "250ms" is refused although 250 was read. `ziel` changes only
// on success, which keeps a default intact.
bool zahlLesen(const std::string& option, const std::string& text, int minimum, int& ziel,
               std::string& fehler) {
    int wert = 0;
    auto [ende, fehlerCode] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehlerCode != std::errc() || ende != text.data() + text.size() || wert < minimum) {
        fehler = option + " takes a whole number of at least " + std::to_string(minimum) +
                 ", not '" + text + "'";
        return false;
    }
    ziel = wert;
    return true;
}

// A topic level: a designation or the root must not carry MQTT's separators or wildcards.
bool topicStufe(const std::string& text) {
    return !text.empty() && text.find_first_of("/+#") == std::string::npos;
}

// Splits at "/" and checks each level, so "halle/linie1" passes and "halle//linie1" fails on its
// empty middle level. The slash at the end needs the test up front: getline yields no empty last
// piece for it.
bool wurzelGut(const std::string& text) {
    if (text.empty() || text.front() == '/' || text.back() == '/') return false;
    std::istringstream ein(text);
    for (std::string stufe; std::getline(ein, stufe, '/');)
        if (!topicStufe(stufe)) return false;
    return true;
}

// The password is kept from other users (the panel's [Line] rule too).
bool passwortLesen(const std::string& datei, std::string& passwort, std::string& fehler) {
    std::string grund;
    // The reader reports its reason in `grund`; the message puts the option and the file name
    // before it.
    std::optional<std::string> gelesen = plattform::geheimnisLesen(datei, grund);
    if (!gelesen) {
        fehler = "--password-file " + datei + " " + grund;
        return false;
    }
    passwort = *gelesen;
    return true;
}

}  // namespace

bool Maschinenoptionen::lesen(const std::vector<std::string>& argumente,
                              Maschinenoptionen& optionen, bool& hilfe, std::string& fehler) {
    Maschinenoptionen o;
    hilfe = false;
    // The address stays text until the loop is over, so that the default and a given address go
    // through the same parsing.
    std::string brokerAdresse = "mqtt://127.0.0.1:1883", passwortDatei;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& option = argumente[i];
        // Moves `i` on to the value, so the loop's own step then goes past it. The next argument
        // is taken whatever it looks like: "--line --help" names a file "--help". `option` still
        // refers to the earlier element, so messages name the option and not its value.
        auto wert = [&](std::string& ziel) {
            if (i + 1 >= argumente.size()) {
                fehler = option + " needs a value";
                return false;
            }
            ziel = argumente[++i];
            return true;
        };
        auto zahl = [&](int minimum, int& ziel) {
            std::string text;
            return wert(text) && zahlLesen(option, text, minimum, ziel, fehler);
        };
        bool gut = true;
        if (option == "--help" || option == "-h") {
            // Leaves at once: later arguments are not looked at, the required --line is not asked
            // for and `optionen` stays untouched. The caller must therefore test `hilfe` before
            // using the options.
            hilfe = true;
            return true;
        } else if (option == "--line") {
            gut = wert(o.linie);
        } else if (option == "--broker") {
            gut = wert(brokerAdresse);
        } else if (option == "--ca") {
            gut = wert(o.broker.caDatei);
        } else if (option == "--cert") {
            gut = wert(o.broker.zertifikat);
        } else if (option == "--key") {
            gut = wert(o.broker.schluessel);
        } else if (option == "--user") {
            gut = wert(o.broker.benutzer);
        } else if (option == "--password-file") {
            gut = wert(passwortDatei);
        } else if (option == "--root") {
            gut = wert(o.wurzel);
            if (gut && !wurzelGut(o.wurzel)) {
                fehler = "--root '" + o.wurzel + "' is no topic root (levels without + or #)";
                gut = false;
            }
        } else if (option == "--machines") {
            std::string liste;
            gut = wert(liste);
            std::istringstream ein(liste);
            // "X7,AB" gives two designations. An empty piece in the middle, as in "X7,,AB", is
            // refused, while a comma at the end adds no piece.
            for (std::string bez; gut && std::getline(ein, bez, ',');) {
                if (!topicStufe(bez)) {
                    fehler = "--machines: '" + bez + "' is no machine designation";
                    gut = false;
                } else {
                    o.maschinen.push_back(bez);
                }
            }
            // An empty value runs through the loop without a piece. It has to fail here, because
            // an empty list means every machine of the line file.
            if (gut && o.maschinen.empty()) {
                fehler = "--machines names no machine";
                gut = false;
            }
        } else if (option == "--refuse") {
            std::string variable;
            gut = wert(variable);
            if (gut && !lp::variable(variable)) {
                fehler = "--refuse: '" + variable + "' is no machine variable";
                gut = false;
            }
            if (gut) o.verweigert.insert(variable);
        } else if (option == "--answer-late") {
            gut = zahl(0, o.spaetMs);
        } else if (option == "--never-answer") {
            o.nieAntworten = true;
        } else if (option == "--drop-after-requests") {
            gut = zahl(0, o.trennenNach);
        } else if (option == "--count-ms") {
            gut = zahl(0, o.zaehlMs);
        } else if (option == "--heartbeat-ms") {
            // The minimum is 1 here, whereas --count-ms accepts 0 to stand still: the heartbeat
            // has no setting for off.
            gut = zahl(1, o.herzschlagMs);
        } else {
            fehler = "unknown option '" + option + "'";
            gut = false;
        }
        if (!gut) return false;
    }
    if (o.linie.empty()) {
        fehler = "--line FILE is missing: the line file with the machines' presets";
        return false;
    }
    // Must come before the TLS checks: they read `o.broker.tls`, which no option in the loop sets.
    if (!plattform::brokerAdresseLesen(brokerAdresse, o.broker, fehler)) {
        fehler = "--broker: " + fehler;
        return false;
    }
    if (!o.broker.tls && (!o.broker.caDatei.empty() || !o.broker.zertifikat.empty() ||
                          !o.broker.schluessel.empty())) {
        fehler = "--ca, --cert and --key are for an mqtts:// broker only";
        return false;
    }
    if (o.broker.tls && o.broker.caDatei.empty()) {
        fehler = "an mqtts:// broker needs --ca FILE";
        return false;
    }
    // Unequal emptiness means that just one of the two was given; both or neither pass.
    if (o.broker.zertifikat.empty() != o.broker.schluessel.empty()) {
        fehler = "--cert and --key go together";
        return false;
    }
    // The file is read last, after the other checks have passed. A user without a password file is
    // accepted, the reverse is not.
    if (!passwortDatei.empty()) {
        if (o.broker.benutzer.empty()) {
            fehler = "--password-file needs --user";
            return false;
        }
        if (!passwortLesen(passwortDatei, o.broker.passwort, fehler)) return false;
    }
    // Only a complete, checked set reaches the caller; after a false return `optionen` is as it
    // was before.
    optionen = std::move(o);
    return true;
}

// The defaults named in this text are written out by hand. They must be changed together with the
// address in lesen() and the initial values of the struct's members.
std::string Maschinenoptionen::verwendung() {
    return "usage: zyklora-machine --line FILE [options]\n"
           "Serves the machines of a line file on an MQTT 5 broker.\n"
           "  --line FILE               the line file (presets, one section per machine)\n"
           "  --broker URL              mqtt://host:port or mqtts://host:port"
           " (default mqtt://127.0.0.1:1883)\n"
           "  --ca FILE --cert FILE --key FILE   TLS: CA file, optional client certificate\n"
           "  --user NAME               user name on the broker\n"
           "  --password-file FILE      its password (first line; readable by its owner only)\n"
           "  --root TOPICROOT          topic root (default zyklora)\n"
           "  --machines X7,AB          machines to serve (default: every one of the line file)\n"
           "  --heartbeat-ms MS         status republished every MS (default 1000)\n"
           "  --count-ms MS             DD actual values count every MS (default 1000; 0 off)\n"
           "Failure modes:\n"
           "  --refuse VARIABLE         answer \"refused\" to writes of VARIABLE (repeatable)\n"
           "  --answer-late MS          take each request up only MS late\n"
           "  --never-answer            ignore every request\n"
           "  --drop-after-requests N   after N requests drop the connection on the next one\n";
}

}  // namespace zyklora::maschine
