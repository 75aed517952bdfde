/*
 * Checks the hash-chained change log on real SQLite files: entries are appended, then the file is
 * altered by plain SQL, removed, filled up or made unwritable. Each entry carries the hash of the
 * one before, and the head row Kopf holds the count and the last hash, so that a cut-off end is
 * noticed as well as an edit. pruefen() walks the chain and names the first entry that is wrong,
 * with 0 for the head or a missing file. Past a size limit the file is moved aside under a dated
 * name and the chain goes on in a new one; reading, checking and export then cover all the files
 * together.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/services/Aenderungslog.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"
#include "tools/CsvDatei.h"

namespace zyklora::plattform {
namespace {

namespace fs = std::filesystem;
using test::Testpanel;
using Eintrag = Aenderungslog::Eintrag;

Aenderungslog::Schluessel schluessel(unsigned char fuellung) {
    Aenderungslog::Schluessel s;
    // The bytes count up from the given start, so schluessel(7) is 7, 8, 9 and so on, wrapping
    // after 255. Keys with different starts differ in each byte.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(fuellung + i);
    return s;
}

// An empty time leaves the stamp to the log, while a given one is stored as it is, which the
// export test needs for its date ranges. The new value is also set as confirmed, so an entry
// counts as taken unless a test changes that.
Eintrag eintrag(const std::string& zeile, const std::string& alt, const std::string& neu,
                const std::string& zeit = "") {
    Eintrag e;
    e.zeit = zeit;
    e.benutzer = "schmidt";
    e.stufe = 2;
    e.panel = "Panel 1";
    e.maschine = "X7";
    e.zeile = zeile;
    e.element = "Temp.Soll[1]";
    e.alt = alt;
    e.neu = neu;
    e.einheit = "ms";
    e.bestaetigt = neu;
    return e;
}

// Runs `sql` on the log file past the class, as anyone who can write the file but lacks the key.
void eingreifen(const std::string& datei, const std::string& sql) {
    test::sqlEingreifen(datei, sql);
}

// A log of five entries, appended in three writes (three, one, one), as OKs of a day give it.
struct Fuenferlog {
    // The members build on each other in this order: the path needs the panel and the log needs
    // the path. The log object is made while its folder does not exist yet; the folder has to be
    // there only for the first anhaengen().
    Testpanel panel;
    std::string datei = panel.pfad("Zyklora/Changes.db");
    Aenderungslog log{datei, schluessel(7)};
    std::string kopfNachVier;  // the head row after four entries, as SQL values

    Fuenferlog() {
        fs::create_directories(fs::path(datei).parent_path());
        EXPECT_TRUE(log.anhaengen({eintrag("Temperature", "180", "185"),
                                   eintrag("Pressure", "2.5", "2.7"),
                                   eintrag("Speed", "40", "45")})
                        .ok);
        EXPECT_TRUE(log.anhaengen({eintrag("Cycle time", "12", "11")}).ok);
        // The head is read between the fourth and the fifth entry, because only then does the file
        // hold a genuine one for four entries. The case older_head_put_back later puts it into a
        // log of five.
        sqlite3* db = nullptr;
        sqlite3_open(datei.c_str(), &db);
        sqlite3_stmt* a = nullptr;
        // quote() turns each column into an SQL literal, so the joined text can be placed in a
        // VALUES list without further escaping.
        sqlite3_prepare_v2(db, "SELECT quote(Anfang) || ', ' || quote(AnfangsHash) || ', ' || "
                               "quote(Anzahl) || ', ' || quote(LetzterHash) || ', ' || "
                               "quote(LetzterVorgang) || ', ' || quote(Hash) FROM Kopf",
                           -1, &a, nullptr);
        if (sqlite3_step(a) == SQLITE_ROW)
            kopfNachVier = reinterpret_cast<const char*>(sqlite3_column_text(a, 0));
        sqlite3_finalize(a);
        sqlite3_close(db);
        EXPECT_TRUE(log.anhaengen({eintrag("Temperature", "185", "190")}).ok);
    }
};

TEST(Aenderungslog, EineGanzeKetteIstGanzUndHaeltJedesFeldWieGegeben) {
    Fuenferlog f;
    EXPECT_EQ(f.log.pruefen(), std::nullopt);
    const std::vector<Eintrag> alle = f.log.eintraege();
    ASSERT_EQ(alle.size(), 5u);
    // The first entry has no predecessor and carries 64 zeros in its place. From then on each
    // entry must repeat the hash of the one before.
    std::string vorig(64, '0');
    for (std::size_t i = 0; i < alle.size(); ++i) {
        EXPECT_EQ(alle[i].nr, static_cast<int64_t>(i + 1));
        EXPECT_EQ(alle[i].vorigerHash, vorig) << "entry " << i + 1;
        EXPECT_EQ(alle[i].hash.size(), 64u);
        EXPECT_NE(alle[i].hash, vorig);
        vorig = alle[i].hash;
        EXPECT_EQ(alle[i].zeit.size(), 20u) << alle[i].zeit;
        EXPECT_EQ(alle[i].zeit.back(), 'Z');
    }
    EXPECT_EQ(alle[1].zeile, "Pressure");
    EXPECT_EQ(alle[1].alt, "2.5");
    EXPECT_EQ(alle[1].neu, "2.7");
    EXPECT_EQ(alle[1].bestaetigt, "2.7");
    EXPECT_EQ(alle[1].benutzer, "schmidt");
    EXPECT_EQ(alle[1].stufe, 2);
    EXPECT_EQ(alle[1].maschine, "X7");
    EXPECT_EQ(alle[1].panel, "Panel 1");
    EXPECT_EQ(alle[1].element, "Temp.Soll[1]");
    EXPECT_EQ(alle[1].art, Aenderungslog::Art::Schreiben);
    EXPECT_EQ(alle[1].einheit, "ms");
    // One operation number per write, counted on across writes.
    std::vector<int64_t> vorgaenge;
    for (const Eintrag& e : alle) vorgaenge.push_back(e.vorgang);
    // The three entries of the first write share operation 1, and the two single writes follow as
    // 2 and 3.
    EXPECT_EQ(vorgaenge, (std::vector<int64_t>{1, 1, 1, 2, 3}));
}

TEST(Aenderungslog, MitEinemAnderenSchluesselIstSchonDerErsteEintragFalsch) {
    Fuenferlog f;
    // The same file is read with a key that starts at 8 instead of 7. The hashes depend on the
    // key, so none of them can be confirmed and the first entry is named.
    const Aenderungslog fremd(f.datei, schluessel(8));
    const auto bruch = fremd.pruefen();
    ASSERT_TRUE(bruch.has_value());
    EXPECT_EQ(bruch->nr, 1);
}

// The number 0 stands for the head row instead of an entry; the test then looks for the word
// "head" in the reason.
struct Eingriff {
    const char* name;
    const char* sql;  // "{kopf4}" stands for the head's values after four entries
    int64_t nr;       // the entry pruefen must name
    bool endeFalsch;  // the last entry no longer matches the head: nothing more is appended
};

// The case's name in the test's name, in place of its bytes.
void PrintTo(const Eingriff& e, std::ostream* aus) {
    *aus << e.name;
}

class AenderungslogEingriff : public ::testing::TestWithParam<Eingriff> {};

TEST_P(AenderungslogEingriff, PruefenNenntDenErstenGebrochenenEintrag) {
    Fuenferlog f;
    // The log has to be whole before the change, or a break found later would prove nothing.
    ASSERT_EQ(f.log.pruefen(), std::nullopt);
    std::string sql = GetParam().sql;
    // The placeholder "{kopf4}" is 7 characters long and is replaced by the saved head values.
    // Cases without it run their SQL as it stands.
    if (const std::size_t stelle = sql.find("{kopf4}"); stelle != std::string::npos)
        sql.replace(stelle, 7, f.kopfNachVier);
    eingreifen(f.datei, sql);
    const auto bruch = f.log.pruefen();
    ASSERT_TRUE(bruch.has_value()) << GetParam().name;
    EXPECT_EQ(bruch->nr, GetParam().nr) << bruch->grund;
    const std::string genannt = GetParam().nr > 0 ? "entry " + std::to_string(GetParam().nr)
                                                  : std::string("head");
    EXPECT_NE(bruch->grund.find(genannt), std::string::npos) << bruch->grund;
    // A write checks only the end of the chain, which costs it nothing as the log grows: a
    // log whose last entry does not match its head is not continued; a break further up shows
    // in pruefen alone.
    const auto weiter = f.log.anhaengen({eintrag("Speed", "45", "50")});
    EXPECT_EQ(weiter.ok, !GetParam().endeFalsch) << weiter.meldung;
    if (GetParam().endeFalsch) {
        EXPECT_NE(weiter.meldung.find("The change is not made"), std::string::npos)
            << weiter.meldung;
    }
}

// Deleting entry 3 leaves entry 5 and the head in agreement, so writing goes on. Renumbering
// afterwards turns 5 into 4, and the end no longer fits a count of 5. An added entry 6 lies beyond
// that count, and a head for four entries makes the fifth the wrong one. Moves go through numbers
// above 100 so that no two entries share a number on the way: for the swap, 2 becomes 103 and 3
// becomes 102, and then 100 is taken off both.
INSTANTIATE_TEST_SUITE_P(
    Faelle, AenderungslogEingriff,
    ::testing::Values(
        Eingriff{"edit_time_of_the_first", "UPDATE Eintraege SET Zeit = '2020-01-01T00:00:00Z' "
                                           "WHERE Nr = 1", 1, false},
        Eingriff{"edit_new_value", "UPDATE Eintraege SET Neu = '2.9' WHERE Nr = 2", 2, false},
        Eingriff{"edit_confirmed_value", "UPDATE Eintraege SET Bestaetigt = '44' WHERE Nr = 3", 3, false},
        Eingriff{"edit_user_of_the_last", "UPDATE Eintraege SET Benutzer = 'meier' WHERE Nr = 5",
                 5, true},
        Eingriff{"edit_level", "UPDATE Eintraege SET Stufe = 9 WHERE Nr = 4", 4, false},
        Eingriff{"edit_kind", "UPDATE Eintraege SET Art = 'limits' WHERE Nr = 2", 2, false},
        Eingriff{"edit_refusal_reason", "UPDATE Eintraege SET Grund = 'x' WHERE Nr = 3", 3, false},
        Eingriff{"edit_unit", "UPDATE Eintraege SET Einheit = 's' WHERE Nr = 2", 2, false},
        Eingriff{"edit_operation", "UPDATE Eintraege SET Vorgang = 2 WHERE Nr = 3", 3, false},
        // Stored so that SQLite reads the values the hash was made of: still changed.
        Eingriff{"kind_in_capitals", "UPDATE Eintraege SET Art = 'WRITE' WHERE Nr = 2", 2, false},
        Eingriff{"operation_as_text", "UPDATE Eintraege SET Vorgang = Vorgang || 'x' WHERE Nr = 3",
                 3, false},
        Eingriff{"level_as_text", "UPDATE Eintraege SET Stufe = Stufe || ' (edited)' WHERE Nr = 4",
                 4, false},
        Eingriff{"user_as_bytes_of_the_last",
                 "UPDATE Eintraege SET Benutzer = CAST(Benutzer AS BLOB) WHERE Nr = 5", 5, true},
        Eingriff{"edit_its_hash", "UPDATE Eintraege SET Hash = VorigerHash WHERE Nr = 2", 2, false},
        Eingriff{"delete_the_first", "DELETE FROM Eintraege WHERE Nr = 1", 1, false},
        Eingriff{"delete_one_in_the_middle", "DELETE FROM Eintraege WHERE Nr = 3", 3, false},
        Eingriff{"delete_one_and_renumber",
                 "DELETE FROM Eintraege WHERE Nr = 3; UPDATE Eintraege SET Nr = Nr - 1 "
                 "WHERE Nr > 3", 3, true},
        Eingriff{"delete_the_last", "DELETE FROM Eintraege WHERE Nr = 5", 5, true},
        Eingriff{"delete_the_last_two", "DELETE FROM Eintraege WHERE Nr >= 4", 4, true},
        Eingriff{"delete_all", "DELETE FROM Eintraege", 1, true},
        Eingriff{"insert_in_the_middle",
                 "UPDATE Eintraege SET Nr = Nr + 100 WHERE Nr >= 3; "
                 "UPDATE Eintraege SET Nr = Nr - 99 WHERE Nr > 100; "
                 "INSERT INTO Eintraege SELECT 3, Vorgang, Zeit, Benutzer, Stufe, Panel, Maschine, "
                 "Art, Zeile, Element, Alt, Neu, Einheit, Bestaetigt, Grund, VorigerHash, Hash "
                 "FROM Eintraege "
                 "WHERE Nr = 2", 3, true},
        Eingriff{"insert_at_the_end",
                 "INSERT INTO Eintraege SELECT 6, Vorgang, Zeit, Benutzer, Stufe, Panel, Maschine, "
                 "Art, Zeile, Element, Alt, '999', Einheit, Bestaetigt, Grund, Hash, Hash "
                 "FROM Eintraege "
                 "WHERE Nr = 5", 6, true},
        Eingriff{"swap_two",
                 "UPDATE Eintraege SET Nr = CASE Nr WHEN 2 THEN 103 ELSE 102 END "
                 "WHERE Nr IN (2, 3); UPDATE Eintraege SET Nr = Nr - 100 WHERE Nr > 100", 2, false},
        Eingriff{"move_one_to_the_end", "UPDATE Eintraege SET Nr = 6 WHERE Nr = 4", 4, true},
        Eingriff{"head_count_edited", "UPDATE Kopf SET Anzahl = 4", 0, true},
        Eingriff{"head_deleted", "DELETE FROM Kopf", 0, true},
        Eingriff{"older_head_put_back", "INSERT OR REPLACE INTO Kopf VALUES (1, {kopf4})", 5,
                 true}),
    [](const ::testing::TestParamInfo<Eingriff>& info) { return std::string(info.param.name); });

// A trigger that fails the insert of a given value: the file then refuses the second entry of a
// write after taking the first, as a full disk may.
TEST(Aenderungslog, MehrereEintraegeKommenAlleOderKeiner) {
    Fuenferlog f;
    eingreifen(f.datei, "CREATE TRIGGER Voll BEFORE INSERT ON Eintraege WHEN NEW.Neu = 'voll' "
                        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The file takes "Speed" and refuses "Pressure", whose new value sets off the trigger.
    // RAISE(ABORT) undoes just the failing statement, so the entry already inserted goes away only
    // if the log rolls back its whole write.
    const auto ergebnis = f.log.anhaengen({eintrag("Speed", "45", "50"),
                                           eintrag("Pressure", "2.7", "voll"),
                                           eintrag("Cycle time", "11", "10")});
    EXPECT_FALSE(ergebnis.ok);
    EXPECT_NE(ergebnis.meldung.find("The change is not made"), std::string::npos);
    EXPECT_NE(ergebnis.meldung.find("disk is full"), std::string::npos) << ergebnis.meldung;
    EXPECT_NE(ergebnis.meldung.find(f.datei), std::string::npos) << ergebnis.meldung;
    // Still five: neither the entry taken before the failure nor the one after it is in the file.
    EXPECT_EQ(f.log.eintraege().size(), 5u);
    EXPECT_EQ(f.log.pruefen(), std::nullopt);
    // The chain goes on from where it stood.
    EXPECT_TRUE(f.log.anhaengen({eintrag("Speed", "45", "50")}).ok);
    // The failed write used up no number, so the new entry is 6 and the check finds no gap.
    EXPECT_EQ(f.log.eintraege().size(), 6u);
    EXPECT_EQ(f.log.pruefen(), std::nullopt);
}

TEST(Aenderungslog, EineFehlendeDateiIstKeinGanzesLog) {
    Testpanel panel;
    const Aenderungslog log(panel.pfad("Changes.db"), schluessel(7));
    // A log that is gone must not look like an empty one, so the check reports a break, with
    // number 0 because no entry can be named.
    const auto bruch = log.pruefen();
    ASSERT_TRUE(bruch.has_value());
    EXPECT_EQ(bruch->nr, 0);
    EXPECT_NE(bruch->grund.find("does not exist"), std::string::npos) << bruch->grund;
}

struct Unschreibbar {
    const char* name;
    bool dateiDa;  // the log exists (read-only) or is to be made in a read-only folder
};

void PrintTo(const Unschreibbar& u, std::ostream* aus) {
    *aus << u.name;
}

class AenderungslogUnschreibbar : public ::testing::TestWithParam<Unschreibbar> {};

TEST_P(AenderungslogUnschreibbar, GibtEinenFehlerUndKeinenHalbenEintrag) {
    Testpanel panel;
    const std::string ordner = panel.pfad("Zyklora");
    fs::create_directories(ordner);
    const std::string datei = ordner + "/Changes.db";
    Aenderungslog log(datei, schluessel(7));
    // One write creates the file for the read-only case. In the other case nothing is written, so
    // the child would have to create the file in a folder it can not write to.
    if (GetParam().dateiDa) {
        ASSERT_TRUE(log.anhaengen({eintrag("Speed", "40", "45")}).ok);
    }
    // Readable for the user the child becomes, writable for root alone.
    const auto lesbar = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
    // The panel's own folder has to be opened to other users as well, or the child could not even
    // reach the one below it.
    fs::permissions(panel.ordner(), lesbar);
    fs::permissions(ordner, lesbar);
    if (GetParam().dateiDa)
        fs::permissions(datei, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
    // The write runs as an ordinary user because file permissions do not hold root back. Just the
    // text comes back, and "written" fails the checks that follow.
    const std::string meldung = test::alsGewoehnlicherBenutzer([&] {
        const auto e = log.anhaengen({eintrag("Speed", "45", "50"), eintrag("Pressure", "2", "3")});
        return e.ok ? std::string("written") : e.meldung;
    });
    EXPECT_NE(meldung.find("The change is not made"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find(datei), std::string::npos) << meldung;
    // SQLite's own words tell the two cases apart: an existing file opens but takes no write, a
    // missing one can not be created.
    EXPECT_NE(meldung.find(GetParam().dateiDa ? "read-only" : "unable to open"), std::string::npos)
        << meldung;
    if (GetParam().dateiDa) {
        // The entry written before the rights changed is still there, alone and with a whole
        // chain.
        EXPECT_EQ(log.eintraege().size(), 1u);
        EXPECT_EQ(log.pruefen(), std::nullopt);
    } else {
        // Not even an empty file may be left behind.
        EXPECT_FALSE(fs::exists(datei));
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, AenderungslogUnschreibbar,
                         ::testing::Values(Unschreibbar{"read_only_file", true},
                                           Unschreibbar{"read_only_folder", false}),
                         [](const ::testing::TestParamInfo<Unschreibbar>& info) {
                             return std::string(info.param.name);
                         });

TEST(Aenderungslog, DerExportGibtSchwierigenTextUnveraendertZurueck) {
    Testpanel panel;
    Aenderungslog log(panel.pfad("Changes.db"), schluessel(7));
    // Commas, quotes, both kinds of line break, umlauts and outer spaces would each change on a
    // careless way through a CSV file.
    Eintrag schwierig = eintrag("Länge, Breite", "say \"hi\"", "line 1\nline 2\r\nline 3",
                                "2026-06-01T08:00:00Z");
    schwierig.benutzer = "Jürgen Groß";
    schwierig.art = Aenderungslog::Art::Grenzen;
    // An empty confirmed value together with a reason makes this a refused entry, here of a limits
    // change.
    schwierig.bestaetigt.clear();
    schwierig.grund = "refused: \"Max\" < 0, try again";
    schwierig.element = " leading and trailing ";
    ASSERT_TRUE(log.anhaengen({eintrag("Speed", "1", "2", "2026-01-01T00:00:00Z"), schwierig,
                               eintrag("Speed", "2", "3", "2026-12-01T00:00:00Z")})
                    .ok);

    std::ostringstream alles;
    // Empty bounds mean no limit on that side, so all three entries are exported, and with the
    // heading that makes four rows.
    ASSERT_TRUE(log.exportieren(alles, "", "").ok);
    std::string fehler;
    // The text is read back with the program's own CSV reader, so the check is on the values and
    // not on how they are quoted.
    const auto zeilen = werkzeug::CsvDatei::lesen(alles.str(), ',', fehler);
    ASSERT_TRUE(fehler.empty()) << fehler;
    ASSERT_EQ(zeilen.size(), 4u) << alles.str();
    EXPECT_EQ(zeilen[0].felder,
              (std::vector<std::string>{"Nr", "Operation", "Time (UTC)", "User", "Level", "Panel",
                                        "Machine", "Kind", "Row", "Element", "Old", "New", "Unit",
                                        "Confirmed", "Refused", "Previous hash", "Hash"}));
    const Eintrag gespeichert = log.eintraege()[1];
    // All three entries came in one write, which is why the second has operation 1. The limits
    // kind is exported as "limits", and the hashes must equal those in the database.
    EXPECT_EQ(zeilen[2].felder,
              (std::vector<std::string>{"2", "1", "2026-06-01T08:00:00Z", "Jürgen Groß", "2",
                                        "Panel 1", "X7", "limits", "Länge, Breite",
                                        " leading and trailing ", "say \"hi\"",
                                        "line 1\nline 2\r\nline 3", "ms", "",
                                        "refused: \"Max\" < 0, try again",
                                        gespeichert.vorigerHash, gespeichert.hash}));

    std::ostringstream teil;
    // The upper bound is exactly the time of entry 2, which is still included. January lies before
    // the range and December after it.
    ASSERT_TRUE(log.exportieren(teil, "2026-05-01T00:00:00Z", "2026-06-01T08:00:00Z").ok);
    const auto gefiltert = werkzeug::CsvDatei::lesen(teil.str(), ',', fehler);
    ASSERT_EQ(gefiltert.size(), 2u) << teil.str();
    EXPECT_EQ(gefiltert[1].felder[0], "2");
    std::ostringstream ab;
    // One second later as the lower bound leaves entry 2 out and keeps entry 3.
    ASSERT_TRUE(log.exportieren(ab, "2026-06-01T08:00:01Z", "").ok);
    const auto spaeter = werkzeug::CsvDatei::lesen(ab.str(), ',', fehler);
    ASSERT_EQ(spaeter.size(), 2u) << ab.str();
    EXPECT_EQ(spaeter[1].felder[0], "3");
}

// A log over a small limit: each write of two long entries fills about a page, so the file is
// moved aside every few writes.
struct Drehlog {
    // A write stores two texts of 1500 characters, so roughly eight writes fill the 24 KiB.
    static constexpr std::uintmax_t Grenze = 24 * 1024;
    Testpanel panel;
    std::string ordner = panel.pfad("Zyklora");
    std::string datei = ordner + "/Changes.db";
    Aenderungslog log{datei, schluessel(7), Grenze};
    int schreibvorgaenge = 0;

    Drehlog() { fs::create_directories(ordner); }
    Aenderungslog::Ergebnis schreiben() {
        ++schreibvorgaenge;
        // The letter changes with each write, from 'b' for the first to 'a' for the twenty-sixth,
        // so neighbouring writes differ in their long text.
        const std::string lang(1500, static_cast<char>('a' + schreibvorgaenge % 26));
        return log.anhaengen({eintrag(lang, std::to_string(schreibvorgaenge), "1"),
                              eintrag("Speed", lang, std::to_string(schreibvorgaenge))});
    }
    std::vector<std::string> gedreht() const {
        // dateien() lists the files from the oldest to the current one. Taking off the last needs
        // a list that is not empty, so at least one write must have been made.
        std::vector<std::string> namen = log.dateien();
        namen.pop_back();  // the current file
        return namen;
    }
};

TEST(Aenderungslog, UeberDerGrenzeGehtDieKetteInDatiertenDateienWeiter) {
    Drehlog d;
    // Thirty writes bring about 90,000 characters, more than three times the limit, so at least
    // two files are moved aside.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(d.schreiben().ok) << i;
    const std::vector<std::string> dateien = d.log.dateien();
    ASSERT_GE(dateien.size(), 3u);
    EXPECT_EQ(dateien.back(), d.datei);
    for (const std::string& name : d.gedreht()) {
        // Without a suffix the name has 8 + 8 + 1 + 6 + 3 = 26 characters, and the hyphen between
        // date and time stands at index 16.
        const std::string kurz = fs::path(name).filename().string();
        // Changes-YYYYMMDD-HHMMSS.db, or with -2, -3 … when moved aside in the same second.
        EXPECT_TRUE(kurz.size() >= 26 && kurz.starts_with("Changes-") && kurz.ends_with(".db") &&
                    kurz[16] == '-')
            << kurz;
    }
    // The size is looked at before a write, not after it, so a file may pass the limit by what one
    // write adds; 8 KiB are allowed for that.
    for (const std::string& name : dateien)
        EXPECT_LT(fs::file_size(name), Drehlog::Grenze + 8 * 1024) << name;
    EXPECT_EQ(d.log.pruefen(), std::nullopt);
    const std::vector<Eintrag> alle = d.log.eintraege();
    ASSERT_EQ(alle.size(), 60u);
    // Numbers and operations run on across the files. With two entries a write, index 0 and 1
    // belong to operation 1 and index 59 to operation 30.
    for (std::size_t i = 0; i < alle.size(); ++i) {
        EXPECT_EQ(alle[i].nr, static_cast<int64_t>(i + 1));
        EXPECT_EQ(alle[i].vorgang, static_cast<int64_t>(i / 2 + 1));
    }
    // The newest 45 are entries 60 down to 16, more than the current file holds, so the reading
    // has to go back into files moved aside.
    const std::vector<Eintrag> neueste = d.log.neueste("X7", 45);
    ASSERT_EQ(neueste.size(), 45u);
    for (std::size_t i = 0; i < neueste.size(); ++i)
        EXPECT_EQ(neueste[i].nr, static_cast<int64_t>(60 - i));
    std::ostringstream alles;
    ASSERT_TRUE(d.log.exportieren(alles, "", "").ok);
    std::string fehler;
    // Sixty entries and one heading row, which is written once and not again for each file.
    EXPECT_EQ(werkzeug::CsvDatei::lesen(alles.str(), ',', fehler).size(), 61u) << fehler;
}

struct Dreheingriff {
    const char* name;
    // What is done to the set: which rotated file (0 the oldest, -1 the newest, 99 the current)
    // and how.
    int datei;
    // The statement stops before its WHERE, because the entry's number is known only while the
    // test runs.
    const char* sql;  // empty: the file is removed
};

void PrintTo(const Dreheingriff& e, std::ostream* aus) {
    *aus << e.name;
}

class AenderungslogDreheingriff : public ::testing::TestWithParam<Dreheingriff> {};

TEST_P(AenderungslogDreheingriff, PruefenNenntDenErstenFehlendenOderFalschenEintrag) {
    Drehlog d;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(d.schreiben().ok) << i;
    const std::vector<std::string> gedreht = d.gedreht();
    ASSERT_GE(gedreht.size(), 2u);
    const Dreheingriff& e = GetParam();
    const std::string ziel = e.datei == 99  ? d.datei
                             : e.datei < 0 ? gedreht.back()
                                           : gedreht[static_cast<std::size_t>(e.datei)];
    // The first entry the file holds: the one its removal must name.
    int64_t erstes = 0;
    // The file's first number is read now, since the file may be removed in the next step.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ziel.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* a = nullptr;
    sqlite3_prepare_v2(db, "SELECT MIN(Nr) FROM Eintraege", -1, &a, nullptr);
    ASSERT_EQ(sqlite3_step(a), SQLITE_ROW);
    erstes = sqlite3_column_int64(a, 0);
    sqlite3_finalize(a);
    sqlite3_close(db);
    ASSERT_GT(erstes, 0);
    // An edit or a deletion hits the second entry of the file. The check must therefore name a
    // place inside the file, not just its start.
    if (std::string(e.sql).empty())
        fs::remove(ziel);
    else
        eingreifen(ziel, std::string(e.sql) + " WHERE Nr = " + std::to_string(erstes + 1));
    const auto bruch = d.log.pruefen();
    ASSERT_TRUE(bruch.has_value());
    // A removed file is reported by the first entry missing from the chain. For the oldest file
    // that is entry 1, although all later files are unharmed.
    const int64_t genannt = std::string(e.sql).empty() ? erstes : erstes + 1;
    EXPECT_EQ(bruch->nr, genannt) << bruch->grund;
    EXPECT_NE(bruch->grund.find("entry " + std::to_string(genannt)), std::string::npos)
        << bruch->grund;
    // The wording depends on which file is gone: the current one is called that, one moved aside
    // is a file of the log.
    if (std::string(e.sql).empty()) {
        EXPECT_NE(bruch->grund.find(e.datei == 99 ? "the current file" : "the file of the log"),
                  std::string::npos)
            << bruch->grund;
    }
    if (e.datei == 99) {
        EXPECT_NE(bruch->grund.find(ziel), std::string::npos) << bruch->grund;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, AenderungslogDreheingriff,
    ::testing::Values(Dreheingriff{"oldest_file_removed", 0, ""},
                      Dreheingriff{"newest_moved_aside_file_removed", -1, ""},
                      Dreheingriff{"current_file_removed", 99, ""},
                      Dreheingriff{"entry_in_the_oldest_file_edited", 0,
                                   "UPDATE Eintraege SET Neu = '7'"},
                      Dreheingriff{"entry_in_a_moved_aside_file_edited", -1,
                                   "UPDATE Eintraege SET Benutzer = 'meier'"},
                      Dreheingriff{"entry_in_a_moved_aside_file_deleted", -1,
                                   "DELETE FROM Eintraege"}),
    [](const ::testing::TestParamInfo<Dreheingriff>& info) { return std::string(info.param.name); });

TEST(Aenderungslog, OhneSeineNeuesteDateiGehtDasLogNichtWeiter) {
    Drehlog d;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(d.schreiben().ok) << i;
    fs::remove(d.datei);
    // With the current file gone, this counts just the entries in the files moved aside.
    const std::size_t vorher = d.log.eintraege().size();
    // A missing file is normal for the first write of a new log. Here older files lie beside it,
    // so starting an empty one would hide that entries were lost.
    const auto e = d.schreiben();
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.meldung.find("The change is not made"), std::string::npos) << e.meldung;
    EXPECT_NE(e.meldung.find("newest file is missing"), std::string::npos) << e.meldung;
    EXPECT_EQ(d.log.eintraege().size(), vorher);
}

// Cut off between linking the dated name and putting the new file in place: the dated name and
// the current one are the same file; the log stays whole and the next write finishes the move.
TEST(Aenderungslog, EinAbgebrochenesWegstellenWirdBeimNaechstenSchreibenBeendet) {
    Drehlog d;
    while (d.log.dateien().size() < 2) ASSERT_TRUE(d.schreiben().ok);
    // The file is filled to its limit but not yet moved, since that happens at the start of the
    // next write. The assertion on the number of files makes sure of this.
    while (fs::file_size(d.datei) < Drehlog::Grenze) {
        const std::size_t vorher = d.log.dateien().size();
        ASSERT_TRUE(d.schreiben().ok);
        ASSERT_EQ(d.log.dateien().size(), vorher);
    }
    const std::string halb = d.ordner + "/Changes-20200101-000000.db";
    // A hard link gives the same file a second name without copying it, which is the state an
    // interrupted move leaves behind.
    ASSERT_EQ(::link(d.datei.c_str(), halb.c_str()), 0);
    // Reading the file under both names would meet its entries twice, so the check must recognise
    // the pair as one.
    EXPECT_EQ(d.log.pruefen(), std::nullopt);
    const std::size_t dateienVorher = d.log.dateien().size();
    ASSERT_TRUE(d.schreiben().ok);
    const std::vector<std::string> danach = d.log.dateien();
    // The pair counted as one file before. The write leaves the full file under its dated name and
    // adds a new current one, so 2 files become 3.
    EXPECT_EQ(danach.size(), dateienVorher + 1);
    EXPECT_EQ(std::count(danach.begin(), danach.end(), halb), 1);
    // The new file is prepared under this name and must not remain once it is in place.
    EXPECT_FALSE(fs::exists(d.datei + ".new"));
    EXPECT_EQ(d.log.pruefen(), std::nullopt);
    // Two entries for each write made, so the finished move neither lost nor doubled one.
    EXPECT_EQ(d.log.eintraege().size(), static_cast<std::size_t>(2 * d.schreibvorgaenge));
}

// A full file whose folder can not take the dated name refuses the change: never written on
// past its limit unseen, never dropped.
TEST(Aenderungslog, EinVollesLogDasNichtWeggestelltWerdenKannLehntAb) {
    Drehlog d;
    // The loop writes before it looks, because asking for the size of a file that does not exist
    // yet would throw.
    do {
        ASSERT_TRUE(d.schreiben().ok);
    } while (fs::file_size(d.datei) < Drehlog::Grenze);
    const std::size_t vorher = d.log.eintraege().size();
    const auto lesbar = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(d.panel.ordner(), lesbar);
    fs::permissions(d.ordner, lesbar);
    // The file itself may be written by anyone, so the folder is the one thing that stands in the
    // way: a new name is an entry in the folder.
    fs::permissions(d.datei, fs::perms::all);
    const std::string meldung = test::alsGewoehnlicherBenutzer([&] {
        const auto e = d.schreiben();
        return e.ok ? std::string("written") : e.meldung;
    });
    EXPECT_NE(meldung.find("The change is not made"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find("full"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find("moved aside"), std::string::npos) << meldung;
    EXPECT_EQ(d.log.eintraege().size(), vorher);
    // The attempt leaves no second name behind, and all entries are still in the one file.
    EXPECT_EQ(d.log.dateien().size(), 1u);
    EXPECT_EQ(d.log.pruefen(), std::nullopt);
}

}  // namespace
}  // namespace zyklora::plattform
