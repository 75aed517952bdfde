#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zyklora::werkzeug {

/// What the people who fill the preset database do with it: create one, import its rows from
/// CSV (all or nothing), export them to CSV. Each call ends with a result and its messages.
class PresetWerkzeug {
  public:
    struct Ergebnis {
        bool ok = true;
        std::vector<std::string> meldungen;
    };

    /// The CSV columns, one row per preset; an empty `id` adds a new preset.
    static const std::vector<std::string>& Spalten();

    /// Creates the database file `datei` with the table PRESET_DEFS and the index of its
    /// machine types; an existing table stays, and gets the index when it has none.
    static Ergebnis anlegen(const std::string& datei);
    /// Makes the table's rows those of the CSV: rows with an id in the CSV are updated (further
    /// columns keep their values), rows without one are added with an id never given out
    /// before, the others removed. Every row is checked first, also against what the machine's
    /// variable of the row can hold; one bad row changes nothing. A table without the index of
    /// its machine types gets it with the rows.
    static Ergebnis importieren(const std::string& datei, std::istream& csv);
    /// Writes every row of the table as CSV, ordered by id.
    static Ergebnis exportieren(const std::string& datei, std::ostream& csv);
};

}  // namespace zyklora::werkzeug
