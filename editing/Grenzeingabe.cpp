/*
 * Takes the limits and the password level an operator confirms in the limits panel, stores them in
 * the preset database and brings the page back in line with it. IniEingabe_EingabeFertig puts the
 * panel's values into the row's definition and shuts the panel; IniSchreiben then carries the
 * differences of all rows into the shared preset records, logs them, writes the database and
 * reloads the rows from the records. The order is fixed: the log is asked before the database is
 * written and closed after it, so that a change without a log entry can be undone.
 */
#include "editing/Grenzeingabe.h"

#include <memory>
#include <optional>
#include <vector>

#include "config/PresetDatenbank.h"
#include "core/Dienste.h"
#include "core/Trap.h"
#include "editing/Sollwerteingabe.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Meldungstexte.h"
#include "page/Seitenaufbau.h"
#include "page/Zeilendarstellung.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"
#include "platform/Wert.h"

namespace zyklora {

// Runs when the panel is confirmed. The new values go into ZeilenDef only; IniSchreiben finds them
// there by comparing with ZeilenDefGebaut, so nothing has to tell it which row was edited.
void Grenzeingabe::IniEingabe_EingabeFertig(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                            const Fusszeilenzustand& fuss, Eingabezustand& e,
                                            const Wertestand& stand, Seitenkinder& k) {
    Trap trap("IniEingabe_EingabeFertig");
    const int r = e.AktZeile;
    auto& ini = k.IniEingabe;
    // The row is looked up at each use, inside the trap of that step, because at() throws for a
    // row outside the array.
    auto definition = [&]() -> PresetDef& {
        return zeilen.ZeilenDef.at(static_cast<std::size_t>(r));
    };
    // Element 0 of the rows is no row: a confirmation without a row changes nothing.
    if (trap.test([&] { return !Zeilentabelle::istSollwertzeile(r); })) {
        trap([&] {
            throw plattform::LaufzeitFehler::klassisch(
                plattform::fehler::IndexAusserhalb, "Zyklora",
                "the limits panel was confirmed for no row (" + std::to_string(r) + ")");
        });
        // From here on the same closing steps run as after a valid confirmation, but without
        // IniSchreiben, so neither records nor database are touched.
        trap([&] { Seitenkinder::objekt(ini).setIniAktiv(false); });
        trap([&] { Seitenkinder::objekt(ini).setVisible(false); });
        trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
        trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
        return;
    }
    // The limits of a time row in seconds came in milliseconds.
    if (trap.test([&] {
            return Zeilentabelle::ist(r, Zeilenart::Zeit) && sitzung.Format(r) != 3 &&
                   sitzung.Format(r) != 2;
        })) {
        // A panel value of 90000 becomes a limit of 90. Time rows of format 2 or 3 take the
        // panel's numbers unchanged in the other branch.
        trap([&] { definition().Min = Seitenkinder::objekt(ini).IniMin() / 1000; });
        trap([&] { definition().Max = Seitenkinder::objekt(ini).IniMax() / 1000; });
    } else {
        trap([&] { definition().Min = Seitenkinder::objekt(ini).IniMin(); });
        trap([&] { definition().Max = Seitenkinder::objekt(ini).IniMax(); });
    }
    // The mark matters even if the number stays the same: where a limit was unknown and held 0, a
    // confirmed 0 differs from the built row only in this mark, and IniSchreiben stores it for
    // that reason.
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Min); });
    trap([&] { definition().setzeBekannt(PresetDef::Feld::Max); });
    trap([&] {
        PresetDef& d = definition();
        d.Pass = plattform::Wert(static_cast<double>(Seitenkinder::objekt(ini).IniPass()))
                     .alsInteger();
        // While this flag is set, IniSchreiben leaves the level out of the record, so a level
        // entered here would never be stored.
        d.nurSeitenstufe = false;  // a level the operator set is a stored one
        d.setzeBekannt(PresetDef::Feld::Pass);
    });
    trap([&] { e.AktZeile = 0; });
    // The active flag has to go off before the panel is hidden: IniEingabe_LostFocus pulls the
    // focus back as long as it is on.
    trap([&] { Seitenkinder::objekt(ini).setIniAktiv(false); });
    trap([&] { Seitenkinder::objekt(ini).setVisible(false); });
    // Drawing comes after this call, because it may set the rows back to the limits the database
    // holds.
    trap([&] { IniSchreiben(sitzung, zeilen, k); });
    trap([&] { Zeilendarstellung::EingabeDarstellen(sitzung, zeilen, stand, k, false); });
    trap([&] { Fusszeilensteuerung::FußzeileEin(sitzung, fuss, k); });
}

// Keeps the focus in the limits panel until it is confirmed or shut: while it is active, losing
// the focus gives it straight back.
void Grenzeingabe::IniEingabe_LostFocus(Seitenkinder& k) {
    Trap trap("IniEingabe_LostFocus");
    if (trap.test([&] { return Seitenkinder::objekt(k.IniEingabe).IniAktiv(); }))
        trap([&] { Seitenkinder::objekt(k.IniEingabe).SetFocus(); });
}

// A press on a row's label acts like a press on its setpoint field, provided the input panel is
// shut and that field is enabled. Several labels can share this handler, so the caller passes the
// event name under which errors are reported.
void Grenzeingabe::Label_MouseDown(const Sitzung& sitzung, const Zeilendefinitionen& zeilen,
                                   Fusszeilenzustand& fuss, Eingabezustand& e,
                                   const Wertestand& stand, Seitenkinder& k, const char* prozedur,
                                   int16_t index) {
    Trap trap(prozedur);
    bool maske = false, offen = false;
    trap([&] { maske = Seitenkinder::objekt(k.Eingabemaske).MaskeAktiv(); });
    trap([&] { offen = Seitenkinder::kind(k.Sollwert, index).Enabled(); });
    if (trap.test([&] { return !maske && offen; }))
        trap([&] { Sollwerteingabe::Sollwert_MouseDown(sitzung, zeilen, fuss, e, stand, k, index); });
}

namespace {

// A column of a record that the limits panel changes, as the change log names it.
struct Grenzspalte {
    // Reads a column as a double, so that limits and level can be compared and logged alike, and
    // copies that one column between records, so that it can be put back without touching its
    // neighbours.
    const char* name;
    PresetDef::Feld feld;
    double (*wert)(const PresetDef&);
    void (*setzen)(PresetDef& ziel, const PresetDef& quelle);
};
// A further column needs an entry here as well as a call of uebernehmen in IniSchreiben. With the
// call alone it would be stored, but neither logged nor put back when the log fails.
const Grenzspalte Grenzspalten[] = {
    {"abs_min", PresetDef::Feld::abs_min, [](const PresetDef& d) { return d.abs_min; },
     [](PresetDef& z, const PresetDef& q) { z.abs_min = q.abs_min; }},
    {"abs_max", PresetDef::Feld::abs_max, [](const PresetDef& d) { return d.abs_max; },
     [](PresetDef& z, const PresetDef& q) { z.abs_max = q.abs_max; }},
    {"Min", PresetDef::Feld::Min, [](const PresetDef& d) { return d.Min; },
     [](PresetDef& z, const PresetDef& q) { z.Min = q.Min; }},
    {"Max", PresetDef::Feld::Max, [](const PresetDef& d) { return d.Max; },
     [](PresetDef& z, const PresetDef& q) { z.Max = q.Max; }},
    {"Pass", PresetDef::Feld::Pass, [](const PresetDef& d) { return static_cast<double>(d.Pass); },
     [](PresetDef& z, const PresetDef& q) { z.Pass = q.Pass; }},
};

// One column the write-back changes: its record's position, the record before and the column.
struct Grenzaenderung {
    // vorher is a copy of the whole record, taken before its first change, so two changed columns
    // of one record carry the same copy. spalte points into the constant table above and stays
    // valid.
    int16_t position;
    PresetDef vorher;
    const Grenzspalte* spalte;
};

}  // namespace

// Works in four stages: compare each row and change its record in memory, open the log, write the
// database and close the log with the outcome, then reload the rows. The positions found in the
// first stage are used again in the last.
void Grenzeingabe::IniSchreiben(const Sitzung& sitzung, Zeilendefinitionen& zeilen,
                                Seitenkinder& k) {
    Trap trap("IniSchreiben");
    // Each row's record, or -1; rows without a key have none.
    std::array<int16_t, Zeilentabelle::MaxZeile + 1> positionen{};
    positionen.fill(-1);
    // What the write-back changes, column by column, with the log's entries for it.
    std::vector<Grenzaenderung> geaendert;
    // Filled in step with geaendert: entry i of one belongs to entry i of the other, and the
    // confirmation and the put-back below depend on it.
    std::vector<plattform::Aenderung> aenderungen;
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        const std::optional<std::pair<std::string, int16_t>> schluessel =
            sitzung.Zeilenschluessel(zeile.nummer);
        if (!schluessel) continue;
        const std::size_t z = static_cast<std::size_t>(zeile.nummer);
        int16_t& position = positionen[z];
        trap([&] { position = INI_Daten_Lesen(schluessel->first, schluessel->second); });
        // Only positions above 0 count as a record, so both -1 and 0 leave the row out.
        if (position > 0) {
            trap([&] {
                // Only what the operator changed reaches the record: not what the page made of
                // it (an hours row's bound), nor a level it set only to lock an unused row.
                PresetDef& gespeichert = MService::PresetDefs[static_cast<std::size_t>(position)];
                // gespeichert refers to the shared record, which uebernehmen changes at once. The
                // copy is needed for the comparison, for the old value in the log and for putting
                // the record back.
                const PresetDef vorher = gespeichert;
                const PresetDef& neu = zeilen.ZeilenDef[z];
                const PresetDef& gebaut = zeilen.ZeilenDefGebaut[z];
                // Compares with the row as it was built, not with the record. If the record holds
                // 5 and the page made 10 of it, an untouched row has 10 on both sides and the
                // record keeps 5; compared with the record, the 10 would be stored. A known mark
                // is only added, never taken away.
                auto uebernehmen = [&](auto PresetDef::*feld, PresetDef::Feld bit) {
                    if (neu.*feld == gebaut.*feld && neu.bekannt(bit) == gebaut.bekannt(bit))
                        return;
                    gespeichert.*feld = neu.*feld;
                    if (neu.bekannt(bit)) gespeichert.setzeBekannt(bit);
                };
                uebernehmen(&PresetDef::abs_min, PresetDef::Feld::abs_min);
                uebernehmen(&PresetDef::abs_max, PresetDef::Feld::abs_max);
                uebernehmen(&PresetDef::Min, PresetDef::Feld::Min);
                uebernehmen(&PresetDef::Max, PresetDef::Feld::Max);
                if (!neu.nurSeitenstufe) uebernehmen(&PresetDef::Pass, PresetDef::Feld::Pass);
                // A page-only level of the record is never stored, so it is no change either.
                const std::optional<int64_t> id = INI_Datensatz_Id(vorher);
                // Compares the record before and after, so a limit that ends up at the value
                // already stored gives no log entry, even if the page had shown another.
                for (const Grenzspalte& s : Grenzspalten) {
                    if (s.feld == PresetDef::Feld::Pass && gespeichert.nurSeitenstufe) continue;
                    if (s.wert(vorher) == s.wert(gespeichert) &&
                        vorher.bekannt(s.feld) == gespeichert.bekannt(s.feld))
                        continue;
                    geaendert.push_back({position, vorher, &s});
                    plattform::Aenderung a;
                    a.art = plattform::Aenderung::Art::Grenzen;
                    a.maschine = sitzung.MaschinenBez;
                    a.zeile = "#" + (id ? std::to_string(*id) : std::string("?")) + " " +
                              k.text(sitzung.TextSchluessel(zeile.textNr()),
                                     "row " + std::to_string(zeile.nummer));
                    a.element = s.name;
                    // An unknown old limit is logged as empty text, which keeps it apart from a
                    // real 0.
                    a.alt = vorher.bekannt(s.feld) ? plattform::zahlTextOhneExponent(s.wert(vorher))
                                                   : "";
                    a.neu = plattform::zahlTextOhneExponent(s.wert(gespeichert));
                    aenderungen.push_back(std::move(a));
                }
            });
        }
    }
    // The log takes the entries before the database is written: a change it cannot record is
    // not made, and the page keeps the limits the database holds.
    std::unique_ptr<plattform::Aenderungen::Vorgang> vorgang;
    std::string protokollMeldung;
    bool verweigert = false;
    // Without changes no log operation is opened and nothing counts as refused, but the database
    // is still written below.
    if (!aenderungen.empty()) {
        trap.gelingt(
            [&] { vorgang = MGlobal::Aenderungen().beginnen(aenderungen, protokollMeldung); });
        // A missing operation counts as a refusal, whatever text came with it. A record with two
        // changed columns is put back twice from the same copy, and the second time changes
        // nothing.
        if (!vorgang) {
            verweigert = true;
            // The records as they were before the change.
            for (const Grenzaenderung& g : geaendert)
                MService::PresetDefs[static_cast<std::size_t>(g.position)] = g.vorher;
            if (protokollMeldung.empty())
                protokollMeldung =
                    k.text(Meldungstext::ProtokollVerweigert,
                           "The change log can not take the change, so it is not made.");
        }
    }
    bool gespeichert = false;
    if (!verweigert)
        trap([&] { gespeichert = INI_Datenbank_Schreiben(sitzung.PresetDatenbank(), "alle"); });
    if (vorgang) {
        // Each column is confirmed with what the database holds now (the record is its row as
        // the file holds it after the write-back), or logged as not stored.
        std::vector<plattform::Aenderung> mitErgebnis = aenderungen;
        for (std::size_t i = 0; i < geaendert.size(); ++i) {
            const Grenzaenderung& g = geaendert[i];
            const PresetDef& jetzt = MService::PresetDefs[static_cast<std::size_t>(g.position)];
            // Compared as text, in the form the log entry uses: if 12.5 was to be stored and the
            // record now holds 12, the column is logged as not stored.
            if (jetzt.bekannt(g.spalte->feld) &&
                plattform::zahlTextOhneExponent(g.spalte->wert(jetzt)) == mitErgebnis[i].neu)
                mitErgebnis[i].bestaetigt = mitErgebnis[i].neu;
            else
                mitErgebnis[i].grund = plattform::Aenderung::NichtGespeichert;
        }
        bool protokolliert = false;
        trap([&] { protokolliert = vorgang->abschliessen(mitErgebnis, protokollMeldung); });
        vorgang.reset();
        // Only columns confirmed above are put back; the others did not take the new value. The
        // choice between the two messages depends on whether this second write succeeded.
        if (!protokolliert) {
            // A change the log does not hold is not kept: the stored columns get back what they
            // held, in one write-back.
            for (std::size_t i = 0; i < geaendert.size(); ++i)
                if (!mitErgebnis[i].bestaetigt.empty())
                    geaendert[i].spalte->setzen(
                        MService::PresetDefs[static_cast<std::size_t>(geaendert[i].position)],
                        geaendert[i].vorher);
            bool zurueck = false;
            trap([&] { zurueck = INI_Datenbank_Schreiben(sitzung.PresetDatenbank(), "alle"); });
            trap([&] {
                MGlobal::Meldung(
                    (zurueck ? k.text(Meldungstext::GrenzenProtokollZurueckgesetzt,
                                      "The new limits were stored, but the change log could not "
                                      "store the change: the preset database got back the "
                                      "limits it held.")
                             : k.text(Meldungstext::GrenzenProtokollNichtZurueckgesetzt,
                                      "The new limits were stored, but the change log could not "
                                      "store the change, and putting back the limits the "
                                      "database held failed too: it may hold the new limits "
                                      "without a log entry.")) +
                    (protokollMeldung.empty() ? std::string() : "\n" + protokollMeldung));
            });
            // Set even if the put-back failed: it only keeps the last branch of this method from
            // giving a second message.
            gespeichert = true;  // told above
        }
    }
    // The rows hold what the database holds: a change it refused is not enforced on the page.
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        if (!zeile.hatDatensatz()) continue;
        const int i = zeile.nummer;
        const std::size_t z = static_cast<std::size_t>(i);
        const int16_t position = positionen[z];
        if (position > 0) {
            trap([&] {
                // Uebernehmen fills the row from its record, which does not hold a page-only
                // level. The level and its flag are therefore saved first and set again
                // afterwards, or the locked row would open.
                const bool seitenstufe = zeilen.ZeilenDef[z].nurSeitenstufe;
                const int16_t stufe = zeilen.ZeilenDef[z].Pass;
                Seitenaufbau::Uebernehmen(sitzung, zeilen, i,
                                          MService::PresetDefs[static_cast<std::size_t>(position)]);
                if (seitenstufe) {
                    zeilen.ZeilenDef[z].Pass = stufe;
                    zeilen.ZeilenDef[z].nurSeitenstufe = true;
                }
            });
        }
        // Runs for a row with no record found as well; only the reload above needs a position.
        trap([&] { Seitenaufbau::Grenzen(sitzung, zeilen, k, i); });
    }
    // At most one of these messages appears. A refusal is tested first, because gespeichert is
    // false then too and the reason would be lost.
    if (verweigert)
        trap([&] {
            MGlobal::Meldung(protokollMeldung + "\n" +
                             k.text(Meldungstext::GrenzenNichtProtokolliert,
                                    "The new limits were not stored. The page keeps the limits "
                                    "the database holds."));
        });
    else if (!gespeichert)
        trap([&] {
            MGlobal::Meldung(k.text(Meldungstext::GrenzenNichtGespeichert,
                                    "The new limits could not be stored in the preset database. "
                                    "The page keeps the limits the database holds."));
        });
}

}  // namespace zyklora
