#include <gtest/gtest.h>

#include <QLineEdit>
#include <map>

#include "config/PresetDatenbank.h"
#include "tests/editing/Bedienung.h"

namespace zyklora::test {
namespace {

using plattform::Aenderung;
using plattform::Wert;

// OK and the limits panel as the change log sees them: through footer key 10 and the panel's
// own keys, with the stand-in log's failure modes.
class Aenderungen : public Bedienung {
  protected:
    Aenderungsattrappe& log() { return plattform->aenderungen(); }
    bool enthaelt(const std::string& text, const std::string& teil) {
        return text.find(teil) != std::string::npos;
    }
    // The minutes row 3 and the hours row 4, row 21 a counter up to 70000 that cannot be
    // negative.
    void zeigenMitFormaten() {
        // Program text and row definitions have to be in place before zeigen() builds the page
        // from them.
        programm = "[Machine1]\nZykloraFormat3=2\nZykloraFormat4=3\n";
        zeilen[2].max = 240;
        zeilen[3].max = 48;
        // Row 21 belongs to record 17, hence index 16. Both limits are raised because the record
        // otherwise stops at 1000, within an absolute 32767, and the tests enter 40000.
        zeilen[16].abs_max = zeilen[16].max = 70000;
        zeigen();
    }
    // The concluded entries by element.
    std::map<std::string, Aenderung> nachElement() {
        std::map<std::string, Aenderung> m;
        // A later entry for the same element replaces an earlier one here, so duplicates show only
        // in the size of log().abgeschlossen.
        for (const Aenderung& a : log().abgeschlossen) m[a.element] = a;
        return m;
    }
    // Unqualified, the name would mean the type plattform::Aenderung brought in above; the full
    // path picks the variable of the enclosing namespace, whose value on the machine is the change
    // notice.
    Wert aenderungsmeldung() { return maschine(::zyklora::test::Aenderung); }
    /// Opens the limits panel on row `zeile` (key 4 mode) and confirms it with `unten`, `oben`
    /// and `stufe`, leaving the mode again.
    void grenzenBestaetigen(int zeile, const char* unten, const char* oben, const char* stufe) {
        taste(Qt::Key_F4);
        // An ASSERT in this helper returns from the helper only; the calling test carries on with
        // its next line.
        ASSERT_TRUE(seite->eingabe().GrenzModus);
        tap(zeile);
        ASSERT_TRUE(ini().isVisible());
        // The fields are found by their Qt object names, so these strings have to match the ones
        // the panel gives them.
        ini().findChild<QLineEdit*>("Untere")->setText(unten);
        ini().findChild<QLineEdit*>("Obere")->setText(oben);
        ini().findChild<QLineEdit*>("Stufe")->setText(stufe);
        EXPECT_TRUE(ini().bestaetigen());
        // The key toggles the mode. Without this second press, the next call's first press would
        // leave the mode instead of entering it.
        taste(Qt::Key_F4);
        ASSERT_FALSE(seite->eingabe().GrenzModus);
    }
};

// An entry typed into row `zeile` and the log entry expected from it, with `alt` and `neu` as text
// in the base unit, not in the unit typed.
struct Eintragsfall {
    int zeile;
    const char* getippt;
    std::string element, zeilenText, alt, neu, einheit;
};

TEST_F(Aenderungen, EinOkGibtJeGeaendertesElementEinenEintragInDerGrundeinheit) {
    zeigenMitFormaten();
    // Elements count from 0, the times from row 1 and the counters from row 21. Typed values are
    // scaled to milliseconds: 12.5 × 1000 = 12500, 4 min × 60000 = 240000, 5 h × 3600000 =
    // 18000000.
    const Eintragsfall faelle[] = {
        {5, "12.5", Zeiten + "[4]", "Cooling time", "5000", "12500", "ms"},
        {3, "4", Zeiten + "[2]", "row 3", "3000", "240000", "ms"},          // minutes
        {4, "5", Zeiten + "[3]", "row 4", "4000", "18000000", "ms"},        // hours
        {21, "40000", Zaehler + "[0]", "Counter 31", "1", "40000", "pcs"},  // above a word's sign
        {22, "9", Zaehler + "[1]", "Counter 32", "2", "9", "pcs"},
    };
    for (const Eintragsfall& f : faelle) eingeben(f.zeile, f.getippt);
    eingeben(6, "7");
    eingeben(6, "6");  // entered, but what the machine holds: no change, no entry
    taste(Qt::Key_F10);
    ASSERT_FALSE(seite->eingabe().Geaendert) << letzteMeldung();
    // One OK begins one batch holding all its changes, rather than one batch per element.
    ASSERT_EQ(log().begonnen.size(), 1u);
    EXPECT_EQ(log().begonnen[0].size(), std::size(faelle)) << "only the elements that change";
    EXPECT_EQ(log().abgeschlossen.size(), std::size(faelle));
    // Nothing that was begun may be left without a conclusion.
    EXPECT_EQ(log().offen, 0);
    std::map<std::string, Aenderung> eintraege = nachElement();
    for (const Eintragsfall& f : faelle) {
        SCOPED_TRACE(f.element);
        ASSERT_EQ(eintraege.count(f.element), 1u);
        const Aenderung& a = eintraege[f.element];
        EXPECT_EQ(a.art, Aenderung::Art::Schreiben);
        EXPECT_EQ(a.maschine, "X7");
        EXPECT_EQ(a.zeile, f.zeilenText);
        EXPECT_EQ(a.alt, f.alt);
        EXPECT_EQ(a.neu, f.neu);
        EXPECT_EQ(a.bestaetigt, f.neu);
        EXPECT_EQ(a.grund, "");
        EXPECT_EQ(a.einheit, f.einheit);
    }
    // The counter is a signed 16-bit word, so 40000 is held as 40000 - 65536 = -25536, while the
    // log above still names it as 40000.
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{-25536})) << "the word on the machine";
    EXPECT_EQ(maschine(Zeiten).element(3), Wert(int32_t{18000000}));

    // An OK of entries that are all what the machine holds writes as before, and logs nothing.
    eingeben(6, "7");
    eingeben(6, "6");
    const int geschrieben = plattform->variablen().maschinenSchreiben;
    taste(Qt::Key_F10);
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_GT(plattform->variablen().maschinenSchreiben, geschrieben) << "written as without a log";
    // Both counts still come from the first OK.
    EXPECT_EQ(log().begonnen.size(), 1u);
    EXPECT_EQ(log().abgeschlossen.size(), std::size(faelle));
}

TEST_F(Aenderungen, EineAbweisungDerMaschineWirdMitGrundUndOhneBestaetigungProtokolliert) {
    zeigen();
    // Only the times are refused. The counter is entered as well to show that it does not get
    // through on its own.
    plattform->variablen().schreibenVerweigert.insert(Zeiten);
    eingeben(5, "12");
    eingeben(21, "7");
    const Wert meldungVorher = aenderungsmeldung();
    taste(Qt::Key_F10);
    EXPECT_TRUE(seite->eingabe().Geaendert) << "still pending";
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{5000}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{1})) << "all or nothing";
    EXPECT_EQ(aenderungsmeldung(), meldungVorher) << "no change notice";
    // The counter's entry is concluded with the refusal too, although its own array was not the
    // one refused.
    ASSERT_EQ(log().abgeschlossen.size(), 2u);
    for (const Aenderung& a : log().abgeschlossen) {
        SCOPED_TRACE(a.element);
        EXPECT_EQ(a.bestaetigt, "") << "no entry claims it was written";
        EXPECT_TRUE(enthaelt(a.grund, "write refused")) << a.grund;
    }
}

// A write the machine took but the page could not read back is neither confirmed nor refused:
// the log keeps "?" for it, so it reads as unconfirmed and undo does not take it for refused.
TEST_F(Aenderungen, EinNichtZurueckgelesenesSchreibenIstUnbestaetigtNichtAbgewiesen) {
    zeigen();
    auto& variablen = plattform->variablen();
    // The hook runs while the write is being taken and returns the value unchanged, so the write
    // itself succeeds and only the reading back that follows it fails.
    variablen.andersUebernommen[Zeiten] = [&](const Wert& w) {
        variablen.unbekannt.insert(Zeiten);  // the machine drops off right after it answered
        return w;
    };
    eingeben(5, "12");
    taste(Qt::Key_F10);
    // Makes the array readable again for the test's own look at the machine.
    variablen.unbekannt.clear();
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{12000})) << "the machine holds it";
    ASSERT_EQ(log().abgeschlossen.size(), 1u);
    EXPECT_EQ(log().abgeschlossen[0].bestaetigt, "?");
    EXPECT_TRUE(enthaelt(log().abgeschlossen[0].grund, "not confirmed"))
        << log().abgeschlossen[0].grund;
}

TEST_F(Aenderungen, EinProtokollDasNichtsAnnimmtVerhindertDasSchreiben) {
    zeigen();
    log().beginnenVerweigert = "The change is not made: the change log is full.";
    eingeben(5, "12");
    const Wert meldungVorher = aenderungsmeldung();
    const int geschrieben = plattform->variablen().maschinenSchreiben;
    taste(Qt::Key_F10);
    EXPECT_EQ(log().begonnen.size(), 1u);
    EXPECT_TRUE(log().abgeschlossen.empty());
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, geschrieben) << "nothing sent";
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{5000}));
    EXPECT_EQ(aenderungsmeldung(), meldungVorher) << "no change notice";
    EXPECT_TRUE(enthaelt(letzteMeldung(), "the change log is full")) << letzteMeldung();
    EXPECT_TRUE(enthaelt(letzteMeldung(), "still pending")) << letzteMeldung();
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    // The row's value is in milliseconds: the 12 typed is 12000, not yet on the machine.
    EXPECT_EQ(seite->kinder().Sollwert[5]->value().alsLong(), 12000) << "the entry stays";

    // Once the log takes it again, the same OK writes and logs.
    log().beginnenVerweigert.clear();
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{12000}));
    // Only the second attempt was concluded; the refused one left no entry behind.
    ASSERT_EQ(log().abgeschlossen.size(), 1u);
    EXPECT_EQ(log().abgeschlossen[0].bestaetigt, "12000");
}

// `zurueckGeht` says whether the machine accepts the second write, the one that restores the old
// values.
struct Abschlussfall {
    const char* name;
    bool zurueckGeht;
    const char* meldung;
};

// Concluding comes after the write, so when it fails the new values are already on the machine.
// The OK then has to write the old ones back and say whether that worked.
TEST_F(Aenderungen, KannDasProtokollNichtAbschliessenBekommtDieMaschineIhreWerteZurueck) {
    const Abschlussfall faelle[] = {
        {"put back", true, "got back the values it held"},
        {"putting back refused", false, "putting back what the machine held failed too"},
    };
    for (const Abschlussfall& f : faelle) {
        SCOPED_TRACE(f.name);
        zeigen();
        log().abschliessenScheitert = "the log's disk is full";
        // The machine takes the OK's write, and the one after it only when putting back works.
        plattform->variablen().nochSchreibbar[Zeiten] = f.zurueckGeht ? 2 : 1;
        eingeben(5, "12");
        eingeben(21, "7");
        taste(Qt::Key_F10);
        EXPECT_TRUE(log().abgeschlossen.empty());
        // A failed conclusion must not leave entries open either, even though none was concluded.
        EXPECT_EQ(log().offen, 0);
        EXPECT_TRUE(enthaelt(letzteMeldung(), f.meldung)) << letzteMeldung();
        EXPECT_TRUE(enthaelt(letzteMeldung(), "the log's disk is full")) << letzteMeldung();
        EXPECT_TRUE(seite->eingabe().Geaendert);
        // The old values are checked only where the restoring write is let through.
        if (f.zurueckGeht) {
            EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{5000}));
            EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{1}));
        }
        plattform->variablen().nochSchreibbar.clear();
        beenden();
    }
}

TEST_F(Aenderungen, DiePruefungZeigtGenauWasGeschriebenUndProtokolliertWird) {
    zeigenMitFormaten();
    plattform->vorSchreibenPruefen(true);
    // Stands for the user's answer to the review list, so it has to be set before the OK that
    // asks.
    plattform->meldungen().pruefAntwort = true;
    eingeben(4, "5");
    eingeben(21, "40000");
    eingeben(6, "7");
    eingeben(6, "6");  // entered, but unchanged: not in the list
    taste(Qt::Key_F10);
    ASSERT_EQ(plattform->meldungen().pruefungen.size(), 1u);
    const auto& liste = plattform->meldungen().pruefungen[0].second;
    // Has to stop the test on a wrong size, because the lines below index the list directly.
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].zeile, "row 4");
    // 4000 / 3600000 = 0.00111, shown with three decimals.
    EXPECT_EQ(liste[0].jetzt, "0.001");  // 4000 ms in hours, as the row shows it
    EXPECT_EQ(liste[0].neu, "5");
    // The list uses the unit shown beside the row, whereas the log keeps the same change in
    // milliseconds.
    EXPECT_EQ(liste[0].einheit, seite->kinder().Einheit[4]->angezeigterText());
    EXPECT_EQ(liste[1].zeile, "Counter 31");
    EXPECT_EQ(liste[1].jetzt, "1");
    EXPECT_EQ(liste[1].neu, "40000");
    EXPECT_EQ(liste[1].einheit, "pcs");
    // What was listed is what was written and logged, element for element.
    ASSERT_EQ(log().abgeschlossen.size(), liste.size());
    // Compares by position, so the list and the log must also agree in their order.
    for (std::size_t i = 0; i < liste.size(); ++i) {
        EXPECT_EQ(log().abgeschlossen[i].zeile, liste[i].zeile);
        EXPECT_EQ(log().abgeschlossen[i].bestaetigt, log().abgeschlossen[i].neu);
    }
    EXPECT_EQ(maschine(Zeiten).element(3), Wert(int32_t{18000000}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{-25536}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
}

TEST_F(Aenderungen, EineAbgelehntePruefungSchreibtNichts) {
    zeigen();
    plattform->vorSchreibenPruefen(true);
    plattform->meldungen().pruefAntwort = false;
    eingeben(5, "12");
    const int geschrieben = plattform->variablen().maschinenSchreiben;
    taste(Qt::Key_F10);
    EXPECT_EQ(plattform->meldungen().pruefungen.size(), 1u);
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, geschrieben);
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{5000}));
    EXPECT_TRUE(log().begonnen.empty()) << "nothing begun in the log";
    EXPECT_TRUE(seite->eingabe().Geaendert) << "still pending";
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);

    // The entry is still pending, so pressing OK again is enough; nothing is typed anew.
    plattform->meldungen().pruefAntwort = true;
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{12000})) << "confirmed the second time";
}

TEST_F(Aenderungen, MitPruefungOhneAenderungSagtOkDassSichNichtsAendert) {
    zeigen();
    plattform->vorSchreibenPruefen(true);
    plattform->meldungen().pruefAntwort = true;
    eingeben(6, "7");
    eingeben(6, "6");
    // Typing alone marks the page as changed, even if the final value equals the machine's. This
    // makes sure the OK below really has entries to deal with.
    ASSERT_TRUE(seite->eingabe().Geaendert);
    const int geschrieben = plattform->variablen().maschinenSchreiben;
    taste(Qt::Key_F10);
    EXPECT_TRUE(plattform->meldungen().pruefungen.empty()) << "no list to confirm";
    EXPECT_TRUE(enthaelt(letzteMeldung(), "nothing changes")) << letzteMeldung();
    // This differs from an OK without the review, which writes such unchanged entries anyway.
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, geschrieben) << "nothing written";
    EXPECT_TRUE(log().begonnen.empty());
    EXPECT_FALSE(seite->eingabe().Geaendert) << "the entries are discarded";
    EXPECT_FALSE(seite->eingabe().OkEscAktiv);
}

TEST_F(Aenderungen, EinGrenzenOkProtokolliertJedeGeaenderteSpalte) {
    zeigen();
    const std::vector<std::string> vorher = tabelle.inhalt("id = 17");
    // The lower limit goes from 0 to 3 and the level from 2 to 5. The upper limit is confirmed at
    // the 1000 it already has, so it must not appear in the log.
    grenzenBestaetigen(21, "3", "1000", "5");  // the record holds 0 … 1000 at level 2
    ASSERT_EQ(log().begonnen.size(), 1u);
    std::map<std::string, Aenderung> eintraege = nachElement();
    EXPECT_EQ(eintraege.size(), 2u) << "the lower limit and the level, nothing else";
    // For limits, the element of an entry is the column's name in the database.
    const std::tuple<std::string, std::string, std::string> spalten[] = {{"Min", "0", "3"},
                                                                         {"Pass", "2", "5"}};
    for (const auto& [spalte, alt, neu] : spalten) {
        SCOPED_TRACE(spalte);
        ASSERT_EQ(eintraege.count(spalte), 1u);
        const Aenderung& a = eintraege[spalte];
        EXPECT_EQ(a.art, Aenderung::Art::Grenzen);
        EXPECT_EQ(a.maschine, "X7");
        // Names the database record, 17, not row 21 of the page.
        EXPECT_EQ(a.zeile, "#17 Counter 31");
        EXPECT_EQ(a.alt, alt);
        EXPECT_EQ(a.neu, neu);
        EXPECT_EQ(a.bestaetigt, neu);
        EXPECT_EQ(a.grund, "");
        EXPECT_EQ(a.einheit, "");
    }
    EXPECT_EQ(tabelle.inhalt("id = 17"),
              std::vector<std::string>{
                  "17|'Ch1.X7_T_zeiten<.mX7_zaehler>'|'X7'|0|0.0|32767.0|3.0|1000.0|5"});
    EXPECT_NE(tabelle.inhalt("id = 17"), vorher);

    // Confirmed again unchanged: nothing to log, nothing begun.
    grenzenBestaetigen(21, "3", "1000", "5");
    // Still the batch of the first confirmation.
    EXPECT_EQ(log().begonnen.size(), 1u);
}

// Picks the stage at which the log fails: `verweigert` for beginning, otherwise concluding.
struct Grenzprotokollfall {
    const char* name;
    bool verweigert;  // else concluding fails
    const char* meldung;
};

TEST_F(Aenderungen, OhneProtokollBleibenDieGrenzenDerDatenbank) {
    const Grenzprotokollfall faelle[] = {
        {"refused at begin", true, "the change log is full"},
        {"conclude fails", false, "the preset database got back the limits it held"},
    };
    for (const Grenzprotokollfall& f : faelle) {
        SCOPED_TRACE(f.name);
        zeigen();
        // The condition matches every record, so a change to a neighbouring one would be noticed
        // too.
        const std::vector<std::string> vorher = tabelle.inhalt("1 = 1");
        // Each pass sets one failure only and relies on zeigen() starting with a fresh log; a
        // refusal left over from the first pass would keep the second from ever reaching the
        // conclusion.
        if (f.verweigert)
            log().beginnenVerweigert = "The change is not made: the change log is full.";
        else
            log().abschliessenScheitert = "the log's disk is full";
        // The helper expects bestaetigen() to return true here as well, so that result does not
        // mean the limits were stored.
        grenzenBestaetigen(21, "3", "1000", "5");
        EXPECT_EQ(log().begonnen.size(), 1u);
        EXPECT_TRUE(log().abgeschlossen.empty());
        EXPECT_EQ(tabelle.inhalt("1 = 1"), vorher) << "the database holds what it held";
        EXPECT_TRUE(enthaelt(letzteMeldung(), f.meldung)) << letzteMeldung();
        // The page has to stay in step with the database: neither the new limit 3 nor the new
        // level 5 may remain on it.
        EXPECT_EQ(seite->kinder().Sollwert[21]->untereGrenze(), "0.000") << "the old limit";
        EXPECT_EQ(seite->zeilen().ZeilenDef[21].Pass, 2);
        beenden();
    }
}

}  // namespace
}  // namespace zyklora::test
