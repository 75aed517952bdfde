/*
 * Tests how the machine program takes its options and how it behaves as a running process. The
 * option tests call Maschinenoptionen::lesen directly and compare the returned flag, the message
 * and the filled fields. The process tests start the built binary with files from a Testpanel
 * folder and judge it by exit code, printed text and the status messages that a second MQTT client
 * receives. In the status test the broker, the files and the watching client have to be ready
 * before the program starts, since its arguments carry the broker's address and the file paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>

#include <string>
#include <vector>

#include "app/machine/Maschinenoptionen.h"
#include "platform/variables/Linienprotokoll.h"
#include "tests/fixtures/Testpanel.h"
#include "tests/fixtures/Broker.h"

namespace zyklora::test {
namespace {

namespace lp = plattform::Linienprotokoll;
using maschine::Maschinenoptionen;
using plattform::MqttVerbindung;

// One command line that has to be refused, together with the text its message has to contain.
struct Falsch {
    // Becomes the end of the generated test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* fall;
    std::vector<std::string> argumente;
    const char* meldung;  // a piece of the message
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Falsch. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Falsch& f, std::ostream* aus) { *aus << f.fall; }

class FalscheOptionen : public ::testing::TestWithParam<Falsch> {};

TEST_P(FalscheOptionen, WerdenMitKlarerMeldungAbgewiesen) {
    Maschinenoptionen o;
    bool hilfe = false;
    std::string fehler;
    EXPECT_FALSE(Maschinenoptionen::lesen(GetParam().argumente, o, hilfe, fehler));
    // Only a fragment is searched for, so the wording around it can change without breaking the
    // case. The whole message is printed when the fragment is absent.
    EXPECT_NE(fehler.find(GetParam().meldung), std::string::npos) << fehler;
}

// Apart from the rows about --line itself, the rows pass a --line value, so that a missing line
// file can not be the reason for the refusal. Port 70000 lies above 65535, the largest TCP port;
// '#' is a wildcard in MQTT topics; "X7,,AB" has an empty name between its commas, which the
// message quotes as ''.
INSTANTIATE_TEST_SUITE_P(
    Maschinenoptionen, FalscheOptionen,
    ::testing::Values(
        Falsch{"ohneLinie", {"--broker", "mqtt://127.0.0.1:1883"}, "--line FILE is missing"},
        Falsch{"unbekannt", {"--line", "l.ini", "--fast"}, "unknown option '--fast'"},
        Falsch{"ohneWert", {"--line"}, "--line needs a value"},
        Falsch{"brokerSchema", {"--line", "l.ini", "--broker", "http://h:1"}, "--broker"},
        Falsch{"brokerPort", {"--line", "l.ini", "--broker", "mqtt://h:70000"}, "--broker"},
        Falsch{"tlsOhneCa", {"--line", "l.ini", "--broker", "mqtts://h:8883"}, "needs --ca"},
        Falsch{"caOhneTls", {"--line", "l.ini", "--ca", "ca.pem"}, "mqtts:// broker only"},
        Falsch{"zertifikatOhneSchluessel",
               {"--line", "l.ini", "--broker", "mqtts://h:8883", "--ca", "c", "--cert", "z"},
               "--cert and --key go together"},
        Falsch{"passwortOhneBenutzer", {"--line", "l.ini", "--password-file", "p"}, "needs --user"},
        Falsch{"wurzelMitJoker", {"--line", "l.ini", "--root", "a/#"}, "--root"},
        Falsch{"maschineMitStufe", {"--line", "l.ini", "--machines", "X7,A/B"}, "'A/B'"},
        Falsch{"leereMaschine", {"--line", "l.ini", "--machines", "X7,,AB"}, "''"},
        Falsch{"verweigertUnbekannt", {"--line", "l.ini", "--refuse", "druck"}, "'druck'"},
        Falsch{"zahlNegativ", {"--line", "l.ini", "--answer-late", "-5"}, "--answer-late"},
        Falsch{"zahlText", {"--line", "l.ini", "--count-ms", "10x"}, "'10x'"},
        Falsch{"herzschlagNull", {"--line", "l.ini", "--heartbeat-ms", "0"}, "at least 1"},
        Falsch{"trennenText", {"--line", "l.ini", "--drop-after-requests", "viele"}, "--drop"}),
    [](const auto& info) { return std::string(info.param.fall); });

TEST(Maschinenoptionen, AlleOptionenGelesen) {
    Maschinenoptionen o;
    // Starts as true, so the later EXPECT_FALSE shows that lesen clears the flag itself when
    // --help is not given.
    bool hilfe = true;
    std::string fehler;
    // --refuse appears twice and both values have to be kept, while --machines takes its names as
    // one list separated by commas, in the order given.
    ASSERT_TRUE(Maschinenoptionen::lesen(
        {"--line", "l.ini", "--broker", "mqtt://10.0.0.5:1999", "--root", "werk/halle2",
         "--machines", "X7,AB", "--refuse", "zaehler", "--refuse", "zeiten", "--answer-late",
         "250", "--never-answer", "--drop-after-requests", "3", "--count-ms", "0",
         "--heartbeat-ms", "200", "--user", "m1"},
        o, hilfe, fehler))
        << fehler;
    EXPECT_FALSE(hilfe);
    EXPECT_EQ(o.linie, "l.ini");
    EXPECT_EQ(o.broker.host, "10.0.0.5");
    EXPECT_EQ(o.broker.port, 1999);
    EXPECT_EQ(o.wurzel, "werk/halle2");
    EXPECT_EQ(o.maschinen, (std::vector<std::string>{"X7", "AB"}));
    EXPECT_EQ(o.verweigert, (std::set<std::string>{"zaehler", "zeiten"}));
    EXPECT_EQ(o.spaetMs, 250);
    EXPECT_TRUE(o.nieAntworten);
    EXPECT_EQ(o.trennenNach, 3);
    // Zero is a valid value here, unlike for --heartbeat-ms, where the table above expects it to
    // be refused.
    EXPECT_EQ(o.zaehlMs, 0);
    EXPECT_EQ(o.herzschlagMs, 200);
    EXPECT_EQ(o.broker.benutzer, "m1");

    // A fresh object, so the values below are the defaults and not leftovers of the full command
    // line above.
    Maschinenoptionen standard;
    ASSERT_TRUE(Maschinenoptionen::lesen({"--line", "l.ini"}, standard, hilfe, fehler));
    EXPECT_EQ(standard.broker.host, "127.0.0.1");
    EXPECT_EQ(standard.broker.port, 1883);
    EXPECT_EQ(standard.wurzel, "zyklora");
    EXPECT_EQ(standard.zaehlMs, 1000);
    EXPECT_EQ(standard.herzschlagMs, 1000);
    EXPECT_TRUE(standard.maschinen.empty());
}

// The password file is refused whenever someone but its owner may read or change it; root's
// own rights do not matter, the file's mode does.
TEST(Maschinenoptionen, PasswortdateiNurFuerIhrenBesitzer) {
    Testpanel ordner;
    ordner.schreiben("pw", "geheim\n");
    const std::string pw = ordner.pfad("pw");
    // Each mode adds something for the group or for others to the owner's 0600: 0640 and 0604
    // reading, 0620 and 0602 writing, 0610 only execution, and 0644 reading for both. A check of
    // the read bits alone would let the last three through.
    for (mode_t modus : {0644, 0640, 0604, 0620, 0602, 0610}) {
        ASSERT_EQ(::chmod(pw.c_str(), modus), 0);
        Maschinenoptionen o;
        bool hilfe = false;
        std::string fehler;
        EXPECT_FALSE(Maschinenoptionen::lesen({"--line", "l", "--user", "m", "--password-file", pw},
                                              o, hilfe, fehler))
            << std::oct << modus;
        EXPECT_NE(fehler.find("chmod 600"), std::string::npos) << fehler;
        // A refused file must leave no password behind in the options.
        EXPECT_TRUE(o.broker.passwort.empty());
    }
    // The same file with the same content, so the mode alone decides between refusal and success.
    ASSERT_EQ(::chmod(pw.c_str(), 0600), 0);
    Maschinenoptionen o;
    bool hilfe = false;
    std::string fehler;
    ASSERT_TRUE(Maschinenoptionen::lesen({"--line", "l", "--user", "m", "--password-file", pw}, o,
                                         hilfe, fehler))
        << fehler;
    // The file holds "geheim" and a line end; the line end must not become part of the password.
    EXPECT_EQ(o.broker.passwort, "geheim");
    EXPECT_FALSE(Maschinenoptionen::lesen(
        {"--line", "l", "--user", "m", "--password-file", ordner.pfad("fehlt")}, o, hilfe, fehler));
    // The path that could not be used has to appear in the message; here its last part is looked
    // for.
    EXPECT_NE(fehler.find("fehlt"), std::string::npos) << fehler;
}

struct Lauf {
    int code;
    std::string ausgabe;
};

// Runs the binary to its end and returns its exit code with stdout and stderr merged into one
// text, so callers need not know which channel a message uses. A run longer than ten seconds fails
// the test here.
Lauf programm(const QStringList& argumente) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ZYKLORA_MACHINE_BINARY, argumente);
    EXPECT_TRUE(p.waitForFinished(10000));
    return {p.exitCode(), p.readAll().toStdString()};
}

TEST(Maschinenprogramm, FalscheOptionenEndenMitCode2) {
    Testpanel ordner;
    ordner.schreiben("pw", "geheim\n");
    ::chmod(ordner.pfad("pw").c_str(), 0644);
    // An unknown option, an option without its value and a password file readable by others all
    // have to end alike: code 2, a message with the program's name, and the usage text.
    for (const QStringList& argumente :
         {QStringList{"--fast"}, QStringList{"--line"},
          QStringList{"--line", "l.ini", "--user", "m", "--password-file",
                      QString::fromStdString(ordner.pfad("pw"))}}) {
        Lauf l = programm(argumente);
        EXPECT_EQ(l.code, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(l.ausgabe.find("zyklora-machine: "), std::string::npos) << l.ausgabe;
        EXPECT_NE(l.ausgabe.find("usage: zyklora-machine"), std::string::npos) << l.ausgabe;
    }
    Lauf hilfe = programm({"--help"});
    EXPECT_EQ(hilfe.code, 0);
    EXPECT_NE(hilfe.ausgabe.find("--drop-after-requests"), std::string::npos);
    // A line file that is not there, with nothing to start a new line from: no service.
    Lauf ohne = programm({"--line", QString::fromStdString(ordner.pfad("fehlt.ini"))});
    // Code 1 sets a failed start apart from a wrong command line, which gives 2: the options are
    // right here, but the line file is not there.
    EXPECT_EQ(ohne.code, 1);
    EXPECT_NE(ohne.ausgabe.find("can not be read"), std::string::npos) << ohne.ausgabe;
}

// The real program as a process: its status is "online" while it runs and "offline" once it is
// gone, by the last will when it is killed and by its own word when it is told to stop.
TEST(Maschinenprogramm, StatusOfflineWennDerProzessEndet) {
    Broker broker({Broker::Benutzer{"maschine", "m-geheim"}, Broker::Benutzer{"zuschauer", "z-geheim"}});
    Testpanel ordner;
    // Two sections stand for two machines. The program gets no --machines option, yet a status is
    // awaited for both X7 and AB.
    ordner.schreiben("Line.ini", "[X7]\nDD1=5\n[AB]\nDD1=6\n");
    ordner.schreiben("pw", "m-geheim\n");
    ASSERT_EQ(::chmod(ordner.pfad("pw").c_str(), 0600), 0);
    MqttVerbindung::Einstellungen e;
    e.port = broker.port();
    e.benutzer = "zuschauer";
    e.passwort = "z-geheim";
    e.clientId = "zuschauer";
    MqttVerbindung zuschauer(e);
    // Keeps just the newest payload of each topic, which is enough to tell the current status.
    std::map<std::string, std::string> letzte;
    zuschauer.beiNachricht(
        [&](const MqttVerbindung::Nachricht& n) { letzte[n.topic] = n.nutzlast; });
    // The '+' matches exactly one topic level, so one subscription covers the status of both
    // machines.
    zuschauer.abonnieren("zyklora/+/status");
    zuschauer.verbinden();
    // Gives no value while no status has arrived or when the payload can not be read. An empty
    // optional equals neither true nor false, so the waits below need a real message: silence does
    // not count as offline.
    auto online = [&](const char* m) -> std::optional<bool> {
        auto it = letzte.find(lp::statusTopic("zyklora", m));
        if (it == letzte.end()) return std::nullopt;
        std::string fehler;
        auto s = lp::statusLesen(it->second, fehler);
        return s ? std::optional<bool>(s->online) : std::nullopt;
    };
    // Both rounds share the broker, the watcher and the map. The second round therefore starts
    // from the offline entries of the first and has to see them turn to online again.
    for (bool toeten : {true, false}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(ZYKLORA_MACHINE_BINARY,
                {"--line", QString::fromStdString(ordner.pfad("Line.ini")), "--broker",
                 QString::fromStdString(broker.adresse()), "--user", "maschine",
                 "--password-file", QString::fromStdString(ordner.pfad("pw")), "--heartbeat-ms",
                 "100"});
        ASSERT_TRUE(p.waitForStarted(5000));
        // qWaitFor keeps processing events while it waits, so the lambda sees what arrives in the
        // meantime.
        EXPECT_TRUE(QTest::qWaitFor([&] { return online("X7") == true && online("AB") == true; },
                                    5000))
            << toeten;
        // kill sends SIGKILL, which a process can not catch, so the offline status then has to
        // come from the broker. terminate sends SIGTERM, which leaves the program time to report
        // it and end normally.
        if (toeten)
            p.kill();
        else
            p.terminate();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return online("X7") == false && online("AB") == false; }, 5000))
            << toeten;
        // It may have ended while the loop waited for the status.
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(5000));
        // A killed process has no valid exit code, so only the orderly end is held to 0.
        if (!toeten) {
            EXPECT_EQ(p.exitCode(), 0);
        }
    }
}

}  // namespace
}  // namespace zyklora::test
