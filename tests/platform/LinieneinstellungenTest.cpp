/*
 * Checks how the [Line] section of Panel.ini turns into the settings for the machine line's
 * broker. Each case goes through mitLinie, which writes a password file and an ini file into a
 * Testpanel and reads the folder back. Two kinds of bad input are kept apart: an unreadable time
 * falls back to its default with a note, while a faulty broker, login, certificate, topic or
 * client setting fills unbrauchbar with the reason. The broker stays set in the second kind, so a
 * badly configured line can be told from one that was never configured.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/services/PanelEinstellungen.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;

// The text in linie lands directly below the [Line] header and must consist of whole lines. The
// mode is set after writing, because a mode given on creation would be narrowed by the umask. A
// second call on the same panel replaces both files.
PanelEinstellungen mitLinie(Testpanel& panel, const std::string& linie,
                            mode_t passwortModus = 0600) {
    panel.schreiben("Parameter/line-password", "geheim\n");
    ::chmod(panel.pfad("Parameter/line-password").c_str(), passwortModus);
    panel.schreiben("Parameter/Panel.ini", "[Panel]\nMachines=1\n[Machines]\nDesignation1=X7\n"
                                           "[Line]\n" + linie);
    return PanelEinstellungen::ausOrdner(panel.ordner());
}

// Looks through all notes, so a test does not depend on their order or on other notes beside the
// one it wants.
bool notiert(const PanelEinstellungen& e, const std::string& teil) {
    for (const std::string& h : e.hinweise)
        if (h.find(teil) != std::string::npos) return true;
    return false;
}

TEST(Linieneinstellungen, GuteEinstellungenUndIhreVorgaben) {
    Testpanel panel;
    PanelEinstellungen e = mitLinie(panel, "Broker=mqtt://127.0.0.1:1884\nUser=panel1\n"
                                           "PasswordFile=Parameter/line-password\n"
                                           "TopicRoot=werk/halle2\nWriteTimeoutMs=1500\n"
                                           "StaleMs=4000\nClientId=panel-1\n");
    const Linieneinstellungen& l = e.linie;
    EXPECT_EQ(l.unbrauchbar, "") << (e.hinweise.empty() ? "" : e.hinweise[0]);
    EXPECT_EQ(l.broker, "mqtt://127.0.0.1:1884");
    EXPECT_EQ(l.wurzel, "werk/halle2");
    EXPECT_EQ(l.benutzer, "panel1");
    EXPECT_EQ(l.passwortDatei, panel.pfad("Parameter/line-password")) << "in the panel folder";
    EXPECT_EQ(l.passwort, "geheim") << "the first line, without its end";
    EXPECT_EQ(l.schreibFristMs, 1500);
    EXPECT_EQ(l.veraltetMs, 4000);
    EXPECT_EQ(l.clientId, "panel-1");

    PanelEinstellungen ohne = mitLinie(panel, "TopicRoot=x\n");
    EXPECT_EQ(ohne.linie.broker, "") << "no broker: the simulated line";
    EXPECT_EQ(ohne.linie.unbrauchbar, "");
    EXPECT_EQ(ohne.linie.schreibFristMs, 2000);
    EXPECT_EQ(ohne.linie.veraltetMs, 3000);
    // The TopicRoot=x given above has no effect without a broker.
    EXPECT_EQ(ohne.linie.wurzel, "zyklora");
}

TEST(Linieneinstellungen, UnbrauchbaresSagtWarumUndFaelltNieAufDieSimulation) {
    struct Fall {
        std::string linie;
        mode_t modus;
        const char* grund;  // part of the reason; empty: usable, with a note only
    };
    // The first three rows share this text and differ only in the file mode: 0640 lets the group
    // read and 0604 lets others read, so both are refused, while 0400 leaves reading to the owner.
    const std::string gut = "Broker=mqtt://h:1883\nUser=p\nPasswordFile=Parameter/line-password\n";
    const std::vector<Fall> faelle = {
        {gut, 0640, "may be read by other users (mode 0640)"},
        {gut, 0604, "mode 0604"},
        {gut, 0400, ""},
        {"Broker=tcp://h:1883\n", 0600, "neither mqtt://"},
        {gut + "Password=geheim\n", 0600, "not taken from Panel.ini"},
        {"Broker=mqtt://h\nPasswordFile=Parameter/line-password\n", 0600, "User= is not"},
        {"Broker=mqtt://h\nUser=p\nPasswordFile=Parameter/fehlt\n", 0600, "can not be read"},
        {"Broker=mqtt://h\nUser=p\nPasswordFile=../line-password\n", 0600, "names no file"},
        {"Broker=mqtts://h\n", 0600, "needs CAFile"},
        {"Broker=mqtts://h\nCAFile=ca.pem\nClientCertificate=c.pem\n", 0600, "go together"},
        {"Broker=mqtt://h\nTopicRoot=a/+/b\n", 0600, "TopicRoot"},
        {"Broker=mqtt://h\nTopicRoot=a//b\n", 0600, "TopicRoot"},
        {"Broker=mqtt://h\nClientId=a/b\n", 0600, "ClientId"},
        {"Broker=mqtt://h\nWriteTimeoutMs=zwei\n", 0600, ""},
        {"Broker=mqtt://h\nStaleMs=50\n", 0600, ""},
    };
    for (const Fall& f : faelle) {
        Testpanel panel;
        PanelEinstellungen e = mitLinie(panel, f.linie, f.modus);
        if (std::string(f.grund).empty()) {
            EXPECT_EQ(e.linie.unbrauchbar, "") << f.linie;
        } else {
            EXPECT_NE(e.linie.unbrauchbar.find(f.grund), std::string::npos)
                << f.linie << ": " << e.linie.unbrauchbar;
            EXPECT_TRUE(notiert(e, "the machine line is not reachable")) << f.linie;
            EXPECT_FALSE(e.linie.broker.empty()) << "the broker stays set";
            // When the file's mode is the fault, no password may have been taken over. Rows with
            // 0600 may have read it before failing on something else.
            EXPECT_TRUE(e.linie.passwort.empty() || f.modus == 0600);
        }
    }
    Testpanel panel;
    PanelEinstellungen e = mitLinie(panel, "Broker=mqtt://h\nWriteTimeoutMs=zwei\n");
    EXPECT_EQ(e.linie.schreibFristMs, 2000);
    EXPECT_TRUE(notiert(e, "WriteTimeoutMs='zwei'"));
    e = mitLinie(panel, gut, 0644);
    EXPECT_EQ(e.linie.passwort, "") << "a password others can read is not used";
}

}  // namespace
}  // namespace zyklora::plattform
