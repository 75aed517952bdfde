/*
 * Drives the change log through its service: beginnen() opens an operation, abschliessen() stores
 * its entries with the machine's answers, and eintraege() and letzterSchreibvorgang() read them
 * back. Between the first two calls nothing shows in the log, and an operation that is dropped or
 * refused leaves no entry and uses up no number. Many results are checked a second time past the
 * service, by opening the same database with the key file through Aenderungslog. A locked log, a
 * read-only one and an unusable key must each stop a change at beginnen(), with a null operation
 * and a message.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "platform/LaufzeitFehler.h"
#include "platform/services/Aenderungsdienst.h"
#include "platform/services/Aenderungslog.h"
#include "platform/services/Schluesseldatei.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

namespace fs = std::filesystem;
using test::Testpanel;

// User, level, panel, time and numbers are left unset, because the service has to fill them in;
// the tests compare them later.
Aenderung schreiben(const std::string& maschine, const std::string& element, const std::string& alt,
                    const std::string& neu) {
    Aenderung a;
    a.art = Aenderung::Art::Schreiben;
    a.maschine = maschine;
    a.zeile = "Time 3";
    a.element = element;
    a.alt = alt;
    a.neu = neu;
    a.einheit = "ms";
    return a;
}

// The entries as the machine answered: the first `bestaetigt` taken, the rest refused.
std::vector<Aenderung> ergebnis(std::vector<Aenderung> begonnen, std::size_t bestaetigt) {
    // The count runs from the front: with two entries and 1, the first gets its new value as
    // confirmed and the second a reason and no confirmed value. 0 refuses all of them. The list is
    // a copy, so the caller keeps the entries as begun.
    for (std::size_t i = 0; i < begonnen.size(); ++i) {
        if (i < bestaetigt)
            begonnen[i].bestaetigt = begonnen[i].neu;
        else
            begonnen[i].grund = "above the machine's maximum";
    }
    return begonnen;
}

// The log file of the panel, read past the service.
struct Panellog {
    // The order of the members matters: datei is computed from panel, and on destruction the
    // service is released before the panel goes.
    Testpanel panel;
    std::shared_ptr<Aenderungsdienst> dienst;
    std::string datei = panel.pfad("Zyklora/Changes.db");

    Panellog() {
        // The folder is made first, so that the service finds a place for its key and database
        // files.
        fs::create_directories(panel.pfad("Zyklora"));
        dienst = Aenderungsdienst::oeffnen(panel.ordner(), "Panel 3", 0);
    }
    // Key and database are read from disk again, so the check does not lean on anything the
    // service holds in memory. An empty result means the chain is whole.
    std::optional<Aenderungslog::Bruch> pruefen() const {
        std::string fehler;
        const auto schluessel = Schluesseldatei::laden(panel.pfad("Zyklora/Changes.key"), fehler);
        EXPECT_TRUE(schluessel.has_value()) << fehler;
        return Aenderungslog(datei, *schluessel).pruefen();
    }
    std::size_t anzahl() const {
        std::string fehler;
        const auto schluessel = Schluesseldatei::laden(panel.pfad("Zyklora/Changes.key"), fehler);
        return Aenderungslog(datei, *schluessel).eintraege().size();
    }
};

TEST(Aenderungsdienst, EinNeuesLogIstGanzUndLeer) {
    Panellog p;
    EXPECT_TRUE(p.dienst->unbrauchbar().empty()) << p.dienst->unbrauchbar();
    EXPECT_TRUE(fs::exists(p.datei));
    // Exactly read and write for the owner are expected. A key file that others may read makes the
    // service unusable, as OhneSchluesselWirdKeineAenderungGemacht shows.
    EXPECT_EQ(fs::status(p.panel.pfad("Zyklora/Changes.key")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A log without entries counts as whole, not as broken.
    EXPECT_EQ(p.pruefen(), std::nullopt);
    EXPECT_EQ(p.anzahl(), 0u);
}

TEST(Aenderungsdienst, EinAbgeschlossenerVorgangStehtMitErgebnisUndStempelImLog) {
    Panellog p;
    p.dienst->setzeBenutzer("meier", 3);
    const std::vector<Aenderung> begonnen = {schreiben("X7", "Ch1.X7_T<.mX7>[2]", "1500", "2000"),
                                             schreiben("X7", "Ch1.X7_T<.mX7>[3]", "100", "90000")};
    std::string meldung;
    std::unique_ptr<Aenderungen::Vorgang> v = p.dienst->beginnen(begonnen, meldung);
    ASSERT_NE(v, nullptr) << meldung;
    // Begun is not logged: another reader sees nothing until the outcome is there.
    std::string fehler;
    EXPECT_TRUE(p.dienst->eintraege("X7", 10, fehler).empty()) << fehler;
    // The first change is confirmed and the second, to 90000, refused. Both are stored, since a
    // refusal is part of the record too.
    ASSERT_TRUE(v->abschliessen(ergebnis(begonnen, 1), meldung)) << meldung;

    const std::vector<Aenderung> liste = p.dienst->eintraege("X7", 10, fehler);
    ASSERT_EQ(liste.size(), 2u) << fehler;
    // Newest first.
    EXPECT_EQ(liste[0].nr, 2);
    EXPECT_EQ(liste[1].nr, 1);
    EXPECT_EQ(liste[1].element, "Ch1.X7_T<.mX7>[2]");
    EXPECT_EQ(liste[1].bestaetigt, "2000");
    EXPECT_EQ(liste[1].grund, "");
    EXPECT_EQ(liste[0].bestaetigt, "");
    EXPECT_EQ(liste[0].grund, "above the machine's maximum");
    // Name and level come from setzeBenutzer() and the panel's name from oeffnen(). Both entries
    // share operation 1 because they were begun together. A time such as 2026-06-01T08:00:00Z has
    // 20 characters.
    for (const Aenderung& a : liste) {
        EXPECT_EQ(a.benutzer, "meier");
        EXPECT_EQ(a.stufe, 3);
        EXPECT_EQ(a.panel, "Panel 3");
        EXPECT_EQ(a.vorgang, 1);
        EXPECT_EQ(a.einheit, "ms");
        EXPECT_EQ(a.zeit.size(), 20u) << a.zeit;
    }
    EXPECT_EQ(p.pruefen(), std::nullopt);

    // A log-out: the next change is the start level's, without a name.
    p.dienst->setzeBenutzer("", 0);
    // The finished operation is still held in v while the next one begins, so abschliessen()
    // itself must have let go of the log's write lock.
    v = p.dienst->beginnen({schreiben("X7", "Ch1.X7_T<.mX7>[2]", "2000", "2500")}, meldung);
    ASSERT_NE(v, nullptr) << meldung;
    ASSERT_TRUE(v->abschliessen(ergebnis({schreiben("X7", "Ch1.X7_T<.mX7>[2]", "2000", "2500")}, 1),
                                meldung))
        << meldung;
    // A limit of 1 returns the newest entry alone; at() throws if the list is empty instead of
    // reading past its end.
    const Aenderung neu = p.dienst->eintraege("X7", 1, fehler).at(0);
    EXPECT_EQ(neu.benutzer, "");
    EXPECT_EQ(neu.stufe, 0);
    EXPECT_EQ(neu.vorgang, 2);
    EXPECT_EQ(p.pruefen(), std::nullopt);
}

TEST(Aenderungsdienst, EinNichtAbgeschlossenerVorgangHinterlaesstNichts) {
    Panellog p;
    std::string meldung;
    {
        // The operation is destroyed at the end of this block without abschliessen(), which must
        // undo it.
        auto v = p.dienst->beginnen(
            {schreiben("X7", "A[1]", "1", "2"), schreiben("X7", "A[2]", "1", "2")}, meldung);
        ASSERT_NE(v, nullptr) << meldung;
    }
    EXPECT_EQ(p.anzahl(), 0u);
    EXPECT_EQ(p.pruefen(), std::nullopt);
    // Numbers and operations go on as if it had never been begun.
    const std::vector<Aenderung> b = {schreiben("X7", "A[1]", "1", "3")};
    auto v = p.dienst->beginnen(b, meldung);
    ASSERT_NE(v, nullptr) << meldung;
    ASSERT_TRUE(v->abschliessen(ergebnis(b, 1), meldung)) << meldung;
    std::string fehler;
    const Aenderung a = p.dienst->eintraege("X7", 5, fehler).at(0);
    // The two dropped entries would have been 1 and 2. The next one still gets number 1 and
    // operation 1, so there is no gap that the check could take for a deleted entry.
    EXPECT_EQ(a.nr, 1);
    EXPECT_EQ(a.vorgang, 1);
    EXPECT_EQ(p.pruefen(), std::nullopt);
}

TEST(Aenderungsdienst, EinFremdesErgebnisWirdNichtGespeichert) {
    Panellog p;
    const std::vector<Aenderung> b = {schreiben("X7", "A[1]", "1", "2"),
                                      schreiben("X7", "A[2]", "1", "2")};
    std::string meldung;
    auto v = p.dienst->beginnen(b, meldung);
    ASSERT_NE(v, nullptr) << meldung;
    std::vector<Aenderung> falsch = ergebnis(b, 2);
    // The second entry was begun with the new value 2 and comes back with 5. One mismatch refuses
    // the whole operation, so the first entry, which does fit, is not stored either.
    falsch[1].neu = "5";
    EXPECT_FALSE(v->abschliessen(falsch, meldung));
    EXPECT_NE(meldung.find("A[2]"), std::string::npos) << meldung;
    EXPECT_EQ(p.anzahl(), 0u);
    // Once failed, the operation is over.
    EXPECT_FALSE(v->abschliessen(ergebnis(b, 2), meldung));
    // The second attempt had a fitting outcome and was refused all the same, so a caller has to
    // begin again after a failure.
    EXPECT_EQ(p.anzahl(), 0u);
}

// The log's write lock is taken at the beginning: a log another program holds stops the change
// before anything is sent to a machine.
TEST(Aenderungsdienst, EinGesperrtesLogLehntSchonDenBeginnAb) {
    Panellog p;
    sqlite3* fremd = nullptr;
    ASSERT_EQ(sqlite3_open(p.datei.c_str(), &fremd), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything, which is enough to
    // keep another writer out.
    ASSERT_EQ(sqlite3_exec(fremd, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string meldung;
    auto v = p.dienst->beginnen({schreiben("X7", "A[1]", "1", "2")}, meldung);
    EXPECT_EQ(v, nullptr);
    EXPECT_NE(meldung.find("The change is not made"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find("locked"), std::string::npos) << meldung;
    // The lock is given back before the entries are counted.
    sqlite3_exec(fremd, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(fremd);
    EXPECT_EQ(p.anzahl(), 0u);
}

// With the panel's log to send them to, the operator reads one sentence of his language and the
// log gets the reason in full (a file's path and SQLite's words are no text of his language):
// for a change begun on a locked log, one whose outcome does not fit what was begun, and the
// reading of a log without its key.
TEST(Aenderungsdienst, DerBedienerLiestDenSatzUndDasProtokollDenGrund) {
    const std::string abgelehnt =
        "The change log can not take the change, so it is not made. The panel's log names the "
        "reason.";
    const std::string imProtokoll = "The panel's log names the reason.";
    {
        Panellog p;
        std::vector<std::string> hinweise;
        // Once a receiver is set, the caller's message is only the general sentence and the
        // details go to the receiver. EinGesperrtesLogLehntSchonDenBeginnAb sets none and finds
        // the word "locked" in the message itself.
        p.dienst->beiHinweis([&](const std::string& h) { hinweise.push_back(h); });
        sqlite3* fremd = nullptr;
        ASSERT_EQ(sqlite3_open(p.datei.c_str(), &fremd), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(fremd, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::string meldung;
        EXPECT_EQ(p.dienst->beginnen({schreiben("X7", "A[1]", "1", "2")}, meldung), nullptr);
        sqlite3_exec(fremd, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(fremd);
        EXPECT_EQ(meldung, abgelehnt);
        ASSERT_EQ(hinweise.size(), 1u);
        EXPECT_NE(hinweise[0].find("'" + p.datei + "'"), std::string::npos) << hinweise[0];
        EXPECT_NE(hinweise[0].find("locked"), std::string::npos) << hinweise[0];

        // An outcome that is not what was begun: not stored, and said so.
        const std::vector<Aenderung> b = {schreiben("X7", "A[1]", "1", "2"),
                                          schreiben("X7", "A[2]", "3", "4")};
        auto v = p.dienst->beginnen(b, meldung);
        ASSERT_NE(v, nullptr) << meldung;
        std::vector<Aenderung> falsch = ergebnis(b, 2);
        falsch[1].neu = "5";
        // Cleared so that the sentence checked below can only come from this call.
        meldung.clear();
        EXPECT_FALSE(v->abschliessen(falsch, meldung));
        EXPECT_EQ(meldung, imProtokoll);
        ASSERT_EQ(hinweise.size(), 2u);
        EXPECT_NE(hinweise[1].find("A[2]"), std::string::npos) << hinweise[1];
        EXPECT_EQ(p.anzahl(), 0u);
    }
    Testpanel panel;
    panel.schreiben("Zyklora/Changes.key", "kein Schluessel\n");
    // Opening succeeds even with a key file that holds no key; the failure shows in unbrauchbar()
    // and in each later call.
    const auto dienst = Aenderungsdienst::oeffnen(panel.ordner(), "Panel 1", 0);
    std::vector<std::string> hinweise;
    dienst->beiHinweis([&](const std::string& h) { hinweise.push_back(h); });
    std::string meldung, fehler;
    EXPECT_EQ(dienst->beginnen({schreiben("X7", "A[1]", "1", "2")}, meldung), nullptr);
    EXPECT_EQ(meldung, abgelehnt);
    EXPECT_TRUE(dienst->eintraege("X7", 5, fehler).empty());
    EXPECT_EQ(fehler, imProtokoll);
    // Two calls were refused, beginnen() and eintraege(), and each passed on the same full reason
    // once.
    EXPECT_EQ(hinweise, (std::vector<std::string>{dienst->unbrauchbar(), dienst->unbrauchbar()}));
    EXPECT_NE(dienst->unbrauchbar().find("Changes.key"), std::string::npos)
        << dienst->unbrauchbar();
}

TEST(Aenderungsdienst, EinNurLesbaresLogLehntDenBeginnMitGrundAb) {
    Panellog p;
    const std::vector<Aenderung> b = {schreiben("X7", "A[1]", "1", "2")};
    std::string meldung;
    auto v = p.dienst->beginnen(b, meldung);
    ASSERT_NE(v, nullptr) << meldung;
    ASSERT_TRUE(v->abschliessen(ergebnis(b, 1), meldung)) << meldung;
    // The finished operation is released before the rights on its files are taken away.
    v.reset();
    const auto lesbar = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
    // Other users may enter the folders and read the file but write to neither. The folders count
    // as well, because SQLite puts its journal beside the database.
    fs::permissions(p.panel.ordner(), lesbar);
    fs::permissions(p.panel.pfad("Zyklora"), lesbar);
    fs::permissions(p.datei, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
    // The service holds its key already; the operator's process can read the file, not write it.
    const std::string antwort = test::alsGewoehnlicherBenutzer([&] {
        // The answer leaves the callback as text only. "begun" contains none of the expected
        // words, so a change that was accepted fails the checks below.
        std::string m;
        auto w = p.dienst->beginnen({schreiben("X7", "A[1]", "2", "3")}, m);
        return w ? std::string("begun") : m;
    });
    EXPECT_NE(antwort.find("The change is not made"), std::string::npos) << antwort;
    EXPECT_NE(antwort.find(p.datei), std::string::npos) << antwort;
    EXPECT_NE(antwort.find("read-only"), std::string::npos) << antwort;
    // The one entry is that of the operation finished before the rights were changed.
    EXPECT_EQ(p.anzahl(), 1u);
    EXPECT_EQ(p.pruefen(), std::nullopt);
}

TEST(Aenderungsdienst, OhneSchluesselWirdKeineAenderungGemacht) {
    Testpanel panel;
    panel.schreiben("Zyklora/Changes.key", std::string(64, 'a') + "\n");
    // The extra read right for others is what sets this file apart from the rights a new log gives
    // its key.
    fs::permissions(panel.pfad("Zyklora/Changes.key"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const auto dienst = Aenderungsdienst::oeffnen(panel.ordner(), "Panel 1", 0);
    // The service is handed out nevertheless, so that callers get a reason from it instead of a
    // null pointer.
    ASSERT_NE(dienst, nullptr);
    EXPECT_NE(dienst->unbrauchbar().find("Changes.key"), std::string::npos)
        << dienst->unbrauchbar();
    std::string meldung;
    EXPECT_EQ(dienst->beginnen({schreiben("X7", "A[1]", "1", "2")}, meldung), nullptr);
    EXPECT_NE(meldung.find("The change is not made"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find("Changes.key"), std::string::npos) << meldung;
    std::string fehler;
    EXPECT_TRUE(dienst->eintraege("X7", 5, fehler).empty());
    EXPECT_FALSE(fehler.empty());
    // Without a usable key not even an empty database is created.
    EXPECT_FALSE(fs::exists(panel.pfad("Zyklora/Changes.db")));
}

TEST(Aenderungsdienst, DerLetzteSchreibvorgangIstDerLetzteBestaetigteDieserMaschine) {
    Panellog p;
    std::string meldung;
    // A failed ASSERT leaves only this lambda, not the test. The operations below get the numbers
    // 1 to 5 in the order of the calls.
    const auto vorgang = [&](std::vector<Aenderung> b, std::size_t bestaetigt) {
        auto v = p.dienst->beginnen(b, meldung);
        ASSERT_NE(v, nullptr) << meldung;
        ASSERT_TRUE(v->abschliessen(ergebnis(b, bestaetigt), meldung)) << meldung;
    };
    // No write so far gives an empty list; the exception tested further down is kept for a log
    // that can not answer.
    EXPECT_TRUE(p.dienst->letzterSchreibvorgang("X7").empty());
    vorgang({schreiben("X7", "A[1]", "1", "2"), schreiben("X7", "A[2]", "5", "6")}, 2);
    // This is operation 2, half confirmed and half refused. One confirmed entry makes it a write,
    // and both of its entries are returned.
    vorgang({schreiben("X7", "A[1]", "2", "3"), schreiben("X7", "A[2]", "6", "7")}, 1);
    Aenderung grenze = schreiben("X7", "abs_max", "600", "700");
    grenze.art = Aenderung::Art::Grenzen;
    grenze.einheit.clear();
    vorgang({grenze}, 1);                                 // a limits change is no write
    vorgang({schreiben("X7", "A[1]", "3", "99999")}, 0);  // refused: nothing was written
    vorgang({schreiben("AB", "B[1]", "1", "2")}, 1);      // another machine
    // Of the five operations 3 is a limits change, 4 was refused and 5 belongs to AB, which leaves
    // 2 as the last write of X7.
    const std::vector<Aenderung> letzter = p.dienst->letzterSchreibvorgang("X7");
    ASSERT_EQ(letzter.size(), 2u);
    EXPECT_EQ(letzter[0].vorgang, 2);
    EXPECT_EQ(letzter[0].element, "A[1]");
    EXPECT_EQ(letzter[0].alt, "2");
    EXPECT_EQ(letzter[0].bestaetigt, "3");
    EXPECT_EQ(letzter[1].element, "A[2]");
    EXPECT_EQ(letzter[1].grund, "above the machine's maximum");
    EXPECT_EQ(p.dienst->letzterSchreibvorgang("AB").at(0).vorgang, 5);
    EXPECT_TRUE(p.dienst->letzterSchreibvorgang("M9").empty());
    // The old value of the last write changed by someone without the key: undo would write it.
    // Not offered from a broken chain, and not taken for a log without a write either: the
    // operator hears that the log can not tell, the panel's log where it broke.
    test::sqlEingreifen(p.datei, "UPDATE Eintraege SET Alt = '1' WHERE Vorgang = 2 AND Nr = 3");
    std::vector<std::string> hinweise;
    p.dienst->beiHinweis([&](const std::string& h) { hinweise.push_back(h); });
    // Operation 1 took entries 1 and 2, so the altered entry 3 is the first of operation 2, the
    // very one that would be offered. The exception is caught by hand because its text is checked
    // as well.
    try {
        p.dienst->letzterSchreibvorgang("X7");
        ADD_FAILURE() << "offered from a broken chain";
    } catch (const LaufzeitFehler& f) {
        EXPECT_EQ(f.beschreibung(), "The panel's log names the reason.");
    }
    ASSERT_EQ(hinweise.size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so this tests the
    // beginning of the message.
    EXPECT_EQ(hinweise[0].rfind("The change log's chain is broken at entry 3: ", 0), 0u)
        << hinweise[0];
    // A log that can not be had at all says so too.
    Testpanel ohne;
    ohne.schreiben("Zyklora/Changes.key", "kein Schluessel\n");
    EXPECT_THROW(Aenderungsdienst::oeffnen(ohne.ordner(), "Panel 1", 0)->letzterSchreibvorgang("X7"),
                 LaufzeitFehler);
}

}  // namespace
}  // namespace zyklora::plattform
