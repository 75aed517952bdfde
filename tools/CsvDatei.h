#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zyklora::werkzeug {

/// Comma-separated text as spreadsheets write it: fields in double quotes may hold commas,
/// quotes (doubled) and line ends; a line may end in CRLF.
class CsvDatei {
  public:
    struct Zeile {
        int nummer;  // line of the file the record starts on, from 1
        std::vector<std::string> felder;
    };

    /// Every record of `eingabe`; `fehler` names the line of an unclosed quote.
    static std::vector<Zeile> lesen(std::istream& eingabe, std::string& fehler);
    /// One record, quoted where needed, ended by "\n".
    static void schreiben(std::ostream& ausgabe, const std::vector<std::string>& felder);
};

}  // namespace zyklora::werkzeug
