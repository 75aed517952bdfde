#include "tools/Seitenabgleich.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Textform.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::werkzeug {

namespace {

std::string aufgezaehlt(const std::vector<std::string>& teile) {
    std::string text;
    for (const std::string& t : teile) text += (text.empty() ? "" : ", ") + t;
    return text;
}

// The machine variables of the page's setpoint rows and how many elements each has (0: a
// single value, offset 0), as the page's row table names them. The tools stand on the platform
// only; a test holds this list to the page's own.
struct Sollwertvariable {
    const char* suffix;
    int64_t elemente;
};
constexpr Sollwertvariable SeitenVariablen[] = {
    {"_zeiten>", 16},     {"_zaehler>", 8},     {"_ddzaehler_1>", 0},
    {"_ddzaehler_3>", 0}, {"_ddzaehler_5>", 0},
};

// The name the page gives a variable of machine `maschine`: the designation twice, as the
// page's session builds it.
std::string maschinenVariable(const std::string& maschine, const std::string& suffix) {
    return "Ch1." + maschine + "_T_zeiten<.m" + maschine + suffix;
}

}  // namespace

Seitenabgleich::Seitenabgleich(std::string panelOrdner, std::vector<std::string> maschinen)
    : panelOrdner_(std::move(panelOrdner)), maschinen_(std::move(maschinen)) {}

Seitenabgleich Seitenabgleich::fuerDatenbank(const std::string& datenbank,
                                             const std::string& panelOrdner, std::string& fehler) {
    namespace fs = std::filesystem;
    std::string ordner = panelOrdner;
    if (ordner.empty()) {
        // The page finds its database as Zyklora\Zyklora.mdb of its panel folder.
        std::error_code ec;
        const fs::path ordnerDerDatenbank = fs::absolute(datenbank, ec).parent_path();
        if (ec ||
            !plattform::gleichOhneGrossKlein(ordnerDerDatenbank.filename().string(), "Zyklora"))
            return {};
        ordner = ordnerDerDatenbank.parent_path().string();
    }
    const std::string ini = plattform::UmgebungsDienst::aufloesen(ordner, "Parameter\\Panel.ini");
    std::error_code ec;
    std::ifstream datei;
    if (!ini.empty() && fs::is_regular_file(ini, ec)) datei.open(ini, std::ios::binary);
    if (!datei.is_open() || !datei) {
        if (!panelOrdner.empty())
            fehler = "'" + panelOrdner +
                     "' is no panel folder: it holds no readable Parameter/Panel.ini";
        return {};
    }
    plattform::PanelEinstellungen e = plattform::PanelEinstellungen::lesen(datei, ini);
    Seitenabgleich abgleich(ordner, e.bezeichnungen);
    abgleich.hinweise_ = e.hinweise;
    return abgleich;
}

std::vector<std::string> Seitenabgleich::warnungen(const std::string& var_name,
                                                   const std::string& machine_type,
                                                   int64_t offset) const {
    std::vector<std::string> w;
    // The page reads the rows whose machine_type is its designation byte for byte.
    if (panelOrdner_ &&
        std::find(maschinen_.begin(), maschinen_.end(), machine_type) == maschinen_.end()) {
        std::string m = "machine_type '" + machine_type + "' is no machine of the panel (" +
                        aufgezaehlt(maschinen_) + ")";
        if (std::any_of(maschinen_.begin(), maschinen_.end(), [&](const std::string& bez) {
                return plattform::gleichOhneGrossKlein(bez, machine_type);
            }))
            m += "; the page compares it with its case";
        w.push_back(m + ": no page shows the row");
    }
    // It finds a row's record by the variable's name without regard to case and the offset.
    std::vector<std::string> namen;
    for (const Sollwertvariable& v : SeitenVariablen) {
        namen.push_back(v.suffix);
        if (!plattform::gleichOhneGrossKlein(var_name, maschinenVariable(machine_type, v.suffix)))
            continue;
        const int64_t elemente = v.elemente == 0 ? 1 : v.elemente;
        if (offset < 0 || offset >= elemente)
            w.push_back("offset_or_bitno " + std::to_string(offset) + " is no row of the page's " +
                        v.suffix + " (0 ... " + std::to_string(elemente - 1) +
                        "): no page shows the row");
        return w;
    }
    w.push_back("var_name '" + var_name + "' is no variable of the page for machine_type '" +
                machine_type + "' (" + maschinenVariable(machine_type, "") + " with " +
                aufgezaehlt(namen) + "): no page shows the row");
    return w;
}

std::string Seitenabgleich::beschreibung() const {
    if (!panelOrdner_)
        return "rows checked against the page's rows; their machines are not checked, as no "
               "panel folder is known (--panel DIR names one)";
    return "rows checked against the page's rows and the machines " + aufgezaehlt(maschinen_) +
           " of the panel '" + *panelOrdner_ + "'";
}

}  // namespace zyklora::werkzeug
