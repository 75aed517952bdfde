#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/PresetWerkzeug.h"

namespace {

const char* const Hilfe =
    "usage: zyklora-presets create DB\n"
    "       zyklora-presets import DB CSV\n"
    "       zyklora-presets export DB [CSV]\n"
    "  create   make DB a preset database with the table PRESET_DEFS and its index\n"
    "           (on an existing table: add the index it lacks, the rows stay)\n"
    "  import   make the table's rows those of CSV, after checking every row (all or nothing)\n"
    "  export   write the table's rows as CSV (to standard output without CSV)\n"
    "CSV columns: id,var_name,machine_type,offset_or_bitno,abs_min,abs_max,Min,Max,Pass\n";

int ende(const zyklora::werkzeug::PresetWerkzeug::Ergebnis& e, bool meldungenAufStderr) {
    for (const std::string& m : e.meldungen)
        (e.ok && !meldungenAufStderr ? std::cout : std::cerr) << m << "\n";
    return e.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using zyklora::werkzeug::PresetWerkzeug;
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
        std::cout << Hilfe;
        return 0;
    }
    if (a.size() == 2 && a[0] == "create") return ende(PresetWerkzeug::anlegen(a[1]), false);
    if (a.size() == 3 && a[0] == "import") {
        std::ifstream csv(a[2], std::ios::binary);
        if (!csv) {
            std::cerr << "'" << a[2] << "' can not be read\n";
            return 1;
        }
        return ende(PresetWerkzeug::importieren(a[1], csv), false);
    }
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
