#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zyklora::werkzeug {

/// Separated text as spreadsheets write it, with ',' or ';' between fields: fields in double
/// quotes may hold the separator, quotes (doubled) and line ends; a line may end in CRLF.
class CsvDatei {
  public:
    struct Zeile {
        int nummer;  // line of the file the record starts on, from 1
        std::vector<std::string> felder;
    };

    /// The separator of the first record of `text`: ';' when it holds a ';' and no ',' outside
    /// quotes, ',' when it holds no ';' outside quotes; nothing when it holds both.
    static std::optional<char> trennzeichen(std::string_view text);
    /// Every record of `text`, fields separated by `trenner`; `fehler` names the line of an
    /// unclosed quote. A byte-order mark at the start is no part of the first field.
    static std::vector<Zeile> lesen(std::string_view text, char trenner, std::string& fehler);
    /// One record, comma-separated, quoted where needed, ended by "\n".
    static void schreiben(std::ostream& ausgabe, const std::vector<std::string>& felder);
};

}  // namespace zyklora::werkzeug
