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

    /// Which fault a refusal is, for the panel to say it in the operator's language; the
    /// message beside it is the English detail (the tool's output, the panel's log).
    enum class Fehlerart {
        Keiner,
        NameLeer,           ///< no name, or blanks only
        NameRand,           ///< a blank at either end of the name
        NameZuLang,         ///< more than HoechsteNamenslaenge characters
        NameSteuerzeichen,  ///< a line end, a tab or another control character in the name
        KeineWerte,         ///< nothing to save
        Ungueltig,          ///< no machine, a row outside or twice, no finite value, a recipe twice
        Vorhanden,          ///< the recipe exists and is not to be replaced
        Fehlt,              ///< there is no such recipe
        Zeilenfehler,       ///< a stored row is no row or its value no number: not read
        Datenbank,          ///< the database refused (missing, read-only, locked, damaged)
    };

    /// The outcome of a change: on failure which fault and an English message that names it.
    struct Ergebnis {
        bool ok = false;
        std::string meldung;
        Fehlerart art = Fehlerart::Keiner;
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
    /// The names of the recipes of `maschine`, sorted; `fehler` says why none could be read,
    /// and `art`, when given, which fault that is.
    std::vector<std::string> namen(const std::string& maschine, std::string& fehler,
                                   Fehlerart* art = nullptr) const;
    /// Recipe `name` of `maschine`; nothing with `fehler` (and its kind in `art`, when given)
    /// when it is not there or not readable.
    std::optional<Rezept> laden(const std::string& maschine, const std::string& name,
                                std::string& fehler, Fehlerart* art = nullptr) const;
    /// Every recipe, of `maschine` only and named `name` only when they are not empty, ordered
    /// by machine and name; on a fault none, with `fehler` and `art` as `laden` gives them.
    std::vector<Rezept> alle(const std::string& maschine, const std::string& name,
                             std::string& fehler, Fehlerart* art = nullptr) const;
    /// Removes recipe `name` of `maschine`; refused when there is none.
    Ergebnis loeschen(const std::string& maschine, const std::string& name);

    /// Which fault `name` has as a recipe's name; Keiner when none.
    static Fehlerart namensart(const std::string& name);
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
