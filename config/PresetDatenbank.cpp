#include "config/PresetDatenbank.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "core/Dateien.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"
#include "platform/Wert.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"

namespace zyklora {

using plattform::gross;

namespace MService {
std::array<PresetDef, PresetDefsMax + 1> PresetDefs;
int16_t PresetDefAnzahl = 0;
int SperrWartezeitMs = 2000;
bool DatenbankGelesen = false;
}  // namespace MService

namespace {

using plattform::LaufzeitFehler;
using plattform::SqliteAnweisung;
using plattform::SqliteDatenbank;

const char* const Quelle = "PRESET_DEFS";
// "Item not found in this collection": a column the table does not have.
constexpr int32_t SpalteFehlt = 3265;
const char* const Abfrage = "SELECT rowid AS zyklora_zeile, * FROM PRESET_DEFS ORDER BY rowid";

// Reads columns of the current row by name, checking each stored type before converting.
class Zeile {
  public:
    explicit Zeile(const SqliteAnweisung& a) : a_(a) {}

    int spalte(const char* name) const {
        std::optional<int> s = a_.spalte(name);
        if (!s)
            throw LaufzeitFehler(SpalteFehlt, std::string("the table has no column ") + name,
                                 Quelle);
        return *s;
    }
    bool istNull(const char* name) const { return a_.typ(spalte(name)) == SQLITE_NULL; }

    double zahl(const char* name) const {
        int s = spalte(name);
        switch (a_.typ(s)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return a_.zahl(s);
            case SQLITE_NULL:
                throw falsch(plattform::fehler::NullUngueltig, name, "is empty");
            default:
                throw falsch(plattform::fehler::TypenUnvertraeglich, name, "holds no number");
        }
    }
    int16_t ganzzahl16(const char* name) const {
        double d = zahl(name);
        double gerundet = std::nearbyint(d);
        if (!(gerundet >= -32768 && gerundet <= 32767))
            throw falsch(plattform::fehler::Ueberlauf, name, "is outside -32768 ... 32767");
        return static_cast<int16_t>(gerundet);
    }
    std::string text(const char* name) const {
        int s = spalte(name);
        switch (a_.typ(s)) {
            case SQLITE_TEXT:
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return a_.text(s);
            case SQLITE_NULL:
                throw falsch(plattform::fehler::NullUngueltig, name, "is empty");
            default:
                throw falsch(plattform::fehler::TypenUnvertraeglich, name, "holds no text");
        }
    }
    int64_t zeile() const { return a_.ganzzahl(0); }

  private:
    LaufzeitFehler falsch(int32_t nummer, const char* name, const char* was) const {
        return LaufzeitFehler(nummer,
                              LaufzeitFehler::beschreibungVon(nummer) + ": column " + name +
                                  " of row " + std::to_string(zeile()) + " " + was,
                              Quelle);
    }
    const SqliteAnweisung& a_;
};

std::vector<uint8_t> alsLocator(int64_t zeile) {
    std::vector<uint8_t> b(sizeof zeile);
    std::memcpy(b.data(), &zeile, sizeof zeile);
    return b;
}

std::optional<int64_t> ausLocator(const std::vector<uint8_t>& b) {
    if (b.size() != sizeof(int64_t)) return std::nullopt;
    int64_t zeile = 0;
    std::memcpy(&zeile, b.data(), sizeof zeile);
    return zeile;
}

}  // namespace

int16_t INI_Datenbank_Einlesen(const std::string& Datenbank, const std::string& MaschinenTyp,
                               const std::string& Variable) {
    using namespace MService;
    Trap trap("INI_Datenbank_Einlesen");
    int16_t n = 0;
    int uebrig = 0;
    std::string datei;
    std::unique_ptr<SqliteDatenbank> db;
    std::unique_ptr<SqliteAnweisung> satz;
    trap([&] { datei = HoleDateiNamen(Datenbank); });
    trap([&] {
        db = std::make_unique<SqliteDatenbank>(datei, SqliteDatenbank::Modus::Lesen,
                                               SperrWartezeitMs);
        satz = std::make_unique<SqliteAnweisung>(*db, Abfrage);
    });
    bool gelesen = satz != nullptr;
    while (satz) {
        bool weiter = false;
        trap([&] {
            try {
                weiter = satz->schritt();
            } catch (...) {
                gelesen = false;  // a query that fails ends with no records
                throw;
            }
        });
        if (!weiter) break;
        const Zeile z(*satz);
        if (trap.test([&] {
                if (z.istNull("machine_type") || z.text("machine_type") != MaschinenTyp)
                    return false;
                if (Variable == "alle") return true;
                return !z.istNull("var_name") && z.text("var_name") == Variable;
            })) {
            if (n == PresetDefsMax) {
                ++uebrig;  // no record outside the array
                continue;
            }
            PresetDef& r = PresetDefs[static_cast<std::size_t>(++n)];
            r = PresetDef{};
            trap([&] { r.Bookmark = alsLocator(z.zeile()); });
            trap([&] { r.abs_max = z.zahl("abs_max"); r.setzeBekannt(PresetDef::Feld::abs_max); });
            trap([&] { r.abs_min = z.zahl("abs_min"); r.setzeBekannt(PresetDef::Feld::abs_min); });
            trap([&] { r.offset_or_bitno = z.ganzzahl16("offset_or_bitno"); });
            trap([&] { r.Max = z.zahl("Max"); r.setzeBekannt(PresetDef::Feld::Max); });
            trap([&] { r.Min = z.zahl("Min"); r.setzeBekannt(PresetDef::Feld::Min); });
            trap([&] { r.Pass = z.ganzzahl16("Pass"); r.setzeBekannt(PresetDef::Feld::Pass); });
            trap([&] { r.var_name = z.text("var_name"); });
            r.nurSeitenstufe = false;
        }
    }
    if (!gelesen) n = 0;
    DatenbankGelesen = gelesen;
    if (uebrig > 0)
        trap([&] {
            throw LaufzeitFehler(plattform::fehler::IndexAusserhalb,
                                 "'" + datei + "': " + std::to_string(uebrig) +
                                     " further rows of machine '" + MaschinenTyp +
                                     "' are left out: the page holds " +
                                     std::to_string(PresetDefsMax),
                                 Quelle);
        });
    PresetDefAnzahl = n;
    return n;
}

int16_t INI_Daten_Lesen(const std::string& Variable, const int16_t& Offset) {
    using namespace MService;
    Trap trap("INI_Daten_Lesen");
    int16_t ergebnis = -1;
    const std::string gesucht = gross(Variable);
    for (int i = 1; i <= PresetDefAnzahl; ++i) {
        const PresetDef& r = PresetDefs[static_cast<std::size_t>(i)];
        // The scan goes on after a match: of two equal keys the later one wins.
        if (r.offset_or_bitno == Offset && gross(r.var_name) == gesucht)
            ergebnis = static_cast<int16_t>(i);
    }
    return ergebnis;
}

bool INI_Datenbank_Schreiben(const std::string& Datenbank, const std::string& Variable) {
    using namespace MService;
    Trap trap("INI_Datenbank_Schreiben");
    std::string datei;
    std::unique_ptr<SqliteDatenbank> db;
    std::unique_ptr<plattform::SqliteTransaktion> transaktion;
    trap([&] { datei = HoleDateiNamen(Datenbank); });
    trap([&] {
        db = std::make_unique<SqliteDatenbank>(datei, SqliteDatenbank::Modus::Schreiben,
                                               SperrWartezeitMs);
        transaktion = std::make_unique<plattform::SqliteTransaktion>(*db);
    });
    if (!transaktion) return false;  // nothing can be written: nothing is changed

    // One statement per column, so that a column that refuses its value leaves the others set.
    struct Spalte {
        const char* name;
        std::function<void(SqliteAnweisung&, const PresetDef&)> binden;
        std::unique_ptr<SqliteAnweisung> anweisung;
    };
    Spalte spalten[] = {
        {"abs_max", [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, r.abs_max); }, nullptr},
        {"abs_min", [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, r.abs_min); }, nullptr},
        {"offset_or_bitno",
         [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, int64_t{r.offset_or_bitno}); },
         nullptr},
        {"Max", [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, r.Max); }, nullptr},
        {"Min", [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, r.Min); }, nullptr},
        {"Pass", [](SqliteAnweisung& a, const PresetDef& r) { a.binde(1, int64_t{r.Pass}); },
         nullptr},
    };
    for (Spalte& s : spalten)
        trap([&] {
            s.anweisung = std::make_unique<SqliteAnweisung>(
                *db, std::string("UPDATE PRESET_DEFS SET \"") + s.name + "\" = ? WHERE rowid = ?");
        });
    std::unique_ptr<SqliteAnweisung> vorhanden;
    trap([&] {
        vorhanden =
            std::make_unique<SqliteAnweisung>(*db, "SELECT 1 FROM PRESET_DEFS WHERE rowid = ?");
    });

    for (int i = 1; i <= PresetDefAnzahl; ++i) {
        const PresetDef& r = PresetDefs[static_cast<std::size_t>(i)];
        if (!(Variable == "alle" || gross(r.var_name) == gross(Variable))) continue;
        bool aktuell = false;
        trap([&] {
            std::optional<int64_t> zeile = ausLocator(r.Bookmark);
            if (zeile && vorhanden) {
                vorhanden->zuruecksetzen();
                vorhanden->binde(1, *zeile);
                aktuell = vorhanden->schritt();
            }
            // Never into another row: a record whose row is gone is not written.
            if (!aktuell)
                throw LaufzeitFehler(plattform::fehler::KeinAktuellerDatensatz,
                                     "No current record: the row of '" + r.var_name + "' offset " +
                                         std::to_string(r.offset_or_bitno) + " is no longer in '" +
                                         datei + "'",
                                     Quelle);
        });
        if (!aktuell) continue;
        const int64_t zeile = *ausLocator(r.Bookmark);
        for (Spalte& s : spalten) {
            if (!s.anweisung) continue;
            trap([&] {
                s.anweisung->zuruecksetzen();
                s.binden(*s.anweisung, r);
                s.anweisung->binde(2, zeile);
                s.anweisung->schritt();
            });
        }
    }
    bool bestaetigt = false;
    trap([&] {
        transaktion->bestaetigen();
        bestaetigt = true;
    });
    return bestaetigt;
}

}  // namespace zyklora
