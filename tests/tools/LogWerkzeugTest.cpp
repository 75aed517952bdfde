/*
 * Runs the zyklora-log binary as a child process on throwaway panel folders and checks its exit
 * code, standard output and standard error. Logpanel writes a three-entry log and its key into a
 * fresh folder, a test then damages the log, removes a file or varies the arguments, and
 * werkzeug() hands the outcome back as a Lauf. The codes tell three results apart: 0 for a whole
 * log or a finished export, 1 for a broken log, 2 for a call or a file the tool can not work with.
 * One test calls LogWerkzeug::vorgabeOrdner() inside this process instead, so it has to change and
 * restore the process environment.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/services/Aenderungslog.h"
#include "platform/services/Schluesseldatei.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"
#include "tools/CsvDatei.h"
#include "tools/LogWerkzeug.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using plattform::Aenderungslog;

struct Lauf {
    int code;
    std::string ausgabe, fehler;
};

// zyklora-log as the operator's supervisor runs it, in a time zone two hours ahead of UTC.
Lauf werkzeug(const QStringList& argumente) {
    QProcess p;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // In a POSIX TZ value the sign counts westward, so "UTC-2" puts local time two hours ahead:
    // 22:30Z on June 1st is 00:30 on June 2nd here.
    umgebung.insert("TZ", "UTC-2");
    // A ZYKLORA_PANEL set in the caller's shell would reach the child too; without it the folder
    // comes from the arguments.
    umgebung.remove("ZYKLORA_PANEL");
    p.setProcessEnvironment(umgebung);
    p.start(ZYKLORA_LOG_BINARY, argumente);
    p.waitForFinished(30000);
    // A process that crashed has no meaningful exit code; -1 keeps it apart from the 0, 1 and 2
    // the tests expect.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Only the time and the new value vary, and the confirmed value follows the new one. Tests tell
// the entries apart by their number or their time.
Aenderungslog::Eintrag eintrag(const std::string& zeit, const std::string& neu) {
    Aenderungslog::Eintrag e;
    e.zeit = zeit;
    e.benutzer = "meier";
    e.stufe = 3;
    e.panel = "Panel 1";
    e.maschine = "X7";
    e.zeile = "Time 1";
    e.element = "Ch1.X7_T_zeiten<.mX7_zeiten>[0]";
    e.alt = "100";
    e.neu = neu;
    e.einheit = "ms";
    e.bestaetigt = neu;
    return e;
}

// A panel folder whose log holds three entries: one in the morning (UTC) of June 1st, one late
// that evening (already June 2nd two hours east of UTC), one at midnight UTC.
struct Logpanel {
    // Must stay declared before datei: members are initialised in this order, and datei asks panel
    // for its path.
    Testpanel panel;
    std::string datei = panel.pfad("Zyklora/Changes.db");

    // Checks here use EXPECT, as the ASSERT macros return from the function and do not compile in
    // a constructor.
    Logpanel() {
        fs::create_directories(panel.pfad("Zyklora"));
        std::string fehler;
        // The folder holds no key yet, and laden() is still expected to return one. It leaves
        // Changes.key behind, which the tool later reads and the key tests change or remove.
        const auto schluessel =
            plattform::Schluesseldatei::laden(panel.pfad("Zyklora/Changes.key"), fehler);
        EXPECT_TRUE(schluessel.has_value()) << fehler;
        Aenderungslog log(datei, *schluessel);
        // One entry in the first call and two in the second, so the numbers 1 to 3 cover both a
        // single and a joint append. The log object goes out of scope with the constructor, before
        // a test touches the file.
        EXPECT_TRUE(log.anhaengen({eintrag("2026-06-01T08:00:00Z", "200")}).ok);
        EXPECT_TRUE(log.anhaengen({eintrag("2026-06-01T22:30:00Z", "300"),
                                   eintrag("2026-06-02T00:00:00Z", "400")})
                        .ok);
    }
    // Changes the database directly, past Aenderungslog; this is how a test damages a log that was
    // written correctly.
    void sql(const std::string& anweisung) const { sqlEingreifen(datei, anweisung); }
    Lauf lauf(QStringList argumente) const {
        return werkzeug(QStringList{"--panel", q(panel.ordner())} + argumente);
    }
};

TEST(LogWerkzeug, VerifyAufEinemGanzenLogEndetMitNull) {
    Logpanel p;
    const Lauf l = p.lauf({"verify"});
    EXPECT_EQ(l.code, 0) << l.fehler;
    EXPECT_EQ(l.ausgabe, "whole: 3 entries in 1 file\n");
}

// One kind of damage: the statement that causes it and the entry that verify has to name after
// "broken at ".
struct Eingriff {
    const char* name;
    const char* sql;
    const char* genannt;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Eingriff& e, std::ostream* aus) {
    *aus << e.name;
}

class LogWerkzeugEingriff : public ::testing::TestWithParam<Eingriff> {};

TEST_P(LogWerkzeugEingriff, VerifyNenntDenEintragUndEndetMitEins) {
    Logpanel p;
    p.sql(GetParam().sql);
    const Lauf l = p.lauf({"verify"});
    EXPECT_EQ(l.code, 1) << l.ausgabe << l.fehler;
    EXPECT_NE(l.ausgabe.find(std::string("broken at ") + GetParam().genannt), std::string::npos)
        << l.ausgabe;
}

// Deleting row 2 leaves a gap before row 3, but deleting row 3 leaves 1 and 2 in unbroken
// sequence; verify has to notice the shortened end as well and name the entry that is gone.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LogWerkzeugEingriff,
    ::testing::Values(
        Eingriff{"new_value_edited", "UPDATE Eintraege SET Neu = '250' WHERE Nr = 2", "entry 2"},
        Eingriff{"time_edited", "UPDATE Eintraege SET Zeit = '2026-01-01T00:00:00Z' WHERE Nr = 1",
                 "entry 1"},
        Eingriff{"row_deleted", "DELETE FROM Eintraege WHERE Nr = 2", "entry 2"},
        Eingriff{"last_row_deleted", "DELETE FROM Eintraege WHERE Nr = 3", "entry 3"}),
    [](const ::testing::TestParamInfo<Eingriff>& info) { return std::string(info.param.name); });

// A range for export and the numbers it must give. An empty list means that the header row alone
// comes out, still with exit code 0.
struct Grenzen {
    const char* name;
    QStringList argumente;
    std::vector<std::string> nummern;  // the entries exported
};

void PrintTo(const Grenzen& g, std::ostream* aus) {
    *aus << g.name;
}

class LogWerkzeugExport : public ::testing::TestWithParam<Grenzen> {};

TEST_P(LogWerkzeugExport, GibtDieEintraegeZwischenDenGrenzenMitKopfzeile) {
    Logpanel p;
    const Lauf l = p.lauf(QStringList{"export"} + GetParam().argumente);
    ASSERT_EQ(l.code, 0) << l.fehler;
    std::string fehler;
    // Read back with the project's CSV reader, so that a quoted field does not upset the column
    // count.
    const auto zeilen = werkzeug::CsvDatei::lesen(l.ausgabe, ',', fehler);
    ASSERT_TRUE(fehler.empty()) << fehler;
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen[0].felder.at(0), "Nr");
    EXPECT_EQ(zeilen[0].felder.size(), 17u);
    std::vector<std::string> nummern;
    // Starts at 1 because row 0 is the header checked above.
    for (std::size_t i = 1; i < zeilen.size(); ++i) nummern.push_back(zeilen[i].felder.at(0));
    EXPECT_EQ(nummern, GetParam().nummern) << l.ausgabe;
}

// The entries lie at 10:00 on June 1st and at 00:30 and 02:00 on June 2nd in local time. Both
// bounds are inclusive: --from 2026-06-02T00:30 still gives entry 2, one second later it does not.
// A bare day means its start after --from and its end after --to. A trailing Z makes the time UTC,
// otherwise it is local.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LogWerkzeugExport,
    ::testing::Values(
        Grenzen{"all", {}, {"1", "2", "3"}},
        // Local June 2nd, two hours east, runs from 22:00 UTC on June 1st.
        Grenzen{"one_local_day", {"--from", "2026-06-02", "--to", "2026-06-02"}, {"2", "3"}},
        Grenzen{"to_a_local_day_means_its_end", {"--to", "2026-06-01"}, {"1"}},
        Grenzen{"from_in_utc_inclusive", {"--from=2026-06-01T22:30Z"}, {"2", "3"}},
        Grenzen{"to_in_utc_seconds_inclusive", {"--to", "2026-06-01T08:00:00Z"}, {"1"}},
        Grenzen{"from_local_minutes", {"--from", "2026-06-02T00:30"}, {"2", "3"}},
        Grenzen{"from_local_seconds", {"--from", "2026-06-02T00:30:01"}, {"3"}},
        Grenzen{"nothing_in_between", {"--from", "2026-06-03"}, {}}),
    [](const ::testing::TestParamInfo<Grenzen>& info) { return std::string(info.param.name); });

struct Falsch {
    const char* name;
    QStringList argumente;
    const char* grund;
};

void PrintTo(const Falsch& f, std::ostream* aus) {
    *aus << f.name;
}

class LogWerkzeugFalsch : public ::testing::TestWithParam<Falsch> {};

TEST_P(LogWerkzeugFalsch, EndetMitZweiUndSagtWarum) {
    // The log is whole, so exit code 2 can come from the arguments alone.
    Logpanel p;
    const Lauf l = p.lauf(GetParam().argumente);
    EXPECT_EQ(l.code, 2) << l.ausgabe;
    EXPECT_NE(l.fehler.find(GetParam().grund), std::string::npos) << l.fehler;
    // The reason goes to standard error; a redirected export would otherwise collect it as data.
    EXPECT_TRUE(l.ausgabe.empty()) << l.ausgabe;
}

// Two refusals of a time are kept apart: "is no time" for a form that is not known, as in
// 01.06.2026, and "no day or time" for a known form with a value that does not exist, as in
// February 30th or 24:00.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LogWerkzeugFalsch,
    ::testing::Values(
        Falsch{"no_command", {}, "verify or export?"},
        Falsch{"unknown_command", {"check"}, "unknown command 'check'"},
        Falsch{"unknown_option", {"verify", "--fast"}, "unknown option --fast"},
        Falsch{"from_without_export", {"verify", "--from", "2026-06-01"}, "belongs to export"},
        Falsch{"from_without_time", {"export", "--from"}, "--from needs a time"},
        Falsch{"time_of_another_form", {"export", "--from", "01.06.2026"}, "is no time"},
        Falsch{"day_that_does_not_exist", {"export", "--to", "2026-02-30"}, "no day or time"},
        Falsch{
            "hour_that_does_not_exist", {"export", "--to", "2026-06-01T24:00Z"}, "no day or time"},
        Falsch{"from_after_to",
               {"export", "--from", "2026-06-02", "--to", "2026-06-01"},
               "--from is after --to"}),
    [](const ::testing::TestParamInfo<Falsch>& info) { return std::string(info.param.name); });

// Exit code 2 says that the log could not be checked, which must not be confused with 1, a log
// found broken. Each block has its own Logpanel, so the damage of one does not reach the next.
TEST(LogWerkzeug, OhneLesbarenSchluesselOderLogEndetVerifyMitZwei) {
    {
        Logpanel p;
        // The tool itself can still read the key; what it refuses is a key that others may read
        // too.
        fs::permissions(p.panel.pfad("Zyklora/Changes.key"), fs::perms::others_read,
                        fs::perm_options::add);
        const Lauf l = p.lauf({"verify"});
        EXPECT_EQ(l.code, 2);
        EXPECT_NE(l.fehler.find("Changes.key"), std::string::npos) << l.fehler;
    }
    {
        Logpanel p;
        fs::remove(p.panel.pfad("Zyklora/Changes.key"));
        const Lauf l = p.lauf({"verify"});
        EXPECT_EQ(l.code, 2);
        EXPECT_NE(l.fehler.find("key file"), std::string::npos) << l.fehler;
        EXPECT_NE(l.fehler.find("does not exist"), std::string::npos) << l.fehler;
        EXPECT_FALSE(fs::exists(p.panel.pfad("Zyklora/Changes.key"))) << "never made by the tool";
        // The export shows what the file holds without the key.
        EXPECT_EQ(p.lauf({"export"}).code, 0);
    }
    {
        Logpanel p;
        // The key stays. Without the log file export fails too, although it managed without the
        // key above.
        fs::remove(p.datei);
        for (const char* befehl : {"verify", "export"}) {
            const Lauf l = p.lauf({befehl});
            EXPECT_EQ(l.code, 2) << befehl;
            EXPECT_NE(l.fehler.find("no change log"), std::string::npos) << l.fehler;
        }
    }
    const Lauf l = werkzeug({"--panel", "/nonexistent/panel", "verify"});
    EXPECT_EQ(l.code, 2);
    EXPECT_NE(l.fehler.find("does not exist"), std::string::npos) << l.fehler;
}

// Without --panel: ZYKLORA_PANEL names the folder.
TEST(LogWerkzeug, OhneOptionNimmtEsDenOrdnerAusZykloraPanel) {
    Logpanel p;
    QProcess prozess;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // werkzeug() would remove this variable again, so the process is set up by hand here.
    umgebung.insert("ZYKLORA_PANEL", q(p.panel.ordner()));
    prozess.setProcessEnvironment(umgebung);
    prozess.start(ZYKLORA_LOG_BINARY, {"verify"});
    ASSERT_TRUE(prozess.waitForFinished(30000));
    EXPECT_EQ(prozess.exitCode(), 0) << prozess.readAllStandardError().toStdString();
    EXPECT_EQ(prozess.readAllStandardOutput().toStdString(), "whole: 3 entries in 1 file\n");
}

TEST(LogWerkzeug, DieVorgabeOhneZykloraPanelIstDerOrdnerDesBenutzers) {
    // The settings as they were, put back after.
    std::vector<std::pair<const char*, std::optional<std::string>>> gemerkt;
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. nullopt keeps "not set" apart from "set but empty".
    for (const char* name : {"ZYKLORA_PANEL", "XDG_DATA_HOME", "HOME"}) {
        const char* w = std::getenv(name);
        gemerkt.emplace_back(name, w ? std::optional<std::string>(w) : std::nullopt);
    }
    // Goes first, as ZYKLORA_PANEL wins over the other two. XDG_DATA_HOME is next, with /zyklora
    // appended, and HOME with .local/share/zyklora comes last.
    unsetenv("ZYKLORA_PANEL");
    setenv("HOME", "/home/meier", 1);
    setenv("XDG_DATA_HOME", "/srv/daten", 1);
    EXPECT_EQ(werkzeug::LogWerkzeug::vorgabeOrdner(), "/srv/daten/zyklora");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(werkzeug::LogWerkzeug::vorgabeOrdner(), "/home/meier/.local/share/zyklora");
    setenv("ZYKLORA_PANEL", "/srv/panel", 1);
    EXPECT_EQ(werkzeug::LogWerkzeug::vorgabeOrdner(), "/srv/panel");
    // The environment belongs to the whole process, and later tests copy it for their child
    // processes. The checks above are EXPECTs, so a failure does not skip this loop.
    for (const auto& [name, wert] : gemerkt) {
        if (wert)
            setenv(name, wert->c_str(), 1);
        else
            unsetenv(name);
    }
}

TEST(LogWerkzeug, VerifyGehtUeberAlleDateienDesLogs) {
    Testpanel panel;
    fs::create_directories(panel.pfad("Zyklora"));
    std::string fehler;
    const auto schluessel =
        plattform::Schluesseldatei::laden(panel.pfad("Zyklora/Changes.key"), fehler);
    ASSERT_TRUE(schluessel.has_value()) << fehler;
    // The third argument makes the log go on in a further file. Each entry below carries some 2000
    // characters twice, in neu and in bestaetigt, so twenty of them come to about 80 KB, well past
    // 16 KB.
    Aenderungslog log(panel.pfad("Zyklora/Changes.db"), *schluessel, 16 * 1024);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(log.anhaengen({eintrag("", std::string(2000, 'x') + std::to_string(i))}).ok);
    // Taken from the log rather than fixed, so the expected text does not depend on how many
    // entries fit in a file.
    const std::size_t dateien = log.dateien().size();
    // With a single file neither the plural in the message nor the removal below would show what
    // is meant here.
    ASSERT_GE(dateien, 2u);
    const Lauf ganz = werkzeug({"--panel", q(panel.ordner()), "verify"});
    EXPECT_EQ(ganz.code, 0) << ganz.fehler;
    EXPECT_EQ(ganz.ausgabe, "whole: 20 entries in " + std::to_string(dateien) + " files\n");
    const Lauf alles = werkzeug({"--panel", q(panel.ordner()), "export"});
    EXPECT_EQ(alles.code, 0);
    // The first file holds entry 1, so verify must name that one although the files after it are
    // untouched.
    fs::remove(log.dateien().front());
    const Lauf gebrochen = werkzeug({"--panel", q(panel.ordner()), "verify"});
    EXPECT_EQ(gebrochen.code, 1);
    EXPECT_NE(gebrochen.ausgabe.find("broken at entry 1: "), std::string::npos)
        << gebrochen.ausgabe;
}

}  // namespace
}  // namespace zyklora::test
