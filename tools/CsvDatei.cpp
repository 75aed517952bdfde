/*
 * Splits separated text into numbered records and writes single records back out. A caller that
 * does not know the separator asks `trennzeichen` first and passes the answer to `lesen`; both
 * start behind a byte-order mark and both take separators and line ends inside double quotes as
 * content. Nothing is kept from one call to the next.
 */
#include "tools/CsvDatei.h"

#include "platform/Textform.h"

namespace zyklora::werkzeug {

namespace {

std::size_t anfang(std::string_view text) {
    return text.starts_with(plattform::Bytefolgemarke) ? plattform::Bytefolgemarke.size() : 0;
}

}  // namespace

std::optional<char> CsvDatei::trennzeichen(std::string_view text) {
    bool komma = false, semikolon = false, inAnfuehrung = false, inhalt = false;
    for (std::size_t i = anfang(text); i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote inside quotes leaves and enters them again: the same for this count.
        if (c == '"')
            inAnfuehrung = !inAnfuehrung;
        else if (inAnfuehrung)
            continue;
        // Empty lines before the first record are no record, as `lesen` skips them.
        else if (c == '\n' || c == '\r') {
            // Only the first record decides; a ';' in a later row has no say.
            if (inhalt) break;
            continue;
        } else if (c == ',')
            komma = true;
        else if (c == ';')
            semikolon = true;
        inhalt = true;
    }
    if (komma && semikolon) return std::nullopt;
    // A header with neither separator, such as a single column, gives ','.
    return semikolon ? ';' : ',';
}

std::vector<CsvDatei::Zeile> CsvDatei::lesen(std::string_view text, char trenner,
                                             std::string& fehler) {
    std::vector<Zeile> zeilen;
    Zeile aktuell{1, {}};
    std::string feld;
    bool inAnfuehrung = false, hatInhalt = false;
    int zeile = 1;
    for (std::size_t i = anfang(text); i < text.size(); ++i) {
        char c = text[i];
        if (inAnfuehrung) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                feld += '"';
                ++i;
            } else if (c == '"') {
                inAnfuehrung = false;
            } else {
                // Counting '\n' alone makes a CRLF inside quotes one line.
                if (c == '\n') ++zeile;
                feld += c;
            }
            continue;
        }
        if (c == '"') {
            inAnfuehrung = true;
            // Set by the quote itself, so a line holding just "" is a record with one empty field,
            // not an empty line.
            hatInhalt = true;
        } else if (c == trenner) {
            aktuell.felder.push_back(feld);
            feld.clear();
            hatInhalt = true;
        } else if (c == '\n' || c == '\r') {
            // Takes CRLF as one line end; otherwise the '\n' would count a second line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (hatInhalt || !feld.empty()) {
                aktuell.felder.push_back(feld);
                zeilen.push_back(aktuell);
            }
            feld.clear();
            hatInhalt = false;
            aktuell = Zeile{++zeile, {}};
        } else {
            feld += c;
        }
    }
    if (inAnfuehrung) {
        // Names the line the record starts on. `fehler` is written only here, so callers that test
        // it must pass it in empty.
        fehler = "line " + std::to_string(aktuell.nummer) + ": a quoted field is not closed";
        return {};
    }
    // The last record may lack a line end.
    if (hatInhalt || !feld.empty()) {
        aktuell.felder.push_back(feld);
        zeilen.push_back(aktuell);
    }
    return zeilen;
}

void CsvDatei::schreiben(std::ostream& ausgabe, const std::vector<std::string>& felder) {
    plattform::csvZeile(ausgabe, felder);
}

}  // namespace zyklora::werkzeug
