/*
 * Holds one language's key=text lines and answers lookups from them, handing a key it lacks to a
 * fallback table. Keys go through klein both when stored and when asked for, so the two sides meet
 * whatever their case. ausOrdner resolves the file inside the panel folder, reads it and attaches
 * the English table. A lookup changes only the set of keys already reported missing.
 */
#include "platform/services/SprachTabelle.h"

#include <algorithm>
#include <fstream>

#include "platform/Textform.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::plattform {

SprachTabelle::SprachTabelle(std::string sprache, bool rechtsNachLinks)
    : sprache_(std::move(sprache)), rechtsNachLinks_(rechtsNachLinks) {}

SprachTabelle::SprachTabelle(std::string sprache, bool rechtsNachLinks, std::istream& eingabe)
    : SprachTabelle(std::move(sprache), rechtsNachLinks) {
    lesen(eingabe);
}

SprachTabelle SprachTabelle::ausOrdner(const std::string& panelOrdner, const std::string& sprache,
                                       bool rechtsNachLinks) {
    SprachTabelle tabelle(sprache, rechtsNachLinks);
    // A code that would lead out of the folder resolves to an empty path. That does not open, so
    // the table stays empty and gelesen() stays false.
    std::string pfad = UmgebungsDienst::aufloesen(panelOrdner, "Texte\\" + sprache + ".txt");
    std::ifstream datei(pfad, std::ios::binary);
    if (datei) tabelle.lesen(datei);
    // The function calls itself with "en" here, and this test ends the recursion after one level.
    if (!gleichOhneGrossKlein(sprache, ErsatzSprache))
        tabelle.setzeErsatz(
            std::make_shared<SprachTabelle>(ausOrdner(panelOrdner, ErsatzSprache, false)));
    return tabelle;
}

void SprachTabelle::lesen(std::istream& eingabe) {
    gelesen_ = true;
    std::string zeile;
    bool erste = true;
    while (std::getline(eingabe, zeile)) {
        // A byte order mark left in place would become part of the first key, which no lookup
        // would then match.
        if (erste && zeile.starts_with(Bytefolgemarke)) zeile.erase(0, Bytefolgemarke.size());
        erste = false;
        // The file is opened in binary mode, so Windows line ends leave a '\r' that would
        // otherwise end each text.
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        if (zeile.empty() || zeile[0] == '#') continue;
        std::size_t gleich = zeile.find('=');
        // Only the first '=' divides: "a=b=c" gives key "a" and text "b=c". A line without '=' or
        // without a key is skipped.
        if (gleich == std::string::npos || gleich == 0) continue;
        // The first text of a key wins, as in the other tables of the panel.
        texte_.emplace(klein(zeile.substr(0, gleich)), zeile.substr(gleich + 1));
    }
}

std::optional<std::string> SprachTabelle::text(const std::string& schluessel) const {
    auto it = texte_.find(klein(schluessel));
    if (it == texte_.end()) {
        // The insert succeeds only the first time, which keeps the report to one per key. Without
        // a handler nothing is marked, so one set later still hears of the key.
        if (fehlend_ && schluessel != "-" && gemeldet_.insert(klein(schluessel)).second)
            fehlend_(schluessel);
        return ersatz_ ? ersatz_->text(schluessel) : std::nullopt;
    }
    return it->second;
}

}  // namespace zyklora::plattform
