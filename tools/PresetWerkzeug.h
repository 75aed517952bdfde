#pragma once

#include <istream>
#include <optional>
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
        /// What was done all the same but may not be meant, each naming its line.
        std::vector<std::string> warnungen;
    };

    /// How `importieren` reads the CSV and what it does with it.
    struct Importwahl {
        /// ',' or ';'; nothing: the header line's (';' when it holds a ';' and no ',' outside
        /// quotes).
        std::optional<char> trenner;
        /// Numbers written with a decimal comma ("1,5"); nothing: with the separator ';'.
        std::optional<bool> dezimalkomma;
        /// The panel folder whose machines the rows are checked against; empty: the folder
        /// holding the database's folder Zyklora, when it has a Parameter/Panel.ini.
        std::string panelOrdner;
        /// Check everything and list what would change, old -> new, but write nothing.
        bool probelauf = false;
    };

    /// The CSV columns, one row per preset; an empty `id` adds a new preset. A CSV names each
    /// of them once in its header, in any order and any case.
    static const std::vector<std::string>& Spalten();

    /// Creates the database file `datei` with the table PRESET_DEFS and the index of its
    /// machine types; an existing table stays, and gets the index when it has none.
    static Ergebnis anlegen(const std::string& datei);
    /// Makes the table's rows those of the CSV: rows with an id in the CSV are updated (further
    /// columns keep their values), rows without one are added with an id never given out
    /// before, the others removed. Every row is checked first, also against what the machine's
    /// variable of the row can hold; one bad row changes nothing. A table without the index of
    /// its machine types gets it with the rows. Rows no page of the panel shows, and columns
    /// the table does not have, are warnings.
    static Ergebnis importieren(const std::string& datei, std::istream& csv,
                                const Importwahl& wahl);
    /// `importieren` of a CSV as the header line says, checked against the database's panel.
    static Ergebnis importieren(const std::string& datei, std::istream& csv);
    /// Writes every row of the table as CSV, ordered by id.
    static Ergebnis exportieren(const std::string& datei, std::ostream& csv);

    /// How `rezepteImportieren` reads the CSV and what it does with it.
    struct Rezeptwahl {
        /// As in `Importwahl`.
        std::optional<char> trenner;
        /// As in `Importwahl`.
        std::optional<bool> dezimalkomma;
        /// Check everything and list what would change, but write nothing.
        bool probelauf = false;
        /// Replace a recipe the database holds under the same machine and name; without it,
        /// such a recipe refuses the import.
        bool ersetzen = false;
    };

    /// The CSV columns of recipes, one row per recipe row: machine, recipe, row, value (in the
    /// row's base unit), saved_at (UTC), saved_by.
    static const std::vector<std::string>& RezeptSpalten();
    /// Writes the recipes of the table RECIPES as CSV, of `maschine` only and named `name`
    /// only when they are not empty, ordered by machine, recipe and row.
    static Ergebnis rezepteExportieren(const std::string& datei, const std::string& maschine,
                                       const std::string& name, std::ostream& csv);
    /// Stores the recipes of the CSV in the database (made when missing), all or nothing:
    /// every row is checked first and one bad row, named by its line, imports nothing. An
    /// empty saved_at is the moment of the import.
    static Ergebnis rezepteImportieren(const std::string& datei, std::istream& csv,
                                       const Rezeptwahl& wahl);
};

}  // namespace zyklora::werkzeug
