#include "tools/PresetWerkzeug.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"
#include "platform/services/Aenderungslog.h"
#include "platform/services/Rezeptbuch.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"
#include "tools/CsvDatei.h"
#include "tools/Seitenabgleich.h"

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

std::string zeilenText(int nummer) {
    return "line " + std::to_string(nummer) + ": ";
}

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

// A number as the file writes it; with decimal commas "1,5" is 1.5. A point there is refused,
// not guessed at: a German spreadsheet writes it between thousands ("1.000,5"), a file of
// another language as the decimal point, and reading it either way may give a wrong limit.
std::optional<double> dateiZahl(const std::string& t, bool dezimalkomma, std::string& grund) {
    if (!dezimalkomma) {
        std::optional<double> v = zahl(t);
        if (!v && t.find(',') != std::string::npos)
            grund = " (with a decimal comma? --decimal-comma reads it so)";
        return v;
    }
    if (t.find('.') != std::string::npos) {
        grund =
            " (a point in a file with decimal commas may separate thousands or be a "
            "decimal point: write the number without thousands separators and with a "
            "decimal comma, or read the file with --decimal-point)";
        return std::nullopt;
    }
    std::string mitPunkt = t;
    if (std::count(mitPunkt.begin(), mitPunkt.end(), ',') == 1) mitPunkt[mitPunkt.find(',')] = '.';
    return zahl(mitPunkt);
}

// Checks one CSV row, its fields in the order of `Spalten()`; the problems of the row, each a
// message naming its line.
std::vector<std::string> pruefen(int nummer, const std::vector<std::string>& f, bool dezimalkomma,
                                 Preset& p) {
    std::vector<std::string> fehler;
    const std::string zeile = zeilenText(nummer);
    p.zeile = nummer;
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
    auto bruchzahl = [&](const std::string& t, const char* name, double& ziel) {
        std::string grund;
        std::optional<double> v = dateiZahl(t, dezimalkomma, grund);
        if (!v)
            fehler.push_back(zeile + name + " '" + t + "' is not a number" + grund);
        else
            ziel = *v;
    };
    wort16(f[3], "offset_or_bitno", p.offset);
    bruchzahl(f[4], "abs_min", p.abs_min);
    bruchzahl(f[5], "abs_max", p.abs_max);
    bruchzahl(f[6], "Min", p.min);
    bruchzahl(f[7], "Max", p.max);
    wort16(f[8], "Pass", p.pass);
    if (!fehler.empty()) return fehler;
    const plattform::Presetregeln::Zeile regel{
        p.var_name, {p.abs_min, p.abs_max, p.min, p.max}, p.pass, {f[4], f[5], f[6], f[7], f[8]}};
    for (const std::string& problem : plattform::Presetregeln::probleme(regel))
        fehler.push_back(zeile + problem);
    return fehler;
}

// Where each column of `Spalten()` is among the header's fields: names compared without
// regard to case and surrounding blanks. A missing or doubled column is an error; another
// column a warning, and it is left out.
// `tabelle` names what the columns are of, `zusatz` what the header's rule adds.
std::vector<std::size_t> spaltenFinden(const std::vector<std::string>& kopf,
                                       const std::vector<std::string>& spalten,
                                       const std::string& tabelle, const std::string& zusatz,
                                       PresetWerkzeug::Ergebnis& e) {
    constexpr std::size_t Fehlt = std::string::npos;
    std::vector<std::size_t> stelle(spalten.size(), Fehlt);
    const std::string zeile = zeilenText(1);
    const std::size_t vorher = e.meldungen.size();
    for (std::size_t i = 0; i < kopf.size(); ++i) {
        const std::string name = plattform::ohneRand(kopf[i]);
        const std::string spalte = "column " + std::to_string(i + 1);
        auto it = std::find_if(spalten.begin(), spalten.end(), [&](const std::string& s) {
            return plattform::gleichOhneGrossKlein(s, name);
        });
        if (it == spalten.end()) {
            e.warnungen.push_back(
                zeile + spalte +
                (name.empty() ? " has no name" : " '" + name + "' is no column of " + tabelle) +
                ": left out");
            continue;
        }
        std::size_t& s = stelle[static_cast<std::size_t>(it - spalten.begin())];
        if (s != Fehlt)
            e.meldungen.push_back(zeile + "the column " + *it + " is there twice (columns " +
                                  std::to_string(s + 1) + " and " + std::to_string(i + 1) + ")");
        else
            s = i;
    }
    for (std::size_t j = 0; j < spalten.size(); ++j)
        if (stelle[j] == Fehlt)
            e.meldungen.push_back(zeile + "the column " + spalten[j] + " is missing");
    if (e.meldungen.size() > vorher) {
        std::string namen;
        for (const std::string& s : spalten) namen += (namen.empty() ? "" : ",") + s;
        e.ok = false;
        e.meldungen.push_back(zeile + "the header must name each of the columns " + namen +
                              " once, in any order" + zusatz + "; nothing imported");
    }
    return stelle;
}

// The fields of record `z` in the order of the columns found at `stelle`; nothing for an empty
// record (spreadsheets write the rows below a table as separators alone) and, with a message,
// for one of another number of fields than the header's.
std::optional<std::vector<std::string>> geordnet(const CsvDatei::Zeile& z, std::size_t kopfFelder,
                                                 const std::vector<std::size_t>& stelle,
                                                 std::vector<std::string>& meldungen) {
    if (std::all_of(z.felder.begin(), z.felder.end(),
                    [](const std::string& f) { return f.empty(); }))
        return std::nullopt;
    if (z.felder.size() != kopfFelder) {
        meldungen.push_back(zeilenText(z.nummer) + std::to_string(z.felder.size()) + " fields, " +
                            std::to_string(kopfFelder) + " expected");
        return std::nullopt;
    }
    std::vector<std::string> felder;
    for (std::size_t s : stelle) felder.push_back(z.felder[s]);
    return felder;
}

// One value as the table holds it, or as import would write it.
struct Feldwert {
    int typ = SQLITE_NULL;
    int64_t ganz = 0;
    double zahl = 0;
    std::string text;
};

Feldwert textWert(const std::string& t) {
    return {SQLITE_TEXT, 0, 0, t};
}
Feldwert ganzWert(int64_t v) {
    return {SQLITE_INTEGER, v, 0, {}};
}
Feldwert zahlWert(double v) {
    return {SQLITE_FLOAT, 0, v, {}};
}

std::string anzeige(const Feldwert& w) {
    switch (w.typ) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(w.ganz);
        case SQLITE_FLOAT:
            return plattform::zahlText(w.zahl);
        case SQLITE_TEXT:
            return "'" + w.text + "'";
        default:
            return "(a blob)";
    }
}

// Whether writing `neu` leaves the value `alt` as it is: equal text, or an equal number.
bool gleich(const Feldwert& alt, const Feldwert& neu) {
    const bool altZahl = alt.typ == SQLITE_INTEGER || alt.typ == SQLITE_FLOAT;
    const bool neuZahl = neu.typ == SQLITE_INTEGER || neu.typ == SQLITE_FLOAT;
    if (altZahl && neuZahl) {
        if (alt.typ == SQLITE_INTEGER && neu.typ == SQLITE_INTEGER) return alt.ganz == neu.ganz;
        auto d = [](const Feldwert& w) {
            return w.typ == SQLITE_INTEGER ? static_cast<double>(w.ganz) : w.zahl;
        };
        return d(alt) == d(neu);
    }
    return alt.typ == SQLITE_TEXT && neu.typ == SQLITE_TEXT && alt.text == neu.text;
}

// The columns import writes, after the id, in the order of `Spalten()`.
constexpr std::size_t Werte = 8;
using Zeilenwerte = std::array<Feldwert, Werte>;

Zeilenwerte werte(const Preset& p) {
    return {textWert(p.var_name), textWert(p.machine_type), ganzWert(p.offset), zahlWert(p.abs_min),
            zahlWert(p.abs_max),  zahlWert(p.min),          zahlWert(p.max),    ganzWert(p.pass)};
}

// "var_name 'v', machine_type 'X7', offset_or_bitno 0" and, with `alle`, the other columns.
std::string beschreiben(const Zeilenwerte& w, bool alle) {
    std::string text;
    for (std::size_t s = 0; s < (alle ? Werte : 3); ++s)
        text += (s == 0 ? "" : ", ") + PresetWerkzeug::Spalten()[s + 1] + " " + anzeige(w[s]);
    return text;
}

// The rows of the table by id, each with the columns import writes.
std::map<int64_t, Zeilenwerte> gespeicherteZeilen(SqliteDatenbank& db) {
    std::map<int64_t, Zeilenwerte> zeilen;
    SqliteAnweisung a(db,
                      "SELECT id, var_name, machine_type, offset_or_bitno, abs_min, abs_max, Min, "
                      "Max, Pass FROM PRESET_DEFS");
    while (a.schritt()) {
        if (a.typ(0) != SQLITE_INTEGER) continue;
        Zeilenwerte& w = zeilen[a.ganzzahl(0)];
        for (int s = 1; s <= static_cast<int>(Werte); ++s) {
            Feldwert& ziel = w[static_cast<std::size_t>(s - 1)];
            ziel.typ = a.typ(s);
            if (ziel.typ == SQLITE_INTEGER) ziel.ganz = a.ganzzahl(s);
            if (ziel.typ == SQLITE_FLOAT) ziel.zahl = a.zahl(s);
            if (ziel.typ == SQLITE_TEXT) ziel.text = a.text(s);
        }
    }
    return zeilen;
}

// Whether the table was made with AUTOINCREMENT, so that SQLite itself never gives an id twice.
bool mitAutoincrement(SqliteDatenbank& db) {
    SqliteAnweisung a(db,
                      "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = "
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
    // A dry run does not make the table of the mark; an import has made it by now.
    if (eigeneMarke && db.hatTabelle("PRESET_ID_MARKE"))
        hoeher("SELECT max(hoechste_id) FROM PRESET_ID_MARKE");
    return marke;
}

PresetWerkzeug::Ergebnis fehlschlag(std::string meldung) {
    return {false, {std::move(meldung)}, {}};
}

// The records of the CSV `csv`, separated as `trenner` says or as its header line, its numbers
// with a decimal comma as `komma` says or, without, as the separator; in `stelle` where the
// header has each of `spalten` (see spaltenFinden). Nothing, with the reason in `e`, when it
// cannot be read or its header is missing or wrong.
std::vector<CsvDatei::Zeile> zerlegen(std::istream& csv, std::optional<char> trenner,
                                      std::optional<bool> komma,
                                      const std::vector<std::string>& spalten,
                                      const std::string& tabelle, const std::string& zusatz,
                                      bool& dezimalkomma, std::vector<std::size_t>& stelle,
                                      PresetWerkzeug::Ergebnis& e) {
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    if (!trenner) trenner = CsvDatei::trennzeichen(text);
    if (!trenner) {
        e = fehlschlag(
            "line 1: the header holds both ',' and ';' outside quotes, so the separator is not "
            "known: name it with --separator; nothing imported");
        return {};
    }
    if (*trenner != ',' && *trenner != ';') {
        e = fehlschlag(std::string("the separator '") + *trenner +
                       "' is neither ',' nor ';'; nothing imported");
        return {};
    }
    // A German spreadsheet separates with ';' because its numbers hold the comma.
    dezimalkomma = komma.value_or(*trenner == ';');
    std::string lesefehler;
    std::vector<CsvDatei::Zeile> zeilen = CsvDatei::lesen(text, *trenner, lesefehler);
    if (!lesefehler.empty()) {
        e = fehlschlag(lesefehler);
        return {};
    }
    if (zeilen.empty() || zeilen[0].nummer != 1) {
        e = fehlschlag("line 1: the header is missing; nothing imported");
        return {};
    }
    stelle = spaltenFinden(zeilen[0].felder, spalten, tabelle, zusatz, e);
    if (!e.ok) return {};
    return zeilen;
}

PresetWerkzeug::Ergebnis nichtsImportiert(PresetWerkzeug::Ergebnis e) {
    e.ok = false;
    e.meldungen.push_back("nothing imported: " + std::to_string(e.meldungen.size()) +
                          " problem(s)");
    return e;
}

// What an import does to the table: the id each CSV row gets, and the changes, old -> new.
struct Plan {
    std::vector<int64_t> ids;
    int64_t marke = 0;
    std::vector<std::string> aenderungen;
    int geaendert = 0, neu = 0, gleich = 0, entfernt = 0;

    std::string zahlen() const {
        return std::to_string(geaendert) + " changed, " + std::to_string(neu) + " new, " +
               std::to_string(gleich) + " unchanged; " + std::to_string(entfernt) + " removed";
    }
};

// Plans the import of `presets` into the table of `db` (none: the file or its table is not
// there yet); false with the problems in `e` when the ids of the CSV cannot be given.
bool planen(SqliteDatenbank* db, bool eigeneMarke, const std::vector<Preset>& presets,
            const std::map<int64_t, int>& ids, const std::string& datei, Plan& plan,
            PresetWerkzeug::Ergebnis& e) {
    const std::map<int64_t, Zeilenwerte> alt =
        db ? gespeicherteZeilen(*db) : std::map<int64_t, Zeilenwerte>{};
    int64_t marke = db ? hoechsteId(*db, eigeneMarke) : 0;
    const std::size_t vorher = e.meldungen.size();
    // An id the table no longer holds but once gave out belongs to a removed preset.
    for (const Preset& p : presets)
        if (p.id && *p.id <= marke && !alt.contains(*p.id))
            e.meldungen.push_back(
                zeilenText(p.zeile) + "id " + std::to_string(*p.id) +
                " is not in the table but not above the highest id given out (" +
                std::to_string(marke) +
                "): a removed preset may have had it; leave the id empty to add the row");
    if (e.meldungen.size() > vorher) return false;
    for (const auto& [id, zeile] : ids) marke = std::max(marke, id);
    // Another program may have given out ids up to the very end of SQLite's range.
    const auto neue =
        std::count_if(presets.begin(), presets.end(), [](const Preset& p) { return !p.id; });
    if (neue > 0 && marke > IdMax - neue) {
        e.meldungen.push_back("'" + datei + "': the highest id given out (" +
                              std::to_string(marke) + ") leaves no id up to " +
                              std::to_string(IdMax) + " for the " + std::to_string(neue) +
                              " new row(s)");
        return false;
    }
    for (const Preset& p : presets) {
        const Zeilenwerte neuWerte = werte(p);
        auto it = p.id ? alt.find(*p.id) : alt.end();
        // A new preset gets an id above every one given out before.
        const int64_t id = p.id ? *p.id : ++marke;
        plan.ids.push_back(id);
        if (it == alt.end()) {
            ++plan.neu;
            plan.aenderungen.push_back(zeilenText(p.zeile) + "new preset, id " +
                                       std::to_string(id) + ": " + beschreiben(neuWerte, true));
            continue;
        }
        std::string spalten;
        for (std::size_t s = 0; s < Werte; ++s)
            if (!gleich(it->second[s], neuWerte[s]))
                spalten += (spalten.empty() ? "" : "; ") + PresetWerkzeug::Spalten()[s + 1] + " " +
                           anzeige(it->second[s]) + " -> " + anzeige(neuWerte[s]);
        if (spalten.empty()) {
            ++plan.gleich;
            continue;
        }
        ++plan.geaendert;
        plan.aenderungen.push_back(zeilenText(p.zeile) + "id " + std::to_string(id) + " (" +
                                   beschreiben(it->second, false) + "): " + spalten);
    }
    for (const auto& [id, w] : alt)
        if (!ids.contains(id)) {
            ++plan.entfernt;
            plan.aenderungen.push_back("id " + std::to_string(id) + " removed (" +
                                       beschreiben(w, false) + ")");
        }
    plan.marke = marke;
    return true;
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
        return {true,
                {"'" + datei + "': table PRESET_DEFS and its index PRESET_DEFS_MASCHINE are ready"},
                {}};
    } catch (const plattform::LaufzeitFehler& f) {
        return fehlschlag(f.beschreibung());
    }
}

PresetWerkzeug::Ergebnis PresetWerkzeug::importieren(const std::string& datei, std::istream& csv,
                                                     const Importwahl& wahl) {
    Ergebnis e;
    bool dezimalkomma = false;
    std::vector<std::size_t> stelle;
    const std::vector<CsvDatei::Zeile> zeilen =
        zerlegen(csv, wahl.trenner, wahl.dezimalkomma, Spalten(), "PRESET_DEFS",
                 " (id may be empty on a row)", dezimalkomma, stelle, e);
    if (!e.ok) return e;
    std::string panelFehler;
    const Seitenabgleich abgleich =
        Seitenabgleich::fuerDatenbank(datei, wahl.panelOrdner, panelFehler);
    if (!panelFehler.empty()) return fehlschlag(panelFehler + "; nothing imported");
    for (const std::string& h : abgleich.hinweise()) e.warnungen.push_back(h);

    std::vector<Preset> presets;
    std::map<int64_t, int> ids;
    std::map<std::tuple<std::string, std::string, int64_t>, int> schluessel;
    const std::size_t kopfFelder = zeilen[0].felder.size();
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        const CsvDatei::Zeile& z = zeilen[i];
        std::optional<std::vector<std::string>> felder =
            geordnet(z, kopfFelder, stelle, e.meldungen);
        if (!felder) continue;
        Preset p{};
        std::vector<std::string> fehler = pruefen(z.nummer, *felder, dezimalkomma, p);
        if (fehler.empty() && p.id) {
            auto [it, neu] = ids.emplace(*p.id, p.zeile);
            if (!neu)
                fehler.push_back(zeilenText(p.zeile) + "id " + std::to_string(*p.id) +
                                 " is used on line " + std::to_string(it->second) + " already");
        }
        if (fehler.empty()) {
            auto [it, neu] =
                schluessel.emplace(std::tuple(p.var_name, p.machine_type, p.offset), p.zeile);
            if (!neu)
                fehler.push_back(zeilenText(p.zeile) + "the preset " + p.var_name + " offset " +
                                 std::to_string(p.offset) + " of " + p.machine_type +
                                 " is on line " + std::to_string(it->second) + " already");
        }
        if (fehler.empty())
            for (const std::string& w : abgleich.warnungen(p.var_name, p.machine_type, p.offset))
                e.warnungen.push_back(zeilenText(p.zeile) + w);
        for (std::string& f : fehler) e.meldungen.push_back(std::move(f));
        presets.push_back(p);
    }
    if (!e.meldungen.empty()) return nichtsImportiert(std::move(e));

    try {
        Plan plan;
        if (wahl.probelauf) {
            // Only read: the file is left as it is, byte for byte, also when it is not there.
            std::optional<SqliteDatenbank> db;
            std::error_code ec;
            if (std::filesystem::exists(datei, ec))
                db.emplace(datei, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
            const bool mitTabelle = db && db->hatTabelle("PRESET_DEFS");
            if (mitTabelle) db->ausfuehren("BEGIN");
            const bool geplant =
                planen(mitTabelle ? &*db : nullptr, mitTabelle && !mitAutoincrement(*db), presets,
                       ids, datei, plan, e);
            if (mitTabelle) db->ausfuehren("COMMIT");
            if (!geplant) return nichtsImportiert(std::move(e));
            e.meldungen = plan.aenderungen;
            e.meldungen.push_back(abgleich.beschreibung());
            e.meldungen.push_back("dry run, nothing written to '" + datei + "'" +
                                  (mitTabelle ? "" : " (it has no table PRESET_DEFS yet)") + ": " +
                                  std::to_string(presets.size()) +
                                  " presets in the CSV: " + plan.zahlen());
            return e;
        }
        SqliteDatenbank db(datei, SqliteDatenbank::Modus::Anlegen, SqliteDatenbank::WarteMs);
        db.ausfuehren(Schema);
        plattform::SqliteTransaktion transaktion(db);
        const bool eigeneMarke = !mitAutoincrement(db);
        if (eigeneMarke) db.ausfuehren(MarkenSchema);
        if (!planen(&db, eigeneMarke, presets, ids, datei, plan, e))
            return nichtsImportiert(std::move(e));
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
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const Preset& p = presets[i];
            schreiben.zuruecksetzen();
            schreiben.binde(1, plan.ids[i]);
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
            merken.binde(1, plan.marke);
            merken.schritt();
        }
        transaktion.bestaetigen();
        e.meldungen.push_back(abgleich.beschreibung());
        e.meldungen.push_back("'" + datei + "': " + std::to_string(presets.size()) +
                              " presets imported (" + plan.zahlen() + ")");
        return e;
    } catch (const plattform::LaufzeitFehler& f) {
        Ergebnis fehler = fehlschlag(f.beschreibung() + "; nothing imported");
        fehler.warnungen = std::move(e.warnungen);
        return fehler;
    }
}

PresetWerkzeug::Ergebnis PresetWerkzeug::importieren(const std::string& datei, std::istream& csv) {
    return importieren(datei, csv, Importwahl{});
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
        return {true, {"'" + datei + "': " + std::to_string(anzahl) + " presets exported"}, {}};
    } catch (const plattform::LaufzeitFehler& f) {
        return fehlschlag(f.beschreibung());
    }
}


namespace {

using plattform::Rezeptbuch;
using plattform::Sollwert;

// Whether `t` is a moment in UTC as the recipes keep it: "2026-12-24T09:30:00Z".
bool utcZeit(const std::string& t) {
    static const std::string Form = "0000-00-00T00:00:00Z";
    if (t.size() != Form.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (Form[i] == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != Form[i]) return false;
    return true;
}

std::string rezeptName(const Rezeptbuch::Rezept& r) {
    return "recipe '" + r.name + "' of " + r.maschine;
}

// What storing `neu` does to `alt`, row by row: "row 2 65535 -> 10; row 21 removed".
std::string unterschiede(const Rezeptbuch::Rezept& alt, const Rezeptbuch::Rezept& neu) {
    std::map<int16_t, double> vorher, nachher;
    for (const Sollwert& w : alt.werte) vorher[w.zeile] = w.wert;
    for (const Sollwert& w : neu.werte) nachher[w.zeile] = w.wert;
    std::string text;
    auto dazu = [&text](const std::string& teil) { text += (text.empty() ? "" : "; ") + teil; };
    for (const auto& [zeile, wert] : nachher) {
        auto it = vorher.find(zeile);
        const std::string z = "row " + std::to_string(zeile) + " ";
        if (it == vorher.end())
            dazu(z + "new " + plattform::zahlText(wert));
        else if (it->second != wert)
            dazu(z + plattform::zahlText(it->second) + " -> " + plattform::zahlText(wert));
    }
    for (const auto& [zeile, wert] : vorher)
        if (!nachher.contains(zeile))
            dazu("row " + std::to_string(zeile) + " removed (" + plattform::zahlText(wert) + ")");
    return text;
}

}  // namespace

const std::vector<std::string>& PresetWerkzeug::RezeptSpalten() {
    static const std::vector<std::string> spalten = {"machine", "recipe",   "row",
                                                     "value",   "saved_at", "saved_by"};
    return spalten;
}

PresetWerkzeug::Ergebnis PresetWerkzeug::rezepteExportieren(const std::string& datei,
                                                            const std::string& maschine,
                                                            const std::string& name,
                                                            std::ostream& csv) {
    std::string fehler;
    const std::vector<Rezeptbuch::Rezept> rezepte = Rezeptbuch(datei).alle(maschine, name, fehler);
    if (!fehler.empty()) return fehlschlag(fehler);
    CsvDatei::schreiben(csv, RezeptSpalten());
    for (const Rezeptbuch::Rezept& r : rezepte)
        for (const Sollwert& w : r.werte)
            CsvDatei::schreiben(csv, {r.maschine, r.name, std::to_string(w.zeile),
                                      plattform::zahlTextOhneExponent(w.wert), r.gespeichertAm,
                                      r.gespeichertVon});
    if (!csv) return fehlschlag("the CSV can not be written");
    return {true, {"'" + datei + "': " + std::to_string(rezepte.size()) + " recipes exported"}, {}};
}

PresetWerkzeug::Ergebnis PresetWerkzeug::rezepteImportieren(const std::string& datei,
                                                            std::istream& csv,
                                                            const Rezeptwahl& wahl) {
    Ergebnis e;
    bool dezimalkomma = false;
    std::vector<std::size_t> stelle;
    const std::vector<CsvDatei::Zeile> zeilen = zerlegen(
        csv, wahl.trenner, wahl.dezimalkomma, RezeptSpalten(), "RECIPES", "", dezimalkomma, stelle, e);
    if (!e.ok) return e;

    // The recipes in the order of their first lines; per recipe that line and each row's.
    struct Gelesen {
        Rezeptbuch::Rezept rezept;
        int zeile = 0;
        std::map<int16_t, int> zeilen;
    };
    std::vector<Gelesen> gelesen;
    std::map<std::pair<std::string, std::string>, std::size_t> stellen;
    const std::string jetzt = plattform::Aenderungslog::jetzt();
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        const int nummer = zeilen[i].nummer;
        std::optional<std::vector<std::string>> f =
            geordnet(zeilen[i], zeilen[0].felder.size(), stelle, e.meldungen);
        if (!f) continue;
        const std::string& maschine = (*f)[0];
        const std::string& name = (*f)[1];
        const std::string wo = zeilenText(nummer);
        const std::size_t vorher = e.meldungen.size();
        if (plattform::ohneRand(maschine).empty()) e.meldungen.push_back(wo + "machine is empty");
        if (std::string n = Rezeptbuch::namensfehler(name); !n.empty())
            e.meldungen.push_back(wo + n);
        Sollwert w;
        const std::optional<int64_t> zeile = ganzzahl((*f)[2]);
        if (!zeile || *zeile < 1 || *zeile > Rezeptbuch::HoechsteZeile)
            e.meldungen.push_back(wo + "row '" + (*f)[2] + "' is not a row 1 … " +
                                  std::to_string(Rezeptbuch::HoechsteZeile));
        else
            w.zeile = static_cast<int16_t>(*zeile);
        std::string grund;
        const std::optional<double> wert = dateiZahl((*f)[3], dezimalkomma, grund);
        if (!wert)
            e.meldungen.push_back(wo + "value '" + (*f)[3] + "' is not a number" + grund);
        else
            w.wert = *wert;
        const std::string zeit = (*f)[4].empty() ? jetzt : (*f)[4];
        if (!utcZeit(zeit))
            e.meldungen.push_back(wo + "saved_at '" + (*f)[4] +
                                  "' is not a time in UTC as 2026-12-24T09:30:00Z");
        if (e.meldungen.size() > vorher) continue;
        auto [it, neu] = stellen.emplace(std::pair(maschine, name), gelesen.size());
        if (neu) gelesen.push_back({Rezeptbuch::Rezept{maschine, name, {}, zeit, (*f)[5]}, nummer, {}});
        Gelesen& g = gelesen[it->second];
        // A recipe was saved once, by one user: rows that say otherwise belong to another.
        if (g.rezept.gespeichertAm != zeit || g.rezept.gespeichertVon != (*f)[5]) {
            e.meldungen.push_back(wo + "saved_at and saved_by differ from those of " +
                                  rezeptName(g.rezept) + " on line " + std::to_string(g.zeile));
            continue;
        }
        auto [z, neueZeile] = g.zeilen.emplace(w.zeile, nummer);
        if (!neueZeile) {
            e.meldungen.push_back(wo + "row " + std::to_string(w.zeile) + " of " +
                                  rezeptName(g.rezept) + " is on line " +
                                  std::to_string(z->second) + " already");
            continue;
        }
        g.rezept.werte.push_back(w);
    }
    if (!e.meldungen.empty()) return nichtsImportiert(std::move(e));

    std::string fehler;
    const std::vector<Rezeptbuch::Rezept> alt = Rezeptbuch(datei, true).alle("", "", fehler);
    if (!fehler.empty()) return fehlschlag(fehler + "; nothing imported");
    std::map<std::pair<std::string, std::string>, const Rezeptbuch::Rezept*> vorhanden;
    for (const Rezeptbuch::Rezept& r : alt) vorhanden[{r.maschine, r.name}] = &r;
    std::vector<std::string> aenderungen;
    std::vector<Rezeptbuch::Rezept> rezepte;
    int neu = 0, ersetzt = 0, gleich = 0;
    for (Gelesen& g : gelesen) {
        std::sort(g.rezept.werte.begin(), g.rezept.werte.end(),
                  [](const Sollwert& a, const Sollwert& b) { return a.zeile < b.zeile; });
        const std::string wo = zeilenText(g.zeile) + rezeptName(g.rezept);
        auto it = vorhanden.find({g.rezept.maschine, g.rezept.name});
        if (it == vorhanden.end()) {
            ++neu;
            aenderungen.push_back(wo + ": new, " + std::to_string(g.rezept.werte.size()) +
                                  " rows");
        } else if (!wahl.ersetzen) {
            e.meldungen.push_back(wo + " exists already (saved " + it->second->gespeichertAm +
                                  "): --replace replaces it");
        } else {
            const std::string text = unterschiede(*it->second, g.rezept);
            if (text.empty()) {
                ++gleich;
            } else {
                ++ersetzt;
                aenderungen.push_back(wo + " replaced: " + text);
            }
        }
        rezepte.push_back(std::move(g.rezept));
    }
    if (!e.meldungen.empty()) return nichtsImportiert(std::move(e));
    const std::string zahlen = std::to_string(neu) + " new, " + std::to_string(ersetzt) +
                               " replaced, " + std::to_string(gleich) + " unchanged";
    if (wahl.probelauf) {
        e.meldungen = aenderungen;
        e.meldungen.push_back("dry run, nothing written to '" + datei + "': " +
                              std::to_string(rezepte.size()) + " recipes in the CSV: " + zahlen);
        return e;
    }
    const Rezeptbuch::Ergebnis gespeichert = Rezeptbuch(datei, true).speichernAlle(rezepte, wahl.ersetzen);
    if (!gespeichert.ok) return fehlschlag(gespeichert.meldung);
    e.meldungen = aenderungen;
    e.meldungen.push_back("'" + datei + "': " + std::to_string(rezepte.size()) +
                          " recipes imported (" + zahlen + ")");
    return e;
}

}  // namespace zyklora::werkzeug
