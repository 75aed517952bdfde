/*
 * Turns a command line into one call of PresetWerkzeug and its result into messages and an exit
 * code. main picks the command by the first argument; the commands with options pass through
 * befehlLesen, which splits the arguments into options and files, and the imports then through
 * csvWahl, which fills in the CSV format. Command lines refused on the way end in code 2 before
 * any file is opened. The Ergebnis of each call goes through ende, which keeps messages out of a
 * CSV written to standard output.
 */
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/PresetWerkzeug.h"

namespace {

using zyklora::werkzeug::PresetWerkzeug;

// Printed for --help and after a usage error. Its option lists repeat what befehlLesen is given in
// importieren and rezepte, so a new option has to be entered in both places.
const char* const Hilfe =
    "usage: zyklora-presets create DB\n"
    "       zyklora-presets import [OPTIONS] DB CSV\n"
    "       zyklora-presets export DB [CSV]\n"
    "       zyklora-presets recipes export [--machine M] [--name N] DB [CSV]\n"
    "       zyklora-presets recipes import [--dry-run] [--replace] [CSV OPTIONS] DB CSV\n"
    "  create   make DB a preset database with the table PRESET_DEFS and its index\n"
    "           (on an existing table: add the index it lacks, the rows stay)\n"
    "  import   make the table's rows those of CSV, after checking every row (all or nothing)\n"
    "  export   write the table's rows as CSV (to standard output without CSV)\n"
    "  recipes export  write the saved recipes (of machine M, named N) as CSV, one line per\n"
    "                  row (to standard output without CSV)\n"
    "  recipes import  store the recipes of CSV in DB after checking every row (all or\n"
    "                  nothing); a recipe DB holds already is replaced only with --replace;\n"
    "                  --dry-run, --separator and the decimal options as for import\n"
    "CSV columns, in any order: id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,\n"
    "  Max,Pass\n"
    "import options:\n"
    "  --dry-run          check everything and print what would change (old -> new); write\n"
    "                     nothing\n"
    "  --separator SEP    fields separated by SEP: ',' (or comma) or ';' (or semicolon);\n"
    "                     default: ';' when the header holds ';' and no ',' outside quotes\n"
    "  --decimal-comma    numbers written 1,5 (the default with the separator ';')\n"
    "  --decimal-point    numbers written 1.5 (the default with the separator ',')\n"
    "  --panel DIR        check the rows' machines against those of the panel folder DIR\n"
    "                     (default: the folder holding DB's folder Zyklora, when it has a\n"
    "                     Parameter/Panel.ini)\n"
    "recipe CSV columns, in any order: machine,recipe,row,value,saved_at,saved_by\n"
    "  (value in the row's base unit: ms for timers; saved_at in UTC, empty: now)\n"
    "Exit codes: 0 done, 1 failed (the messages say why), 2 a bad command line.\n";

// Callers whose CSV goes to standard output pass true for `meldungenAufStderr`, so a redirected
// export holds CSV only. Messages of a failed call go to standard error whatever the flag says.
int ende(const PresetWerkzeug::Ergebnis& e, bool meldungenAufStderr) {
    // Warnings come first and leave the exit code alone: a call that succeeds with warnings still
    // gives 0.
    for (const std::string& w : e.warnungen) std::cerr << "warning: " << w << "\n";
    for (const std::string& m : e.meldungen)
        (e.ok && !meldungenAufStderr ? std::cout : std::cerr) << m << "\n";
    return e.ok ? 0 : 1;
}

// Returns the exit code so that a caller can write `return falscherAufruf(...)` and leave in one
// step.
int falscherAufruf(const std::string& grund) {
    std::cerr << "zyklora-presets: " << grund << "\n" << Hilfe;
    return 2;
}

// A command's options, which may stand anywhere after the command, and its files.
struct Befehl {
    // The keys keep their leading dashes, as in "--panel".
    std::map<std::string, std::string> optionen;  // a switch holds ""
    // In the order given; the callers read the database from [0] and the CSV from [1].
    std::vector<std::string> dateien;
};

// Reads a[1 …] (a[0] the command) into `befehl`: `schalter` are the switches the command
// knows, `mitWert` its options with a value and what the message says when it is missing;
// "--name VALUE" and "--name=VALUE" alike. False with the message when one is unknown.
bool befehlLesen(const std::vector<std::string>& a, std::size_t erstes,
                 const std::set<std::string>& schalter,
                 const std::map<std::string, std::string>& mitWert, Befehl& befehl,
                 std::string& fehler) {
    for (std::size_t i = erstes; i < a.size(); ++i) {
        const std::string& o = a[i];
        // A single dash does not make an option: "-x" is taken as a file name.
        if (!o.starts_with("--")) {
            befehl.dateien.push_back(o);
            continue;
        }
        if (schalter.contains(o)) {
            // The access alone creates the entry with an empty value, which is what contains()
            // later finds; giving a switch twice changes nothing.
            befehl.optionen[o];
            continue;
        }
        // Without '=' find gives npos and the name is the whole argument. A switch with a value,
        // such as "--dry-run=1", matched no switch above and ends as an unknown option.
        const std::string name = o.substr(0, o.find('='));
        auto it = mitWert.find(name);
        if (it == mitWert.end()) {
            fehler = "unknown option " + o;
            return false;
        }
        std::string wert;
        // A name shorter than the argument means there was an '='. For "--separator=;" the name
        // has 11 characters, so the value starts at index 12 and is ";". Otherwise the next
        // argument is the value, and ++i keeps the loop from reading it again as a file.
        if (name.size() < o.size())
            wert = o.substr(name.size() + 1);
        else if (i + 1 < a.size())
            wert = a[++i];
        // Catches an option that stands last, "--panel=" and an empty argument alike, so a stored
        // value is never empty.
        if (wert.empty()) {
            fehler = it->second;
            return false;
        }
        // When an option is repeated, its last value counts.
        befehl.optionen[name] = wert;
    }
    return true;
}

// The separator and the decimal form the options of `befehl` name; false with the message.
template <class Wahl>
bool csvWahl(const Befehl& befehl, Wahl& wahl, std::string& fehler) {
    // Works for Importwahl and Rezeptwahl alike, as it needs only their members dezimalkomma and
    // trenner.
    const bool komma = befehl.optionen.contains("--decimal-comma");
    if (komma && befehl.optionen.contains("--decimal-point")) {
        fehler = "one of --decimal-comma, --decimal-point";
        return false;
    }
    // Set only when one of the two switches was given; otherwise the value `wahl` came with stays,
    // just as trenner does without --separator.
    if (komma || befehl.optionen.contains("--decimal-point")) wahl.dezimalkomma = komma;
    auto it = befehl.optionen.find("--separator");
    if (it == befehl.optionen.end()) return true;
    if (it->second == "," || it->second == "comma")
        wahl.trenner = ',';
    else if (it->second == ";" || it->second == "semicolon")
        wahl.trenner = ';';
    else {
        fehler = "--separator '" + it->second + "' is neither ',' nor ';'";
        return false;
    }
    return true;
}

// Shared by both imports. --separator is missing here because it takes a value and so belongs in
// `mitWert`.
const std::set<std::string> CsvSchalter = {"--dry-run", "--decimal-comma", "--decimal-point"};

// The CSV file `pfad` opened for reading, or an exit code after its message.
std::optional<std::ifstream> csvOeffnen(const std::string& pfad) {
    // Binary mode hands over the line ends as they stand in the file.
    std::ifstream csv(pfad, std::ios::binary);
    if (!csv) {
        std::cerr << "'" << pfad << "' can not be read\n";
        return std::nullopt;
    }
    return csv;
}

// `import` with its options.
int importieren(const std::vector<std::string>& a) {
    Befehl befehl;
    std::string fehler;
    PresetWerkzeug::Importwahl wahl;
    // The order matters: csvWahl runs only on options that were read completely, and whichever of
    // the two fails has left its reason in `fehler`.
    if (!befehlLesen(a, 1, CsvSchalter,
                     {{"--separator", "--separator needs ',' or ';'"},
                      {"--panel", "--panel needs a folder"}},
                     befehl, fehler) ||
        !csvWahl(befehl, wahl, fehler))
        return falscherAufruf(fehler);
    if (befehl.dateien.size() != 2) return falscherAufruf("import needs DB and CSV");
    wahl.probelauf = befehl.optionen.contains("--dry-run");
    if (befehl.optionen.contains("--panel")) wahl.panelOrdner = befehl.optionen["--panel"];
    std::optional<std::ifstream> csv = csvOeffnen(befehl.dateien[1]);
    // csvOeffnen has printed the reason already; an unreadable file is a failure (1), not a bad
    // command line (2).
    if (!csv) return 1;
    return ende(PresetWerkzeug::importieren(befehl.dateien[0], *csv, wahl), false);
}

// `recipes export` and `recipes import` with their options.
int rezepte(const std::vector<std::string>& a) {
    Befehl befehl;
    std::string fehler;
    if (a.size() >= 2 && a[1] == "export") {
        // Reading starts at 2, since a[0] and a[1] are the words "recipes" and "export".
        if (!befehlLesen(a, 2, {},
                         {{"--machine", "--machine needs a machine"},
                          {"--name", "--name needs a recipe's name"}},
                         befehl, fehler))
            return falscherAufruf(fehler);
        if (befehl.dateien.empty() || befehl.dateien.size() > 2)
            return falscherAufruf("recipes export needs DB and at most a CSV");
        // For an option not given, [] inserts an empty string; as befehlLesen refuses empty
        // values, empty here means just that. The reference stays valid through the insertion on
        // the next line, as a std::map does not move its elements.
        const std::string& maschine = befehl.optionen["--machine"];
        const std::string& name = befehl.optionen["--name"];
        if (befehl.dateien.size() == 1)
            return ende(PresetWerkzeug::rezepteExportieren(befehl.dateien[0], maschine, name,
                                                           std::cout),
                        true);
        // Opening with trunc empties an existing file before the export starts.
        std::ofstream csv(befehl.dateien[1], std::ios::binary | std::ios::trunc);
        if (!csv) {
            std::cerr << "'" << befehl.dateien[1] << "' can not be written\n";
            return 1;
        }
        return ende(PresetWerkzeug::rezepteExportieren(befehl.dateien[0], maschine, name, csv),
                    false);
    }
    if (a.size() >= 2 && a[1] == "import") {
        // A copy, so that --replace stays unknown to the plain import.
        std::set<std::string> schalter = CsvSchalter;
        schalter.insert("--replace");
        PresetWerkzeug::Rezeptwahl wahl;
        if (!befehlLesen(a, 2, schalter, {{"--separator", "--separator needs ',' or ';'"}},
                         befehl, fehler) ||
            !csvWahl(befehl, wahl, fehler))
            return falscherAufruf(fehler);
        if (befehl.dateien.size() != 2) return falscherAufruf("recipes import needs DB and CSV");
        wahl.probelauf = befehl.optionen.contains("--dry-run");
        wahl.ersetzen = befehl.optionen.contains("--replace");
        std::optional<std::ifstream> csv = csvOeffnen(befehl.dateien[1]);
        if (!csv) return 1;
        return ende(PresetWerkzeug::rezepteImportieren(befehl.dateien[0], *csv, wahl), false);
    }
    // Reached by "recipes" alone and by any other second word.
    return falscherAufruf("recipes needs export or import");
}

}  // namespace

int main(int argc, char** argv) {
    // Without the program's name a[0] is the command. The vector may be empty, so each test below
    // looks at its size before a[0].
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
        std::cout << Hilfe;
        return 0;
    }
    // create and export take no options, so the exact number of arguments is their whole check; a
    // wrong number falls through to the help at the end.
    if (a.size() == 2 && a[0] == "create") return ende(PresetWerkzeug::anlegen(a[1]), false);
    if (!a.empty() && a[0] == "import") return importieren(a);
    if (!a.empty() && a[0] == "recipes") return rezepte(a);
    if (a.size() == 2 && a[0] == "export")
        return ende(PresetWerkzeug::exportieren(a[1], std::cout), true);
    if (a.size() == 3 && a[0] == "export") {
        std::ofstream csv(a[2], std::ios::binary | std::ios::trunc);
        if (!csv) {
            std::cerr << "'" << a[2] << "' can not be written\n";
            return 1;
        }
        return ende(PresetWerkzeug::exportieren(a[1], csv), false);
    }
    // No command, an unknown one or a wrong number of arguments: the help goes to standard error
    // with code 2, whereas --help prints it to standard output with 0.
    std::cerr << Hilfe;
    return 2;
}
