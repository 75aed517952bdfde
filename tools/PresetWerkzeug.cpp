#include "tools/PresetWerkzeug.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"
#include "tools/CsvDatei.h"

namespace zyklora::werkzeug {

namespace {

using plattform::SqliteAnweisung;
using plattform::SqliteDatenbank;

const char* const Schema =
    "CREATE TABLE IF NOT EXISTS PRESET_DEFS ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "var_name TEXT NOT NULL, "
    "machine_type TEXT NOT NULL, "
    "offset_or_bitno INTEGER NOT NULL, "
    "abs_min REAL NOT NULL, "
    "abs_max REAL NOT NULL, "
    "Min REAL NOT NULL, "
    "Max REAL NOT NULL, "
    "Pass INTEGER NOT NULL)";

// The index the page's read finds the rows of one machine by. Its collation is the one of the
// read's comparisons, byte for byte, whatever collation the column declares: an index of
// another one would not serve them.
const char* const MaschinenIndex =
    "CREATE INDEX IF NOT EXISTS PRESET_DEFS_MASCHINE ON PRESET_DEFS (machine_type COLLATE BINARY)";

// The highest id a table without AUTOINCREMENT ever gave a preset, kept beside it so that a
// removed preset's id is never given to another: a page that read the old row would otherwise
// write into the new one. A table with AUTOINCREMENT keeps its own in sqlite_sequence.
const char* const MarkenSchema =
    "CREATE TABLE IF NOT EXISTS PRESET_ID_MARKE (hoechste_id INTEGER NOT NULL)";

// The highest id import gives or takes: ids are often handled as floating-point numbers by
// spreadsheets, which hold every whole number exactly only up to 2^53; below it, counting
// up for a new row can never overflow.
constexpr int64_t IdMax = int64_t{1} << 53;

struct Preset {
    int zeile;
    std::optional<int64_t> id;
    std::string var_name, machine_type;
    int64_t offset, pass;
    double abs_min, abs_max, min, max;
};

std::optional<int64_t> ganzzahl(const std::string& t) {
    int64_t v = 0;
    auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || fehler != std::errc() || ende != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> zahl(const std::string& t) {
    double v = 0;
    auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || fehler != std::errc() || ende != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Checks one CSV row; the problems of the row, each a message naming its line.
std::vector<std::string> pruefen(const CsvDatei::Zeile& z, Preset& p) {
    std::vector<std::string> fehler;
    const std::string zeile = "line " + std::to_string(z.nummer) + ": ";
    if (z.felder.size() != PresetWerkzeug::Spalten().size()) {
        fehler.push_back(zeile + std::to_string(z.felder.size()) + " fields, " +
                         std::to_string(PresetWerkzeug::Spalten().size()) + " expected");
        return fehler;
    }
    p.zeile = z.nummer;
    const auto& f = z.felder;
    if (!f[0].empty()) {
        p.id = ganzzahl(f[0]);
        if (!p.id || *p.id <= 0)
            fehler.push_back(zeile + "id '" + f[0] + "' is not a positive whole number");
        else if (*p.id > IdMax)
            fehler.push_back(zeile + "id " + f[0] + " is above " + std::to_string(IdMax) +
                             ", the highest id a preset can have");
    }
    p.var_name = f[1];
    p.machine_type = f[2];
    if (p.var_name.empty()) fehler.push_back(zeile + "var_name is empty");
    if (p.machine_type.empty()) fehler.push_back(zeile + "machine_type is empty");
    auto wort16 = [&](const std::string& t, const char* name, int64_t& ziel) {
        std::optional<int64_t> v = ganzzahl(t);
        if (!v)
            fehler.push_back(zeile + name + " '" + t + "' is not a whole number");
        else if (*v < plattform::Presetregeln::Wort.unten ||
                 *v > plattform::Presetregeln::Wort.oben)
            fehler.push_back(zeile + name + " " + t + " is outside " +
                             plattform::Presetregeln::Wort.text());
        else
            ziel = *v;
    };
    auto nummer = [&](const std::string& t, const char* name, double& ziel) {
        std::optional<double> v = zahl(t);
        if (!v)
            fehler.push_back(zeile + name + " '" + t + "' is not a number");
        else
            ziel = *v;
    };
    wort16(f[3], "offset_or_bitno", p.offset);
    nummer(f[4], "abs_min", p.abs_min);
    nummer(f[5], "abs_max", p.abs_max);
    nummer(f[6], "Min", p.min);
    nummer(f[7], "Max", p.max);
    wort16(f[8], "Pass", p.pass);
    if (!fehler.empty()) return fehler;
    const plattform::Presetregeln::Zeile regel{
        p.var_name, {p.abs_min, p.abs_max, p.min, p.max}, p.pass, {f[4], f[5], f[6], f[7], f[8]}};
    for (const std::string& problem : plattform::Presetregeln::probleme(regel))
        fehler.push_back(zeile + problem);
    return fehler;
}

// Whether the table was made with AUTOINCREMENT, so that SQLite itself never gives an id twice.
bool mitAutoincrement(SqliteDatenbank& db) {
    SqliteAnweisung a(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = "
                          "'PRESET_DEFS' COLLATE NOCASE");
    if (!a.schritt() || a.typ(0) != SQLITE_TEXT) return false;
    return plattform::gross(a.text(0)).find("AUTOINCREMENT") != std::string::npos;
}

// The highest id ever given to a preset: what the table, SQLite's sequence and the kept mark
// know, whichever is highest, so that a row added by another program counts as well.
int64_t hoechsteId(SqliteDatenbank& db, bool eigeneMarke) {
    int64_t marke = 0;
    auto hoeher = [&](const std::string& sql) {
        SqliteAnweisung a(db, sql);
        if (a.schritt() && a.typ(0) == SQLITE_INTEGER) marke = std::max(marke, a.ganzzahl(0));
    };
    hoeher("SELECT max(id) FROM PRESET_DEFS");
    if (db.hatTabelle("sqlite_sequence"))
        hoeher("SELECT seq FROM sqlite_sequence WHERE name = 'PRESET_DEFS' COLLATE NOCASE");
    if (eigeneMarke) hoeher("SELECT max(hoechste_id) FROM PRESET_ID_MARKE");
    return marke;
}

PresetWerkzeug::Ergebnis fehlschlag(std::string meldung) {
    return {false, {std::move(meldung)}};
}

}  // namespace

const std::vector<std::string>& PresetWerkzeug::Spalten() {
    static const std::vector<std::string> spalten = {
        "id",  "var_name", "machine_type", "offset_or_bitno", "abs_min", "abs_max",
        "Min", "Max",      "Pass"};
    return spalten;
}

PresetWerkzeug::Ergebnis PresetWerkzeug::anlegen(const std::string& datei) {
    try {
        SqliteDatenbank db(datei, SqliteDatenbank::Modus::Anlegen, SqliteDatenbank::WarteMs);
        plattform::SqliteTransaktion transaktion(db);
        db.ausfuehren(Schema);
        db.ausfuehren(MaschinenIndex);
        transaktion.bestaetigen();
        return {
            true,
            {"'" + datei + "': table PRESET_DEFS and its index PRESET_DEFS_MASCHINE are ready"}};
    } catch (const plattform::LaufzeitFehler& f) {
        return fehlschlag(f.beschreibung());
    }
}

PresetWerkzeug::Ergebnis PresetWerkzeug::importieren(const std::string& datei, std::istream& csv) {
    std::string lesefehler;
    std::vector<CsvDatei::Zeile> zeilen = CsvDatei::lesen(csv, lesefehler);
    if (!lesefehler.empty()) return fehlschlag(lesefehler);
    if (zeilen.empty() || zeilen[0].felder != Spalten()) {
        std::string kopf;
        for (const std::string& s : Spalten()) kopf += (kopf.empty() ? "" : ",") + s;
        return fehlschlag("line 1: the header must be " + kopf);
    }

    Ergebnis e;
    std::vector<Preset> presets;
    std::map<int64_t, int> ids;
    std::map<std::tuple<std::string, std::string, int64_t>, int> schluessel;
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        Preset p{};
        std::vector<std::string> fehler = pruefen(zeilen[i], p);
        if (fehler.empty() && p.id) {
            auto [it, neu] = ids.emplace(*p.id, p.zeile);
            if (!neu)
                fehler.push_back("line " + std::to_string(p.zeile) + ": id " +
                                 std::to_string(*p.id) + " is used on line " +
                                 std::to_string(it->second) + " already");
        }
        if (fehler.empty()) {
            auto [it, neu] =
                schluessel.emplace(std::tuple(p.var_name, p.machine_type, p.offset), p.zeile);
            if (!neu)
                fehler.push_back("line " + std::to_string(p.zeile) + ": the preset " + p.var_name +
                                 " offset " + std::to_string(p.offset) + " of " + p.machine_type +
                                 " is on line " + std::to_string(it->second) + " already");
        }
        for (std::string& f : fehler) e.meldungen.push_back(std::move(f));
        presets.push_back(p);
    }
    if (!e.meldungen.empty()) {
        e.ok = false;
        e.meldungen.push_back("nothing imported: " + std::to_string(e.meldungen.size()) +
                              " problem(s)");
        return e;
    }

    try {
        SqliteDatenbank db(datei, SqliteDatenbank::Modus::Anlegen, SqliteDatenbank::WarteMs);
        db.ausfuehren(Schema);
        plattform::SqliteTransaktion transaktion(db);
        const bool eigeneMarke = !mitAutoincrement(db);
        if (eigeneMarke) db.ausfuehren(MarkenSchema);
        int64_t marke = hoechsteId(db, eigeneMarke);
        // An id the table no longer holds but once gave out belongs to a removed preset.
        {
            SqliteAnweisung vorhanden(db, "SELECT 1 FROM PRESET_DEFS WHERE id = ?");
            for (const Preset& p : presets) {
                if (!p.id || *p.id > marke) continue;
                vorhanden.zuruecksetzen();
                vorhanden.binde(1, *p.id);
                if (!vorhanden.schritt())
                    e.meldungen.push_back(
                        "line " + std::to_string(p.zeile) + ": id " + std::to_string(*p.id) +
                        " is not in the table but not above the highest id given out (" +
                        std::to_string(marke) +
                        "): a removed preset may have had it; leave the id empty to add the row");
            }
        }
        if (!e.meldungen.empty()) {
            e.ok = false;
            e.meldungen.push_back("nothing imported: " + std::to_string(e.meldungen.size()) +
                                  " problem(s)");
            return e;
        }
        for (const auto& [id, zeile] : ids) marke = std::max(marke, id);
        // Another program may have given out ids up to the very end of SQLite's range.
        const auto neue = std::count_if(presets.begin(), presets.end(),
                                        [](const Preset& p) { return !p.id; });
        if (neue > 0 && marke > IdMax - neue)
            return fehlschlag("'" + datei + "': the highest id given out (" +
                              std::to_string(marke) + ") leaves no id up to " +
                              std::to_string(IdMax) + " for the " + std::to_string(neue) +
                              " new row(s); nothing imported");
        // Rows the CSV no longer holds go; the others are updated in place, so further
        // columns of the table keep their values.
        db.ausfuehren("CREATE TEMP TABLE zyklora_import_ids (id INTEGER PRIMARY KEY)");
        {
            SqliteAnweisung merken(db, "INSERT INTO zyklora_import_ids (id) VALUES (?)");
            for (const auto& [id, zeile] : ids) {
                merken.zuruecksetzen();
                merken.binde(1, id);
                merken.schritt();
            }
        }
        db.ausfuehren(
            "DELETE FROM PRESET_DEFS WHERE id NOT IN (SELECT id FROM zyklora_import_ids)");
        SqliteAnweisung schreiben(
            db,
            "INSERT INTO PRESET_DEFS (id, var_name, machine_type, offset_or_bitno, abs_min, "
            "abs_max, Min, Max, Pass) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET var_name = "
            "excluded.var_name, "
            "machine_type = excluded.machine_type, offset_or_bitno = excluded.offset_or_bitno, "
            "abs_min = excluded.abs_min, abs_max = excluded.abs_max, Min = excluded.Min, Max = "
            "excluded.Max, "
            "Pass = excluded.Pass");
        for (const Preset& p : presets) {
            schreiben.zuruecksetzen();
            // A new preset gets an id above every one given out before.
            schreiben.binde(1, p.id ? *p.id : ++marke);
            schreiben.binde(2, p.var_name);
            schreiben.binde(3, p.machine_type);
            schreiben.binde(4, p.offset);
            schreiben.binde(5, p.abs_min);
            schreiben.binde(6, p.abs_max);
            schreiben.binde(7, p.min);
            schreiben.binde(8, p.max);
            schreiben.binde(9, p.pass);
            schreiben.schritt();
        }
        db.ausfuehren("DROP TABLE zyklora_import_ids");
        // Built once over the rows imported, not entry by entry.
        db.ausfuehren(MaschinenIndex);
        if (eigeneMarke) {
            db.ausfuehren("DELETE FROM PRESET_ID_MARKE");
            SqliteAnweisung merken(db, "INSERT INTO PRESET_ID_MARKE (hoechste_id) VALUES (?)");
            merken.binde(1, marke);
            merken.schritt();
        }
        transaktion.bestaetigen();
        e.meldungen.push_back("'" + datei + "': " + std::to_string(presets.size()) +
                              " presets imported");
        return e;
    } catch (const plattform::LaufzeitFehler& f) {
        return fehlschlag(f.beschreibung() + "; nothing imported");
    }
}

PresetWerkzeug::Ergebnis PresetWerkzeug::exportieren(const std::string& datei, std::ostream& csv) {
    try {
        SqliteDatenbank db(datei, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        SqliteAnweisung a(
            db,
            "SELECT id, var_name, machine_type, offset_or_bitno, abs_min, abs_max, Min, Max, Pass "
            "FROM PRESET_DEFS ORDER BY id");
        CsvDatei::schreiben(csv, Spalten());
        int anzahl = 0;
        while (a.schritt()) {
            std::vector<std::string> felder;
            for (int s = 0; s < a.spalten(); ++s) {
                switch (a.typ(s)) {
                    case SQLITE_NULL:
                        felder.emplace_back();
                        break;
                    case SQLITE_INTEGER:
                        felder.push_back(std::to_string(a.ganzzahl(s)));
                        break;
                    case SQLITE_FLOAT:
                        felder.push_back(plattform::zahlText(a.zahl(s)));  // reads back the same
                        break;
                    default:
                        felder.push_back(a.text(s));
                        break;
                }
            }
            CsvDatei::schreiben(csv, felder);
            ++anzahl;
        }
        if (!csv) return fehlschlag("the CSV can not be written");
        return {true, {"'" + datei + "': " + std::to_string(anzahl) + " presets exported"}};
    } catch (const plattform::LaufzeitFehler& f) {
        return fehlschlag(f.beschreibung());
    }
}

}  // namespace zyklora::werkzeug
