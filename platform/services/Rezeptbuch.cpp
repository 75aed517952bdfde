/*
 * Stores and reads named recipes in an SQLite table, opening the database anew for each operation,
 * so the object holds just a path and a flag between calls. Saving goes through speichernAlle: the
 * recipes are checked in memory first, then old rows are deleted and new ones inserted inside one
 * transaction. Reading goes through alle, which gathers sorted rows into recipes; namen and laden
 * build on it. A LaufzeitFehler from the database is turned into a message and a Fehlerart, so
 * callers test the result instead of catching it.
 */
#include "platform/services/Rezeptbuch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"
#include "platform/services/Aenderungslog.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"

namespace zyklora::plattform {

namespace {

// One row per recipe row: the page and the tool read single rows, and a database browser
// shows a recipe as a plain table. The unique key is also the index every read goes by.
const char* const Schema =
    "CREATE TABLE IF NOT EXISTS RECIPES ("
    "machine_type TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "row_no INTEGER NOT NULL, "
    "value REAL NOT NULL, "
    "saved_at TEXT NOT NULL, "
    "saved_by TEXT NOT NULL, "
    "UNIQUE (machine_type, name, row_no))";

std::string rezeptText(const std::string& maschine, const std::string& name) {
    return "recipe '" + name + "' of " + maschine;
}

// Characters, not bytes: a name in Arabic takes two bytes a letter.
std::size_t zeichen(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Öl" is C3 96 6C, where
    // 96 is skipped, so the length is 2.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool vorhanden(SqliteDatenbank& db, const std::string& maschine, const std::string& name) {
    SqliteAnweisung a(db, "SELECT 1 FROM RECIPES WHERE machine_type = ? AND name = ? LIMIT 1");
    a.binde(1, maschine);
    a.binde(2, name);
    return a.schritt();
}

// Needs a transaction opened by the caller: between the DELETE and the last INSERT the recipe is
// incomplete. Deleting first also removes surplus rows; when rows 1 to 5 are replaced by 1 to 3,
// rows 4 and 5 would otherwise live on in the new recipe.
void einfuegen(SqliteDatenbank& db, const Rezeptbuch::Rezept& r) {
    SqliteAnweisung weg(db, "DELETE FROM RECIPES WHERE machine_type = ? AND name = ?");
    weg.binde(1, r.maschine);
    weg.binde(2, r.name);
    weg.schritt();
    SqliteAnweisung neu(db,
                        "INSERT INTO RECIPES (machine_type, name, row_no, value, saved_at, "
                        "saved_by) VALUES (?, ?, ?, ?, ?, ?)");
    for (const Sollwert& w : r.werte) {
        // The statement is prepared once and run per row; SQLite refuses new bindings on a
        // statement that was stepped and not reset.
        neu.zuruecksetzen();
        neu.binde(1, r.maschine);
        neu.binde(2, r.name);
        neu.binde(3, static_cast<int64_t>(w.zeile));
        neu.binde(4, w.wert);
        neu.binde(5, r.gespeichertAm);
        neu.binde(6, r.gespeichertVon);
        neu.schritt();
    }
}

// What is wrong with `rezept` as a whole, and which fault that is.
Rezeptbuch::Ergebnis rezeptpruefung(const Rezeptbuch::Rezept& rezept) {
    using Art = Rezeptbuch::Fehlerart;
    // The first fault found is the one reported, in the order machine, name, values. The later
    // messages quote machine and name, so those two are checked before them.
    if (ohneRand(rezept.maschine).empty())
        return {false, "the recipe names no machine", Art::Ungueltig};
    if (std::string f = Rezeptbuch::namensfehler(rezept.name); !f.empty())
        return {false, f, Rezeptbuch::namensart(rezept.name)};
    const std::string wo = rezeptText(rezept.maschine, rezept.name) + ": ";
    if (rezept.werte.empty()) return {false, wo + "no values to save", Art::KeineWerte};
    std::set<int16_t> zeilen;
    for (const Sollwert& w : rezept.werte) {
        if (std::string f = Rezeptbuch::wertfehler(w); !f.empty())
            return {false, wo + f, Art::Ungueltig};
        // insert reports false for a row number already seen. Caught here, a double row gets a
        // message naming it rather than a failure of the table's unique key halfway through a
        // save.
        if (!zeilen.insert(w.zeile).second)
            return {false, wo + "row " + std::to_string(w.zeile) + " is there twice",
                    Art::Ungueltig};
    }
    return {true, {}, Art::Keiner};
}

}  // namespace

Rezeptbuch::Rezeptbuch(std::string datei, bool anlegen) : datei_(std::move(datei)), anlegen_(anlegen) {}

Rezeptbuch::Fehlerart Rezeptbuch::namensart(const std::string& name) {
    // Tested before the edge check, because a name of blanks alone would also differ from its
    // trimmed form and be reported as NameRand.
    if (ohneRand(name).empty()) return Fehlerart::NameLeer;
    if (ohneRand(name) != name) return Fehlerart::NameRand;
    if (zeichen(name) > HoechsteNamenslaenge) return Fehlerart::NameZuLang;
    // Without the cast, the bytes of a multi-byte letter would be negative where char is signed,
    // count as less than 0x20 and make names with umlauts look like control characters.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return Fehlerart::NameSteuerzeichen;
    return Fehlerart::Keiner;
}

std::string Rezeptbuch::namensfehler(const std::string& name) {
    // The text is derived from namensart, so message and fault kind come from the same test. A new
    // name fault needs a case here too, or it falls to the default and its empty text reads as no
    // fault.
    switch (namensart(name)) {
        case Fehlerart::NameLeer:
            return "the recipe has no name";
        case Fehlerart::NameRand:
            return "the recipe's name '" + name + "' starts or ends with a blank";
        case Fehlerart::NameZuLang:
            return "the recipe's name '" + name + "' is longer than " +
                   std::to_string(HoechsteNamenslaenge) + " characters";
        case Fehlerart::NameSteuerzeichen:
            return "the recipe's name holds a control character (a line end or a tab)";
        default:
            return {};
    }
}

std::string Rezeptbuch::wertfehler(const Sollwert& wert) {
    if (wert.zeile < 1 || wert.zeile > HoechsteZeile)
        return "row " + std::to_string(wert.zeile) + " is outside 1 … " +
               std::to_string(HoechsteZeile);
    // NaN and both infinities are refused. SQLite would store a NaN as NULL, which the NOT NULL
    // column rejects with a far less telling message.
    if (!std::isfinite(wert.wert))
        return "the value of row " + std::to_string(wert.zeile) + " is not a finite number";
    return {};
}

std::string Rezeptbuch::rezeptfehler(const Rezept& rezept) {
    return rezeptpruefung(rezept).meldung;
}

Rezeptbuch::Ergebnis Rezeptbuch::speichern(const std::string& maschine, const std::string& name,
                                           const std::vector<Sollwert>& werte,
                                           const std::string& benutzer, bool ersetzen) {
    // A list of one, so a single save passes the same checks and transaction as an import.
    return speichernAlle({Rezept{maschine, name, werte, Aenderungslog::jetzt(), benutzer}},
                         ersetzen);
}

Rezeptbuch::Ergebnis Rezeptbuch::speichernAlle(const std::vector<Rezept>& rezepte,
                                               bool ersetzen) {
    // The key is machine and name together, as two machines may each have a recipe of the same
    // name. With ersetzen set, a repeated pair would otherwise let the later recipe overwrite the
    // earlier one from the same list.
    std::set<std::pair<std::string, std::string>> namen;
    for (const Rezept& r : rezepte) {
        if (const Ergebnis f = rezeptpruefung(r); !f.ok)
            return {false, f.meldung + "; nothing saved", f.art};
        if (!namen.emplace(r.maschine, r.name).second)
            return {false, rezeptText(r.maschine, r.name) + " is there twice; nothing saved",
                    Fehlerart::Ungueltig};
    }
    try {
        SqliteDatenbank db(datei_,
                           anlegen_ ? SqliteDatenbank::Modus::Anlegen
                                    : SqliteDatenbank::Modus::Schreiben,
                           SqliteDatenbank::WarteMs);
        SqliteTransaktion transaktion(db);
        // Must precede vorhanden, which queries this table. IF NOT EXISTS leaves a table that is
        // already there as it is.
        db.ausfuehren(Schema);
        std::vector<std::string> ersetzt;
        for (const Rezept& r : rezepte) {
            // Asked before einfuegen, which deletes the old rows and so the evidence that there
            // was something to replace. A refusal at the third recipe returns without reaching
            // bestaetigen, which is what keeps the first two from being saved.
            if (vorhanden(db, r.maschine, r.name)) {
                if (!ersetzen)
                    return {false,
                            rezeptText(r.maschine, r.name) +
                                " exists already and is not to be replaced; nothing saved",
                            Fehlerart::Vorhanden};
                ersetzt.push_back(r.name);
            }
            einfuegen(db, r);
        }
        transaktion.bestaetigen();
        if (rezepte.size() == 1)
            return {true, rezeptText(rezepte[0].maschine, rezepte[0].name) +
                              (ersetzt.empty() ? " saved" : " replaced") + " (" +
                              std::to_string(rezepte[0].werte.size()) + " rows)"};
        return {true, std::to_string(rezepte.size()) + " recipes saved (" +
                          std::to_string(ersetzt.size()) + " of them replaced)"};
    } catch (const LaufzeitFehler& f) {
        return {false, f.beschreibung() + "; nothing saved", Fehlerart::Datenbank};
    }
}

std::vector<Rezeptbuch::Rezept> Rezeptbuch::alle(const std::string& maschine,
                                                  const std::string& name,
                                                  std::string& fehler, Fehlerart* art) const {
    fehler.clear();
    if (art != nullptr) *art = Fehlerart::Keiner;
    std::vector<Rezept> rezepte;
    try {
        std::error_code ec;
        // A database without recipes yet, or none at all on the tool's side, holds none.
        if (anlegen_ && !std::filesystem::exists(datei_, ec)) return rezepte;
        SqliteDatenbank db(datei_, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        if (!db.hatTabelle("RECIPES")) return rezepte;
        // Numbered parameters let each filter value be bound once though it appears twice. The
        // ORDER BY is needed by the loop below, which starts a new recipe whenever machine or name
        // changes.
        SqliteAnweisung a(db,
                          "SELECT machine_type, name, row_no, value, saved_at, saved_by FROM "
                          "RECIPES WHERE (?1 = '' OR machine_type = ?1) AND (?2 = '' OR name = "
                          "?2) ORDER BY machine_type, name, row_no");
        a.binde(1, maschine);
        a.binde(2, name);
        while (a.schritt()) {
            // Asked before anything is read (reading converts): a row or value another program
            // stored as text or nothing is no value of the recipe, never 0, and a row outside
            // those a page has is not dropped quietly. The whole recipe is refused then.
            const bool zeileGut = a.typ(2) == SQLITE_INTEGER;
            const bool wertGut = a.typ(3) == SQLITE_INTEGER || a.typ(3) == SQLITE_FLOAT;
            const std::string m = a.text(0), n = a.text(1);
            const int64_t zeile = zeileGut ? a.ganzzahl(2) : 0;
            // Short-circuiting matters: zeile is a mere 0 if the column is no integer, and
            // zeileGut decides which message is built.
            if (!zeileGut || !wertGut || zeile < 1 || zeile > HoechsteZeile) {
                fehler = "recipe '" + n + "' of " + m + " holds a row that is not " +
                         (!zeileGut || zeile < 1 || zeile > HoechsteZeile
                              ? "a row 1 … " + std::to_string(HoechsteZeile) + " ('" + a.text(2) + "')"
                              : "a number (row " + std::to_string(zeile) + ": '" + a.text(3) + "')");
                if (art != nullptr) *art = Fehlerart::Zeilenfehler;
                // Ends the entire read: recipes collected so far are given up too, so one bad row
                // among those selected leaves no partial list.
                return {};
            }
            // Rows (M1, A, 1), (M1, A, 2), (M1, B, 1) become A with two values and B with one.
            // Time and user are taken from a recipe's first row; einfuegen writes the same ones to
            // each row.
            if (rezepte.empty() || rezepte.back().maschine != m || rezepte.back().name != n)
                rezepte.push_back(Rezept{m, n, {}, a.text(4), a.text(5)});
            rezepte.back().werte.push_back({static_cast<int16_t>(zeile), a.zahl(3)});
        }
    } catch (const LaufzeitFehler& f) {
        fehler = f.beschreibung();
        if (art != nullptr) *art = Fehlerart::Datenbank;
        rezepte.clear();
    }
    return rezepte;
}

std::vector<std::string> Rezeptbuch::namen(const std::string& maschine, std::string& fehler,
                                           Fehlerart* art) const {
    std::vector<std::string> namen;
    // alle takes an empty machine as no filter and would list the recipes of every machine.
    if (maschine.empty()) return namen;
    // Whole recipes are read for their names, so an unusable row in one of them leaves the list
    // empty as well.
    for (const Rezept& r : alle(maschine, "", fehler, art)) namen.push_back(r.name);
    return namen;
}

std::optional<Rezeptbuch::Rezept> Rezeptbuch::laden(const std::string& maschine,
                                                    const std::string& name,
                                                    std::string& fehler,
                                                    Fehlerart* art) const {
    // Either one empty would widen the query in alle, and the first recipe found would pass for
    // the one asked for.
    if (maschine.empty() || name.empty()) {
        fehler = "no recipe named";
        if (art != nullptr) *art = name.empty() ? Fehlerart::NameLeer : Fehlerart::Ungueltig;
        return std::nullopt;
    }
    std::vector<Rezept> rezepte = alle(maschine, name, fehler, art);
    // Checked before the empty list, since alle returns an empty list both on a fault and when
    // nothing matches.
    if (!fehler.empty()) return std::nullopt;
    if (rezepte.empty()) {
        fehler = rezeptText(maschine, name) + " does not exist";
        if (art != nullptr) *art = Fehlerart::Fehlt;
        return std::nullopt;
    }
    return std::move(rezepte.front());
}

Rezeptbuch::Ergebnis Rezeptbuch::loeschen(const std::string& maschine, const std::string& name) {
    try {
        // Opened for writing whatever anlegen_ says: a deletion has no reason to create a
        // database.
        SqliteDatenbank db(datei_, SqliteDatenbank::Modus::Schreiben, SqliteDatenbank::WarteMs);
        SqliteTransaktion transaktion(db);
        // The table is looked for first because vorhanden's SELECT fails on a database without it;
        // this way the answer is Fehlt rather than Datenbank. Both tests lie inside the
        // transaction with the DELETE.
        if (!db.hatTabelle("RECIPES") || !vorhanden(db, maschine, name))
            return {false, rezeptText(maschine, name) + " does not exist", Fehlerart::Fehlt};
        SqliteAnweisung weg(db, "DELETE FROM RECIPES WHERE machine_type = ? AND name = ?");
        weg.binde(1, maschine);
        weg.binde(2, name);
        weg.schritt();
        transaktion.bestaetigen();
        return {true, rezeptText(maschine, name) + " deleted"};
    } catch (const LaufzeitFehler& f) {
        return {false, f.beschreibung() + "; nothing deleted", Fehlerart::Datenbank};
    }
}

}  // namespace zyklora::plattform
