/*
 * Parses an INI profile in a single pass at construction and answers lookups from memory
 * afterwards. The constructor fills sektionen_ in file order, duplicates included; text() searches
 * that list from the front, so the earlier of two equal names is the one found. ganzzahl and
 * schalter convert what text() returns anew on each call.
 */
#include "platform/services/ProfilDatei.h"

#include <cctype>
#include <fstream>

#include "platform/Textform.h"

namespace zyklora::plattform {

namespace {

// Line ends count as blanks around names and values.
const char* const Blanks = " \t\r\n";

}  // namespace

ProfilDatei::ProfilDatei(std::istream& eingabe) {
    // Taken before the first read, so a file that opens but is empty still counts as read.
    gelesen_ = static_cast<bool>(eingabe);
    std::string zeile;
    Sektion* aktuelle = nullptr;
    bool erste = true;
    while (std::getline(eingabe, zeile)) {
        if (erste && zeile.starts_with(Bytefolgemarke)) zeile.erase(0, Bytefolgemarke.size());
        erste = false;
        std::string z = ohneRand(zeile, Blanks);
        if (z.empty() || z[0] == ';') continue;
        if (z[0] == '[') {
            std::size_t zu = z.find(']');
            // In "[Net] x" the "]" is at 4, so three characters from 1 give "Net" and the rest is
            // dropped; without "]" the name runs to the line's end.
            std::string name =
                ohneRand(z.substr(1, zu == std::string::npos ? std::string::npos : zu - 1), Blanks);
            sektionen_.push_back({name, {}});
            // push_back may move the sections in memory, so the pointer is renewed after each one.
            aktuelle = &sektionen_.back();
            continue;
        }
        std::size_t gleich = z.find('=');
        if (aktuelle == nullptr || gleich == std::string::npos) continue;
        std::string wert = ohneRand(z.substr(gleich + 1), Blanks);
        // Blanks were dropped before the quotes, so blanks inside the quotes stay. One pair is
        // removed; a lone quote remains as text.
        if (wert.size() >= 2 && (wert.front() == '"' || wert.front() == '\'') &&
            wert.back() == wert.front())
            wert = wert.substr(1, wert.size() - 2);
        aktuelle->eintraege.push_back({ohneRand(z.substr(0, gleich), Blanks), wert});
    }
}

ProfilDatei ProfilDatei::ausDatei(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) return ProfilDatei();
    return ProfilDatei(datei);
}

std::optional<std::string> ProfilDatei::text(const std::string& sektion,
                                             const std::string& eintrag) const {
    for (const Sektion& s : sektionen_) {
        if (!gleichOhneGrossKlein(s.name, sektion)) continue;
        for (const Eintrag& e : s.eintraege) {
            if (gleichOhneGrossKlein(e.name, eintrag)) return e.wert;
        }
        // The search ends here even if a later section of the same name holds the entry.
        return std::nullopt;
    }
    return std::nullopt;
}

int64_t ProfilDatei::ganzzahl(const std::string& sektion, const std::string& eintrag,
                              int64_t vorgabe) const {
    std::optional<std::string> t = text(sektion, eintrag);
    if (!t) return vorgabe;
    std::size_t i = 0;
    bool negativ = false;
    if (i < t->size() && ((*t)[i] == '-' || (*t)[i] == '+')) negativ = (*t)[i++] == '-';
    uint32_t zahl = 0;
    for (; i < t->size() && std::isdigit(static_cast<unsigned char>((*t)[i])); ++i)
        zahl = zahl * 10u + static_cast<uint32_t>((*t)[i] - '0');
    // Negated modulo 2^32: "-1" gives 4294967295, so the int64_t result is not negative.
    if (negativ) zahl = 0u - zahl;
    return zahl;
}

std::optional<bool> ProfilDatei::schalter(const std::string& sektion,
                                          const std::string& eintrag) const {
    std::optional<std::string> t = text(sektion, eintrag);
    if (!t) return std::nullopt;
    for (const char* ja : {"true", "yes", "1", "on"})
        if (gleichOhneGrossKlein(*t, ja)) return true;
    for (const char* nein : {"false", "no", "0", "off"})
        if (gleichOhneGrossKlein(*t, nein)) return false;
    return std::nullopt;
}

}  // namespace zyklora::plattform
