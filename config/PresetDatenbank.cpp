#include "config/PresetDatenbank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/Dateien.h"
#include "core/Dienste.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Presetregeln.h"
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
int SperrWartezeitMs = plattform::SqliteDatenbank::WarteMs;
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
// The rows of `Abfrage` the row test of the read can keep for machine ?1, in the same order:
// text equal to it byte for byte, and every value that is neither text nor NULL (a number the
// test compares by its text form, a blob it reports), which the test then judges as it judges
// every row of `Abfrage`. Only what the test drops without a word stays in SQLite: NULL and the
// text of other machines. Each comparison names its collation, so that a column declared NOCASE
// still compares exactly and an index of machine_type COLLATE BINARY serves every part of it:
// there numbers sort below every text and blobs above, and the machine's own rows are one range
// in the order of their rowids. `>= ''` keeps out of the first part the numbers that a column of
// numeric affinity matches with a machine name that reads as a number: the second part has
// them. The likelihoods tell the planner that the second part is all but empty, or it would
// rather scan the table than sort what it finds.
const char* const MaschinenAbfrage =
    "SELECT rowid AS zyklora_zeile, * FROM PRESET_DEFS "
    "WHERE machine_type = ?1 COLLATE BINARY AND machine_type >= '' COLLATE BINARY "
    "UNION ALL SELECT rowid AS zyklora_zeile, * FROM PRESET_DEFS "
    "WHERE likelihood(machine_type < '' COLLATE BINARY, 0.0001) "
    "OR likelihood(machine_type >= x'' COLLATE BINARY, 0.0001) "
    "ORDER BY 1";
const char* const ZeileAbfrage = "SELECT rowid AS zyklora_zeile, * FROM PRESET_DEFS WHERE rowid = ?";

// The columns a read takes from a row.
enum class Lesespalte : uint8_t {
    machine_type,
    var_name,
    offset_or_bitno,
    abs_min,
    abs_max,
    Min,
    Max,
    Pass,
};
constexpr std::size_t LesespaltenAnzahl = 8;
const char* const LesespaltenNamen[LesespaltenAnzahl] = {
    "machine_type", "var_name", "offset_or_bitno", "abs_min", "abs_max", "Min", "Max", "Pass"};

const char* name(Lesespalte s) {
    return LesespaltenNamen[static_cast<std::size_t>(s)];
}

// Where a statement delivers each column a read takes, looked up once for the statement: by
// name, without regard to case, as the table declares it.
class Spaltenstellen {
  public:
    explicit Spaltenstellen(const SqliteAnweisung& a) {
        for (std::size_t i = 0; i < LesespaltenAnzahl; ++i)
            stellen_[i] = a.spalte(LesespaltenNamen[i]).value_or(Fehlt);
    }
    // The position of column `s`; a column the table does not have is an error each time a
    // field of it is read.
    int stelle(Lesespalte s) const {
        const int stelle = stellen_[static_cast<std::size_t>(s)];
        if (stelle == Fehlt)
            throw LaufzeitFehler(SpalteFehlt, std::string("the table has no column ") + name(s),
                                 Quelle);
        return stelle;
    }

  private:
    static constexpr int Fehlt = -1;
    std::array<int, LesespaltenAnzahl> stellen_{};
};

// Reads columns of the current row, checking each stored type before converting.
class Zeile {
  public:
    Zeile(const SqliteAnweisung& a, const Spaltenstellen& stellen) : a_(a), stellen_(stellen) {}

    bool istNull(Lesespalte s) const { return a_.typ(stellen_.stelle(s)) == SQLITE_NULL; }

    // A number that is not finite is no bound: it would take every value or none.
    double zahl(Lesespalte s) const {
        const int stelle = stellen_.stelle(s);
        switch (a_.typ(stelle)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                const double d = a_.zahl(stelle);
                if (!std::isfinite(d))
                    throw falsch(plattform::fehler::Ueberlauf, s, "is not a finite number");
                return d;
            }
            case SQLITE_NULL:
                throw falsch(plattform::fehler::NullUngueltig, s, "is empty");
            default:
                throw falsch(plattform::fehler::TypenUnvertraeglich, s, "holds no number");
        }
    }
    // Never rounded: an offset of 0.6 is no element, a level of 0.4 no level; a whole REAL
    // such as 3.0 is the number it stores.
    int16_t ganzzahl16(Lesespalte s) const {
        const double d = zahl(s);
        if (d != std::trunc(d))
            throw falsch(plattform::fehler::TypenUnvertraeglich, s, "holds no whole number");
        using plattform::Presetregeln;
        if (!(d >= Presetregeln::Wort.unten && d <= Presetregeln::Wort.oben))
            throw falsch(plattform::fehler::Ueberlauf, s,
                         "is outside " + Presetregeln::Wort.text());
        return static_cast<int16_t>(d);
    }
    int16_t stufe(Lesespalte s) const {
        const int16_t wert = ganzzahl16(s);
        if (wert < 0 || wert > plattform::Presetregeln::StufeMax)
            throw falsch(plattform::fehler::Ueberlauf, s,
                         "is outside " + plattform::Presetregeln::stufenText());
        return wert;
    }
    std::string text(Lesespalte s) const {
        const int stelle = stellen_.stelle(s);
        switch (a_.typ(stelle)) {
            case SQLITE_TEXT:
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return a_.text(stelle);
            case SQLITE_NULL:
                throw falsch(plattform::fehler::NullUngueltig, s, "is empty");
            default:
                throw falsch(plattform::fehler::TypenUnvertraeglich, s, "holds no text");
        }
    }
    int64_t zeile() const { return a_.ganzzahl(0); }

  private:
    LaufzeitFehler falsch(int32_t nummer, Lesespalte s, const std::string& was) const {
        return LaufzeitFehler(nummer,
                              LaufzeitFehler::beschreibungVon(nummer) + ": column " + name(s) +
                                  " of row " + std::to_string(zeile()) + " " + was,
                              Quelle);
    }
    const SqliteAnweisung& a_;
    const Spaltenstellen& stellen_;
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

using Feld = PresetDef::Feld;

// The record of the current row, from nothing: a field is set and known only when it could be
// read; each field runs through `feld`, which reports or drops its error.
template <class Feldlesen>
PresetDef datensatz(const Zeile& z, Feldlesen&& feld) {
    PresetDef r;
    auto zahl = [&](double& ziel, Lesespalte s, Feld f) {
        feld([&] {
            ziel = z.zahl(s);
            r.setzeBekannt(f);
        });
    };
    auto wort = [&](int16_t& ziel, Lesespalte s, Feld f) {
        feld([&] {
            ziel = f == Feld::Pass ? z.stufe(s) : z.ganzzahl16(s);
            r.setzeBekannt(f);
        });
    };
    using L = Lesespalte;
    feld([&] { r.Bookmark = alsLocator(z.zeile()); });
    zahl(r.abs_max, L::abs_max, Feld::abs_max);
    zahl(r.abs_min, L::abs_min, Feld::abs_min);
    wort(r.offset_or_bitno, L::offset_or_bitno, Feld::offset_or_bitno);
    zahl(r.Max, L::Max, Feld::Max);
    zahl(r.Min, L::Min, Feld::Min);
    wort(r.Pass, L::Pass, Feld::Pass);
    feld([&] {
        r.var_name = z.text(L::var_name);
        r.setzeBekannt(Feld::var_name);
    });
    return r;
}

// Runs a field's read without a report: the write-back's look at a row reports only what stops
// its change, in its own words; the next read reports every field it cannot read.
void still(const std::function<void()>& lesen) {
    try {
        lesen();
    } catch (const LaufzeitFehler&) {
    }
}

// The columns a write-back may store; the key (var_name, offset_or_bitno) is never written.
struct Spalte {
    Feld feld;
    const char* name;
    double (*wert)(const PresetDef&);
    void (*uebernehmen)(PresetDef& ziel, const PresetDef& quelle);
    bool ganzzahl;
};
const Spalte Spalten[] = {
    {Feld::abs_max, "abs_max", [](const PresetDef& r) { return r.abs_max; },
     [](PresetDef& z, const PresetDef& q) { z.abs_max = q.abs_max; }, false},
    {Feld::abs_min, "abs_min", [](const PresetDef& r) { return r.abs_min; },
     [](PresetDef& z, const PresetDef& q) { z.abs_min = q.abs_min; }, false},
    {Feld::Max, "Max", [](const PresetDef& r) { return r.Max; },
     [](PresetDef& z, const PresetDef& q) { z.Max = q.Max; }, false},
    {Feld::Min, "Min", [](const PresetDef& r) { return r.Min; },
     [](PresetDef& z, const PresetDef& q) { z.Min = q.Min; }, false},
    {Feld::Pass, "Pass", [](const PresetDef& r) { return static_cast<double>(r.Pass); },
     [](PresetDef& z, const PresetDef& q) { z.Pass = q.Pass; }, true},
};

// What the last read found, record by record, as a write-back since then left each record it
// handled: the write-back compares the page's records with it to learn what the page changed,
// and the file with it to learn what others changed.
struct Stand {
    std::array<PresetDef, MService::PresetDefsMax + 1> datensaetze;
    int anzahl = 0;
    std::string maschine;
};
Stand& gelesenerStand() {
    static Stand stand;
    return stand;
}

// Whether field `f` (`s` for a column that can be written) is the same in both records, in
// its value and in being known: a value put into an unknown field is a change as well.
bool gleich(const PresetDef& a, const PresetDef& b, Feld f, const Spalte* s) {
    if (a.bekannt(f) != b.bekannt(f)) return false;
    if (s != nullptr) return s->wert(a) == s->wert(b);
    return f == Feld::var_name ? a.var_name == b.var_name : a.offset_or_bitno == b.offset_or_bitno;
}

// Whether `jetzt` is still the preset `gelesen` was read as: its key and machine unchanged.
bool derselbePreset(const PresetDef& gelesen, const PresetDef& jetzt, const std::string& maschine,
                    const std::string& jetztMaschine) {
    return jetztMaschine == maschine && gelesen.bekannt(Feld::var_name) &&
           gelesen.bekannt(Feld::offset_or_bitno) && gleich(gelesen, jetzt, Feld::var_name, nullptr) &&
           gleich(gelesen, jetzt, Feld::offset_or_bitno, nullptr);
}

// The full name of the database file; a missing one is an error that names the file looked for.
std::string dateiOderFehler(const std::string& Datenbank) {
    std::string datei = HoleDateiNamen(Datenbank);
    if (!datei.empty()) return datei;
    std::string gesucht;
    try {
        gesucht = MGlobal::Umgebung().Pfad(Datenbank);
    } catch (...) {
    }
    if (gesucht.empty()) gesucht = Datenbank;  // a name outside the panel folder resolves to none
    throw LaufzeitFehler(SqliteDatenbank::KannNichtOeffnen,
                         "'" + gesucht + "': no database file (the file is missing)", Quelle);
}

// The statement of a read of machine `maschine`: only the rows SQLite can tell are not the
// machine's stay out. A table it cannot ask for them (one without the column machine_type) is
// read row by row as ever, where the row test reports what it lacks; whatever else stops the
// statement stops that one too, and is reported in its words.
std::unique_ptr<SqliteAnweisung> leseAnweisung(SqliteDatenbank& db, const std::string& maschine) {
    try {
        auto a = std::make_unique<SqliteAnweisung>(db, MaschinenAbfrage);
        a->binde(1, maschine);
        return a;
    } catch (const LaufzeitFehler&) {
    }
    return std::make_unique<SqliteAnweisung>(db, Abfrage);
}

// A record the page changed: what the write-back finds before it opens the file, and what it
// learns of the record's row inside the transaction.
struct Plan {
    int position = 0;
    const PresetDef* gelesen = nullptr;
    std::vector<const Spalte*> spalten;  // changed on the page and writable
    bool abgewiesen = false;             // a change that is never written: nothing of it is
    // What the write-back learnt of the row: as the file holds it now (the same preset), or
    // that it is gone or another preset; neither when it could not look.
    std::optional<PresetDef> jetzt;
    bool weg = false;
    bool geschrieben = false;  // its update ran inside the transaction
};

}  // namespace

int16_t INI_Datenbank_Einlesen(const std::string& Datenbank, const std::string& MaschinenTyp,
                               const std::string& Variable) {
    using namespace MService;
    Trap trap("INI_Datenbank_Einlesen");
    // Every read starts from nothing: no field of an earlier read, of whichever machine, is
    // taken for one of this read. Beyond the count of a read every record is empty already, so
    // only the records of the last read need clearing.
    std::fill_n(PresetDefs.begin(), PresetDefAnzahl + 1, PresetDef{});
    PresetDefAnzahl = 0;
    DatenbankGelesen = false;
    Stand& stand = gelesenerStand();
    stand.anzahl = 0;
    stand.maschine = MaschinenTyp;
    int16_t n = 0;
    int uebrig = 0;
    std::string datei;
    std::unique_ptr<SqliteDatenbank> db;
    std::unique_ptr<SqliteAnweisung> satz;
    trap([&] { datei = dateiOderFehler(Datenbank); });
    trap([&] {
        if (datei.empty()) return;  // reported: no file
        db = std::make_unique<SqliteDatenbank>(datei, SqliteDatenbank::Modus::Lesen,
                                               SperrWartezeitMs);
        satz = leseAnweisung(*db, MaschinenTyp);
    });
    bool gelesen = satz != nullptr;
    std::optional<Spaltenstellen> stellen;
    if (satz) stellen.emplace(*satz);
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
        const Zeile z(*satz, *stellen);
        if (trap.test([&] {
                using L = Lesespalte;
                if (z.istNull(L::machine_type) || z.text(L::machine_type) != MaschinenTyp)
                    return false;
                if (Variable == "alle") return true;
                return !z.istNull(L::var_name) && z.text(L::var_name) == Variable;
            })) {
            if (n == PresetDefsMax) {
                ++uebrig;  // no record outside the array
                continue;
            }
            PresetDefs[static_cast<std::size_t>(++n)] =
                datensatz(z, [&](auto&& lesen) { trap(lesen); });
        }
    }
    if (!gelesen) {
        std::fill_n(PresetDefs.begin(), n + 1, PresetDef{});
        n = 0;
    }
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
    DatenbankGelesen = gelesen;
    std::copy(PresetDefs.begin(), PresetDefs.begin() + n + 1, stand.datensaetze.begin());
    stand.anzahl = n;
    return n;
}

int16_t INI_Daten_Lesen(const std::string& Variable, const int16_t& Offset) {
    using namespace MService;
    Trap trap("INI_Daten_Lesen");
    int16_t ergebnis = -1;
    const std::string gesucht = gross(Variable);
    for (int i = 1; i <= PresetDefAnzahl; ++i) {
        const PresetDef& r = PresetDefs[static_cast<std::size_t>(i)];
        // A record whose key could not be read belongs to no row. The scan goes on after a
        // match: of two equal keys the later one wins.
        if (!r.bekannt(PresetDef::Feld::var_name) || !r.bekannt(PresetDef::Feld::offset_or_bitno))
            continue;
        if (r.offset_or_bitno == Offset && gross(r.var_name) == gesucht)
            ergebnis = static_cast<int16_t>(i);
    }
    return ergebnis;
}

bool INI_Datenbank_Schreiben(const std::string& Datenbank, const std::string& Variable) {
    using namespace MService;
    Trap trap("INI_Datenbank_Schreiben");
    Stand& stand = gelesenerStand();
    const int anzahl = std::min<int>(PresetDefAnzahl, stand.anzahl);
    auto beschreibung = [](const PresetDef& g) {
        const std::optional<int64_t> zeile = ausLocator(g.Bookmark);
        return "row " + (zeile ? std::to_string(*zeile) : std::string("?")) + " ('" + g.var_name +
               "' offset " + std::to_string(g.offset_or_bitno) + ")";
    };
    auto melden = [&](int32_t nummer, const std::string& was) {
        trap([&] { throw LaufzeitFehler(nummer, was, Quelle); });
    };

    // What the page changed, record by record, against what was read.
    std::vector<Plan> plaene;
    for (int i = 1; i <= anzahl; ++i) {
        const PresetDef& g = stand.datensaetze[static_cast<std::size_t>(i)];
        const PresetDef& r = PresetDefs[static_cast<std::size_t>(i)];
        if (!(Variable == "alle" || gross(g.var_name) == gross(Variable))) continue;
        Plan plan;
        plan.position = i;
        plan.gelesen = &g;
        if (r.Bookmark != g.Bookmark || !gleich(r, g, Feld::var_name, nullptr) ||
            !gleich(r, g, Feld::offset_or_bitno, nullptr)) {
            plan.abgewiesen = true;
            melden(plattform::fehler::UngueltigerAufruf,
                   "record " + std::to_string(i) + " is not the one read from " + beschreibung(g) +
                       ": it is not written");
        } else {
            for (const Spalte& s : Spalten) {
                // A level the page set only to lock a row is no change of the stored one.
                if (s.feld == Feld::Pass && r.nurSeitenstufe) continue;
                if (gleich(r, g, s.feld, &s)) continue;
                if (!g.bekannt(s.feld) || !r.bekannt(s.feld) || !std::isfinite(s.wert(r))) {
                    plan.abgewiesen = true;
                    melden(plattform::fehler::NullUngueltig,
                           std::string("column ") + s.name + " of " + beschreibung(g) +
                               (g.bekannt(s.feld) ? " holds no number on the page"
                                                  : " could not be read") +
                               ": the page does not write it");
                } else {
                    plan.spalten.push_back(&s);
                }
            }
        }
        if (plan.abgewiesen || !plan.spalten.empty()) plaene.push_back(std::move(plan));
    }
    if (plaene.empty()) return true;  // nothing to store: the file is not touched

    // The row `jetzt` with the page's changes of plan `p` in it.
    auto mitAenderung = [&](PresetDef jetzt, const Plan& p) {
        for (const Spalte* s : p.spalten) {
            s->uebernehmen(jetzt, PresetDefs[static_cast<std::size_t>(p.position)]);
            jetzt.setzeBekannt(s->feld);
        }
        return jetzt;
    };
    // After the write-back each record the page changed is what the file holds: the row as
    // it is now (with the stored change, when it was stored), so the page never enforces a
    // limit the file does not hold; a row that is gone or another preset leaves a record that
    // knows only its key, so the page finds it and locks its row. Without a look at the row the
    // record is as read again. Its page-only level stays.
    auto abschliessen = [&](const Plan& p, bool bestaetigt) {
        PresetDef neu = *p.gelesen;
        if (p.jetzt) {
            neu = *p.jetzt;
            if (bestaetigt && p.geschrieben) neu = mitAenderung(*p.jetzt, p);
        } else if (p.weg) {
            neu = PresetDef{};
            neu.Bookmark = p.gelesen->Bookmark;
            neu.var_name = p.gelesen->var_name;
            neu.offset_or_bitno = p.gelesen->offset_or_bitno;
            neu.setzeBekannt(Feld::var_name);
            neu.setzeBekannt(Feld::offset_or_bitno);
        }
        stand.datensaetze[static_cast<std::size_t>(p.position)] = neu;
        PresetDef& r = PresetDefs[static_cast<std::size_t>(p.position)];
        if (r.nurSeitenstufe) {
            neu.Pass = r.Pass;
            neu.nurSeitenstufe = true;
        }
        r = std::move(neu);
    };
    auto allesAbschliessen = [&](bool bestaetigt) {
        for (const Plan& p : plaene) abschliessen(p, bestaetigt);
    };

    std::string datei;
    std::unique_ptr<SqliteDatenbank> db;
    std::unique_ptr<plattform::SqliteTransaktion> transaktion;
    std::unique_ptr<SqliteAnweisung> lesen;
    trap([&] { datei = dateiOderFehler(Datenbank); });
    trap([&] {
        if (datei.empty()) return;  // reported: no file
        db = std::make_unique<SqliteDatenbank>(datei, SqliteDatenbank::Modus::Schreiben,
                                               SperrWartezeitMs);
        transaktion = std::make_unique<plattform::SqliteTransaktion>(*db);
        lesen = std::make_unique<SqliteAnweisung>(*db, ZeileAbfrage);
    });
    if (!lesen) {  // nothing can be written
        allesAbschliessen(false);
        return false;
    }
    const Spaltenstellen stellen(*lesen);

    // The row of a record as the file holds it now, its fields read without reports; nothing
    // when the record has no row, or its row is gone or is another preset now.
    auto jetzt = [&](const PresetDef& g) -> std::optional<PresetDef> {
        std::optional<PresetDef> ergebnis;
        std::optional<int64_t> zeile = ausLocator(g.Bookmark);
        if (!zeile) return ergebnis;
        lesen->zuruecksetzen();
        lesen->binde(1, *zeile);
        if (!lesen->schritt()) return ergebnis;
        const Zeile z(*lesen, stellen);
        std::string maschine;
        still([&] { maschine = z.text(Lesespalte::machine_type); });
        PresetDef r = datensatz(z, [](auto&& feld) { still(feld); });
        if (derselbePreset(g, r, stand.maschine, maschine)) ergebnis = std::move(r);
        return ergebnis;
    };
    bool alles = true;
    bool verloren = false;  // SQLite ended the transaction after an error
    std::map<std::string, std::unique_ptr<SqliteAnweisung>> anweisungen;
    for (Plan& p : plaene) {
        const PresetDef& g = *p.gelesen;
        if (!p.abgewiesen) {
            bool angesehen = false;
            trap([&] {
                p.jetzt = jetzt(g);
                p.weg = !p.jetzt;
                angesehen = true;
            });
            const PresetDef& r = PresetDefs[static_cast<std::size_t>(p.position)];
            // Another program's change to the row, or to a field the page changed as well, is
            // never overwritten.
            std::string anders;
            if (p.jetzt)
                for (const Spalte* s : p.spalten)
                    if (!gleich(*p.jetzt, g, s->feld, s))
                        anders += std::string(anders.empty() ? "" : ", ") + s->name + " " +
                                  (p.jetzt->bekannt(s->feld) ? plattform::zahlText(s->wert(*p.jetzt))
                                                             : "unreadable") +
                                  " there, " + plattform::zahlText(s->wert(g)) + " read";
            // The row as it will be after the update, with what others changed in the other
            // columns meanwhile, must still be in order; what the machine's variable holds is
            // the page's to judge only for the columns it writes. A field that could not be read
            // is not compared: it is not written either.
            std::string unmoeglich;
            if (p.jetzt && anders.empty()) {
                const PresetDef danach = mitAenderung(*p.jetzt, p);
                using plattform::Presetregeln;
                Presetregeln::Zeile regel;
                regel.var_name = g.var_name;
                regel.imBereich = {false, false, false, false};
                // The level is not among them: a stored one is checked when it is read.
                const std::pair<Feld, Presetregeln::Grenze> grenzen[] = {
                    {Feld::abs_min, Presetregeln::abs_min},
                    {Feld::abs_max, Presetregeln::abs_max},
                    {Feld::Min, Presetregeln::Min},
                    {Feld::Max, Presetregeln::Max}};
                for (const auto& [feld, i] : grenzen) {
                    const Spalte& s = *std::find_if(std::begin(Spalten), std::end(Spalten),
                                                    [f = feld](const Spalte& x) { return x.feld == f; });
                    if (danach.bekannt(feld)) regel.grenzen[i] = s.wert(danach);
                    regel.texte[i] = plattform::zahlText(s.wert(danach));
                    regel.imBereich[i] =
                        std::find(p.spalten.begin(), p.spalten.end(), &s) != p.spalten.end();
                }
                for (const std::string& problem : Presetregeln::probleme(regel))
                    unmoeglich += (unmoeglich.empty() ? "" : ", ") + problem;
            }
            if (!angesehen) {
                // reported; nothing is written to a row the page could not look at
            } else if (!p.jetzt) {
                melden(plattform::fehler::KeinAktuellerDatensatz,
                       "No current record: " + beschreibung(g) +
                           " changed since it was read: it is no longer in '" + datei +
                           "' or is another preset now; nothing is written to it");
            } else if (!anders.empty()) {
                melden(SqliteDatenbank::ZeileGeaendert,
                       "'" + datei + "': " + beschreibung(g) + " changed since it was read (" +
                           anders + "): nothing of the row is written");
            } else if (!unmoeglich.empty()) {
                melden(SqliteDatenbank::ZeileGeaendert,
                       "'" + datei + "': " + beschreibung(g) +
                           " would not be a valid preset with the change (" + unmoeglich +
                           "): nothing of the row is written");
            } else {
                trap([&] {
                    std::string sql = "UPDATE PRESET_DEFS SET ";
                    for (std::size_t k = 0; k < p.spalten.size(); ++k)
                        sql += std::string(k ? ", " : "") + "\"" + p.spalten[k]->name + "\" = ?";
                    sql += " WHERE rowid = ?";
                    // Records changed alike share one prepared statement.
                    std::unique_ptr<SqliteAnweisung>& vorbereitet = anweisungen[sql];
                    if (!vorbereitet) vorbereitet = std::make_unique<SqliteAnweisung>(*db, sql);
                    SqliteAnweisung& a = *vorbereitet;
                    a.zuruecksetzen();
                    int stelle = 1;
                    for (const Spalte* s : p.spalten) {
                        if (s->ganzzahl)
                            a.binde(stelle++, static_cast<int64_t>(s->wert(r)));
                        else
                            a.binde(stelle++, s->wert(r));
                    }
                    a.binde(stelle, *ausLocator(g.Bookmark));
                    a.schritt();
                    if (db->aenderungen() != 1)
                        throw LaufzeitFehler(SqliteDatenbank::Datenbankfehler,
                                             "'" + datei + "': " + beschreibung(g) +
                                                 " was not updated",
                                             Quelle);
                    p.geschrieben = true;
                });
            }
        }
        if (!p.geschrieben) alles = false;
        // Statements after such a rollback would each commit alone: the file would hold some
        // records, and a failed commit would report none.
        if (!db->inTransaktion()) {
            verloren = true;
            melden(SqliteDatenbank::Datenbankfehler,
                   "'" + datei + "': the database ended the write-back's transaction after an "
                                 "error: nothing of the write-back is stored");
            break;
        }
    }
    bool bestaetigt = false;
    if (!verloren)
        trap([&] {
            transaktion->bestaetigen();
            bestaetigt = true;
        });
    // Without the commit everything was rolled back: the file holds what it held, and no record
    // the page changed is stored.
    allesAbschliessen(bestaetigt);
    return bestaetigt && alles;
}

std::optional<int64_t> INI_Datensatz_Id(const PresetDef& datensatz) {
    return ausLocator(datensatz.Bookmark);
}

}  // namespace zyklora
