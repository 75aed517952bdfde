#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/PresetWerkzeug.h"

namespace {

using zyklora::werkzeug::PresetWerkzeug;

const char* const Hilfe =
    "usage: zyklora-presets create DB\n"
    "       zyklora-presets import [OPTIONS] DB CSV\n"
    "       zyklora-presets export DB [CSV]\n"
    "  create   make DB a preset database with the table PRESET_DEFS and its index\n"
    "           (on an existing table: add the index it lacks, the rows stay)\n"
    "  import   make the table's rows those of CSV, after checking every row (all or nothing)\n"
    "  export   write the table's rows as CSV (to standard output without CSV)\n"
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
    "Exit codes: 0 done, 1 failed (the messages say why), 2 a bad command line.\n";

int ende(const PresetWerkzeug::Ergebnis& e, bool meldungenAufStderr) {
    for (const std::string& w : e.warnungen) std::cerr << "warning: " << w << "\n";
    for (const std::string& m : e.meldungen)
        (e.ok && !meldungenAufStderr ? std::cout : std::cerr) << m << "\n";
    return e.ok ? 0 : 1;
}

int falscherAufruf(const std::string& grund) {
    std::cerr << "zyklora-presets: " << grund << "\n" << Hilfe;
    return 2;
}

// `import` with its options, which may stand anywhere after the command.
int importieren(const std::vector<std::string>& a) {
    PresetWerkzeug::Importwahl wahl;
    std::vector<std::string> dateien;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const std::string& o = a[i];
        // "--separator ;" and "--separator=;" alike.
        auto wert = [&](const std::string& name, std::string& ziel) {
            if (o == name) {
                if (i + 1 >= a.size()) return false;
                ziel = a[++i];
                return true;
            }
            if (o.starts_with(name + "=")) {
                ziel = o.substr(name.size() + 1);
                return true;
            }
            return false;
        };
        std::string w;
        if (o == "--dry-run") {
            wahl.probelauf = true;
        } else if (o == "--decimal-comma" || o == "--decimal-point") {
            if (wahl.dezimalkomma) return falscherAufruf("one of --decimal-comma, --decimal-point");
            wahl.dezimalkomma = o == "--decimal-comma";
        } else if (o.starts_with("--separator")) {
            if (!wert("--separator", w)) return falscherAufruf("--separator needs ',' or ';'");
            if (w == "," || w == "comma")
                wahl.trenner = ',';
            else if (w == ";" || w == "semicolon")
                wahl.trenner = ';';
            else
                return falscherAufruf("--separator '" + w + "' is neither ',' nor ';'");
        } else if (o.starts_with("--panel")) {
            if (!wert("--panel", w) || w.empty()) return falscherAufruf("--panel needs a folder");
            wahl.panelOrdner = w;
        } else if (o.starts_with("--")) {
            return falscherAufruf("unknown option " + o);
        } else {
            dateien.push_back(o);
        }
    }
    if (dateien.size() != 2) return falscherAufruf("import needs DB and CSV");
    std::ifstream csv(dateien[1], std::ios::binary);
    if (!csv) {
        std::cerr << "'" << dateien[1] << "' can not be read\n";
        return 1;
    }
    return ende(PresetWerkzeug::importieren(dateien[0], csv, wahl), false);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
        std::cout << Hilfe;
        return 0;
    }
    if (a.size() == 2 && a[0] == "create") return ende(PresetWerkzeug::anlegen(a[1]), false);
    if (!a.empty() && a[0] == "import") return importieren(a);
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
    std::cerr << Hilfe;
    return 2;
}
