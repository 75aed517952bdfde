#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Seite.h"

namespace zyklora::plattform {

/// Named sets of one machine's setpoint values, kept in the preset database's table RECIPES
/// beside PRESET_DEFS: one row per recipe row, values in the rows' base units. Every change is
/// one transaction; bad input changes nothing and gets a message that names it.
class Rezeptbuch {
  public:
    /// The rows a recipe may hold: 1 … HoechsteZeile (the page refuses rows it does not have).
    static constexpr int16_t HoechsteZeile = 99;
    /// The most characters a recipe's name may have.
    static constexpr std::size_t HoechsteNamenslaenge = 64;

    /// One recipe as stored.
    struct Rezept {
        std::string maschine;
        std::string name;
        std::vector<Sollwert> werte;  ///< in row order
        std::string gespeichertAm;    ///< UTC as "2026-12-24T09:30:00Z"
        std::string gespeichertVon;   ///< the user who saved it; empty when nobody was logged in
    };

    /// The outcome of a change: on failure a message for the operator.
    struct Ergebnis {
        bool ok = false;
        std::string meldung;
    };

    /// The book in the preset database `datei`; `anlegen` makes the file when it is missing
    /// (the tool's import), otherwise a missing file is an error.
    explicit Rezeptbuch(std::string datei, bool anlegen = false);

    /// Saves `werte` as recipe `name` of `maschine`, by `benutzer`, stamped now. An existing
    /// recipe of that name is replaced only with `ersetzen`, else refused.
    Ergebnis speichern(const std::string& maschine, const std::string& name,
                       const std::vector<Sollwert>& werte, const std::string& benutzer,
                       bool ersetzen);
    /// Stores every recipe of `rezepte` as it is (with its own time and user) in one
    /// transaction: all or nothing. An existing recipe of the same name is replaced only with
    /// `ersetzen`.
    Ergebnis speichernAlle(const std::vector<Rezept>& rezepte, bool ersetzen);
    /// The names of the recipes of `maschine`, sorted; `fehler` says why none could be read.
    std::vector<std::string> namen(const std::string& maschine, std::string& fehler) const;
    /// Recipe `name` of `maschine`; nothing with `fehler` when it is not there or not readable.
    std::optional<Rezept> laden(const std::string& maschine, const std::string& name,
                                std::string& fehler) const;
    /// Every recipe, of `maschine` only and named `name` only when they are not empty, ordered
    /// by machine and name.
    std::vector<Rezept> alle(const std::string& maschine, const std::string& name,
                             std::string& fehler) const;
    /// Removes recipe `name` of `maschine`; refused when there is none.
    Ergebnis loeschen(const std::string& maschine, const std::string& name);

    /// What is wrong with `name` as a recipe's name (empty, too long, control characters);
    /// empty when nothing is.
    static std::string namensfehler(const std::string& name);
    /// What is wrong with `wert` as a recipe's row (row outside 1 … HoechsteZeile, a value that
    /// is no finite number); empty when nothing is.
    static std::string wertfehler(const Sollwert& wert);
    /// What is wrong with `rezept` as a whole (machine, name, no rows, a row twice, each
    /// row's fault); empty when nothing is.
    static std::string rezeptfehler(const Rezept& rezept);

    const std::string& datei() const { return datei_; }

  private:
    std::string datei_;
    bool anlegen_;
};

}  // namespace zyklora::plattform
