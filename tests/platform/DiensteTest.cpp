/*
 * Pins down how the panel's file-based services treat good, missing and malformed input: an ini
 * reader, path lookup below the panel folder, panel settings, a log of notes and tables of
 * translated text. Pure parsing cases hand a string stream to the reader, while cases that depend
 * on file names, links or absent files build a Testpanel and work in its folder. An unusable
 * setting is expected to leave its default and add a note, so a damaged file still yields settings
 * a panel can start with. The last test installs its table in the shared Plattform instance and
 * has to reset it before the next round.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <sstream>

#include "platform/Plattform.h"
#include "platform/Textform.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/ProfilDatei.h"
#include "platform/services/Protokoll.h"
#include "platform/services/SprachTabelle.h"
#include "platform/services/UmgebungsDienst.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;

TEST(ProfilDatei, LiestWieDerProfildienstDesSystems) {
    std::istringstream ein(
        "; comment\n"
        "  [Machine1]  \n"
        "ZykloraWith3DD = True \n"
        "zykloraformat3=2\n"
        "ZykloraFormat3=3\n"
        "Quoted=\"a b\"\n"
        "Big=70000\n"
        "Neg=-5\n"
        "Text=abc\n"
        "[machine1]\n"
        "Later=1\n"
        "[Machine2]\n"
        "ZykloraFormat3=2\n");
    ProfilDatei p(ein);
    EXPECT_EQ(p.text("MACHINE1", "zyklorawith3dd"), "True");
    EXPECT_EQ(p.ganzzahl("Machine1", "ZykloraFormat3", -1), 2) << "the first key of a name wins";
    EXPECT_EQ(p.text("Machine1", "Quoted"), "a b");
    // 70000 does not fit into 16 bits; a reader that cut the number to that width would return
    // 4464 here.
    EXPECT_EQ(p.ganzzahl("Machine1", "Big", -1), 70000);
    // Both sides are brought to the same 32-bit pattern, 0xFFFFFFFB, so the check holds whether
    // the number is returned signed or unsigned.
    EXPECT_EQ(static_cast<uint32_t>(p.ganzzahl("Machine1", "Neg", -1)), static_cast<uint32_t>(-5));
    // A key that exists but holds no number gives 0, whereas the caller's default of -1 is used
    // only for a key that is absent, as the next check shows.
    EXPECT_EQ(p.ganzzahl("Machine1", "Text", -1), 0);
    EXPECT_EQ(p.ganzzahl("Machine1", "Missing", -1), -1);
    EXPECT_FALSE(p.text("Machine1", "Later")) << "the first section of a name wins";
    EXPECT_EQ(p.ganzzahl("Machine2", "ZykloraFormat3", -1), 2);
    EXPECT_EQ(p.schalter("Machine1", "ZykloraWith3DD"), true);
    // The result has three states: "abc" is neither true nor false, so it comes back empty and a
    // caller can tell an unreadable switch from one that is off.
    EXPECT_FALSE(p.schalter("Machine1", "Text").has_value());
}

TEST(ProfilDatei, EinByteOrderMarkAmAnfangGehoertNichtZurErstenSektion) {
    Testpanel panel;
    // EF BB BF is the UTF-8 byte order mark. If it were kept, the first line would no longer begin
    // with a bracket and the whole Machine1 section would be lost. The file also has CRLF line
    // ends, which must not disturb the section name.
    panel.schreiben("Parameter/Program.ini", "\xEF\xBB\xBF[Machine1]\r\nZykloraFormat3=3\r\n");
    ProfilDatei p = ProfilDatei::ausDatei(panel.pfad("Parameter/Program.ini"));
    ASSERT_TRUE(p.gelesen());
    EXPECT_EQ(p.ganzzahl("Machine1", "ZykloraFormat3", -1), 3);
    std::istringstream mitte("[A]\n\xEF\xBB\xBF[Machine1]\nZykloraFormat3=3\n");
    EXPECT_EQ(ProfilDatei(mitte).ganzzahl("Machine1", "ZykloraFormat3", -1), -1)
        << "only at the start of the file is it a mark";
}

TEST(UmgebungsDienst, LoestNamenOhneGrossKleinImPanelOrdnerAuf) {
    Testpanel panel;
    panel.schreiben("Parameter/Program.ini", "");
    panel.schreiben("Standard/F_Exit_1280.gif", "");
    const std::string o = panel.ordner();
    // Parts that exist take their spelling from the disk, and parts that do not exist keep the
    // spelling given, so a path for a new file can still be formed. An empty result means the name
    // is refused. In "Parameter\..\..\etc\passwd" the depth goes 1, 0, -1, which leaves the panel
    // folder even though the name starts inside it.
    const std::pair<const char*, std::string> faelle[] = {
        {"parameter\\PROGRAM.ini", panel.pfad("Parameter/Program.ini")},
        {"Standard/f_exit_1280.GIF", panel.pfad("Standard/F_Exit_1280.gif")},
        {"standard\\missing.gif", panel.pfad("Standard/missing.gif")},
        {"New\\x.ini", panel.pfad("New/x.ini")},
        {".\\Parameter\\\\Program.ini", panel.pfad("Parameter/Program.ini")},
        {"..\\outside.ini", ""},
        {"Parameter\\..\\..\\etc\\passwd", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"C:\\Panel\\x.ini", ""},
        {"", ""},
    };
    for (const auto& [name, erwartet] : faelle)
        EXPECT_EQ(UmgebungsDienst::aufloesen(o, name), erwartet) << name;
    // The flag is handed out as a number, and true is -1, so a comparison with 1 would not match.
    EXPECT_EQ(UmgebungsDienst(o, true).Bedienung(), -1);
    EXPECT_EQ(UmgebungsDienst(o, false).Bedienung(), 0);
}

TEST(PanelEinstellungen, FehlendeDateiGibtDieVorgabenUndEinenHinweis) {
    Testpanel panel;
    // Nothing has been written into this fresh panel folder, so the values checked below come from
    // the defaults alone.
    PanelEinstellungen e = PanelEinstellungen::ausOrdner(panel.ordner());
    EXPECT_EQ(e.maschinenAnzahl, 1);
    EXPECT_EQ(e.aktuelleMaschine, 1);
    EXPECT_EQ(e.aufloesung, 1280);
    EXPECT_EQ(e.sprache, "de");
    EXPECT_TRUE(e.bedienungErlaubt);
    EXPECT_EQ(e.startStufe, 0);
    EXPECT_EQ(e.bezeichnung(1), "M1");
    // An assertion that ends the test is needed here, because the next line reads element 0 and an
    // empty list has none.
    ASSERT_EQ(e.hinweise.size(), 1u);
    EXPECT_NE(e.hinweise[0].find("can not be read"), std::string::npos);
}

TEST(PanelEinstellungen, UnlesbareWerteBehaltenIhreVorgabe) {
    // Good and bad values share one section, to show that a bad one does not spoil its neighbours:
    // 3 and 2 are taken, while "ten", "maybe" and 9 each fall back on their own.
    std::istringstream ein(
        "[Panel]\nMachines=3\nCurrentMachine=2\nResolution=ten\nLanguage=ar\nInputPermitted="
        "maybe\nStartLevel=9\n"
        "[Machines]\nDesignation1=X7\nDesignation3=ZZ\n");
    PanelEinstellungen e = PanelEinstellungen::lesen(ein, "Panel.ini");
    EXPECT_EQ(e.maschinenAnzahl, 3);
    EXPECT_EQ(e.aktuelleMaschine, 2);
    EXPECT_EQ(e.aufloesung, 1280);
    EXPECT_TRUE(e.rechtsNachLinks) << "Arabic runs right to left";
    EXPECT_TRUE(e.bedienungErlaubt);
    EXPECT_EQ(e.startStufe, 0);
    EXPECT_EQ(e.bezeichnung(1), "X7");
    // No Designation2 is given, so the name is formed from the machine's number. A missing key is
    // not an error and adds nothing to the notes counted below.
    EXPECT_EQ(e.bezeichnung(2), "M2");
    EXPECT_EQ(e.bezeichnung(3), "ZZ");
    EXPECT_EQ(e.hinweise.size(), 3u) << "Resolution, InputPermitted and StartLevel";
}

TEST(PanelEinstellungen, DasAenderungslogNenntDasPanelUndHatEineGrenze) {
    std::istringstream ohne("[Panel]\nMachines=2\n");
    const PanelEinstellungen vorgabe = PanelEinstellungen::lesen(ohne, "Panel.ini");
    char host[256] = {};
    // gethostname need not terminate a name it has to cut. The zeroed buffer and the length
    // reduced by one keep the last byte as terminator in that case.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(vorgabe.panelName, host);
    EXPECT_EQ(vorgabe.aenderungslogMiB, 64);
    EXPECT_TRUE(vorgabe.hinweise.empty());

    std::istringstream mit("[Panel]\nPanelName=Press hall 2, panel 1\nChangeLogMaxSize=8\n");
    const PanelEinstellungen e = PanelEinstellungen::lesen(mit, "Panel.ini");
    EXPECT_EQ(e.panelName, "Press hall 2, panel 1");
    EXPECT_EQ(e.aenderungslogMiB, 8);

    // 0 is refused as too small and 4097 as too large. "64MiB" starts with a good number but has a
    // tail; falling back gives 64 as well, so only the note proves that the text was refused and
    // not read halfway.
    for (const char* falsch : {"0", "4097", "-1", "64MiB"}) {
        std::istringstream ein(std::string("[Panel]\nChangeLogMaxSize=") + falsch + "\n");
        const PanelEinstellungen f = PanelEinstellungen::lesen(ein, "Panel.ini");
        EXPECT_EQ(f.aenderungslogMiB, 64) << falsch;
        ASSERT_EQ(f.hinweise.size(), 1u) << falsch;
        EXPECT_NE(f.hinweise[0].find("ChangeLogMaxSize='"), std::string::npos) << f.hinweise[0];
    }
}

TEST(PanelEinstellungen, NurDieDreiAufloesungenDerSeiteWerdenGenommen) {
    // A width that is not offered is not rounded to a neighbour: 1152 lies exactly halfway between
    // 1024 and 1280, and 640 does not become 800. Both are treated like text that is no number.
    const std::pair<const char*, int> faelle[] = {
        {"800", 800},  {"1024", 1024}, {"1280", 1280}, {"1152", 1280}, {"0", 1280},
        {"-800", 1280}, {"1280px", 1280}, {"99999", 1280}, {"640", 1280},
    };
    for (const auto& [text, erwartet] : faelle) {
        std::istringstream ein(std::string("[Panel]\nResolution=") + text + "\n");
        PanelEinstellungen e = PanelEinstellungen::lesen(ein, "Panel.ini");
        EXPECT_EQ(e.aufloesung, erwartet) << text;
        // A result of 1280 can mean chosen or fallen back, and only the input tells which. "1152"
        // must therefore leave a note, while "1280" must not.
        if (erwartet == 1280 && std::string(text) != "1280") {
            ASSERT_EQ(e.hinweise.size(), 1u) << text;
            EXPECT_NE(e.hinweise[0].find("Resolution='"), std::string::npos) << e.hinweise[0];
            EXPECT_NE(e.hinweise[0].find("is not 800, 1024 or 1280; the default is used"),
                      std::string::npos)
                << e.hinweise[0];
        } else {
            EXPECT_TRUE(e.hinweise.empty()) << text;
        }
    }
}

TEST(Protokoll, ImSpeicherBleibenDieErstenHinweiseDieDateiBehaeltJeden) {
    Testpanel panel;
    const std::string datei = panel.pfad("zyklora-panel.log");
    Protokoll protokoll(datei, false);
    // Going 500 past the limit makes memory and file differ, so a log that capped both or neither
    // would fail.
    const std::size_t anzahl = Protokoll::HoechstensHinweise + 500;
    for (std::size_t i = 0; i < anzahl; ++i) protokoll.hinweis("Hinweis " + std::to_string(i));
    const auto hinweise = protokoll.hinweise();
    ASSERT_EQ(hinweise.size(), Protokoll::HoechstensHinweise);
    EXPECT_EQ(hinweise.front(), "Hinweis 0") << "the notes of the start stay";
    EXPECT_EQ(hinweise.back(), "Hinweis " + std::to_string(Protokoll::HoechstensHinweise - 1));
    // The log object is still alive while its file is read, so the count only fits if the lines
    // have already been written out and none is waiting in a buffer.
    std::istringstream text(panel.lesen("zyklora-panel.log"));
    std::size_t zeilen = 0;
    for (std::string zeile; std::getline(text, zeile);) zeilen += zeile.find("note: Hinweis ") != std::string::npos;
    EXPECT_EQ(zeilen, anzahl);
}

// A link in place of the log (to a file outside the panel folder, or to nothing) is not written
// through: the file it points to stays as it was, or is never made; the run keeps its notes.
TEST(Protokoll, EinLinkStattDerLogdateiWirdNichtBeschrieben) {
    Testpanel panel, draussen;
    draussen.schreiben("fremd.txt", "fremd\n");
    const std::string datei = panel.pfad("zyklora-panel.log");
    for (const std::string& ziel : {draussen.pfad("fremd.txt"), draussen.pfad("neu.txt")}) {
        SCOPED_TRACE(ziel);
        // Clears the link of the previous round, since create_symlink fails on a name that is
        // taken. remove acts on the link and not on its target, and does nothing in the first
        // round.
        std::filesystem::remove(datei);
        std::filesystem::create_symlink(ziel, datei);
        Protokoll protokoll(datei, false);
        protokoll.hinweis("ein Hinweis");
        protokoll.meldung("eine Meldung");
        // Two calls leave one entry: a meldung is not kept among the notes.
        EXPECT_EQ(protokoll.hinweise(), std::vector<std::string>{"ein Hinweis"});
        EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
        EXPECT_FALSE(std::filesystem::exists(draussen.pfad("neu.txt")));
        EXPECT_TRUE(std::filesystem::is_symlink(datei));
    }
}

// A FIFO in place of the log would stop the panel at its next line while nobody reads it.
TEST(Protokoll, EineFifoStattDerLogdateiHaeltDasPanelNichtAuf) {
    Testpanel panel;
    const std::string datei = panel.pfad("zyklora-panel.log");
    ASSERT_EQ(::mkfifo(datei.c_str(), 0644), 0);
    Protokoll protokoll(datei, false);
    // Runs on its own thread so that a write stuck on the FIFO turns into a failed test after ten
    // seconds instead of a test run that never ends.
    auto fertig = std::async(std::launch::async, [&] { protokoll.hinweis("ein Hinweis"); });
    if (fertig.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening the reading end releases a writer that waits for one. Without it the future
        // would block in its destructor, and O_NONBLOCK keeps this open from waiting in turn. The
        // reader is closed only after the thread has ended.
        const int leser = ::open(datei.c_str(), O_RDONLY | O_NONBLOCK);
        fertig.wait();
        ::close(leser);
        FAIL() << "a line of the log waited for a reader of the FIFO";
    }
    EXPECT_EQ(protokoll.hinweise(), std::vector<std::string>{"ein Hinweis"});
}

TEST(SprachTabelle, SchluesselOhneGrossKleinErsterGewinnt) {
    std::istringstream ein(
        "\xEF\xBB\xBF# comment\r\n@Zyklora.X7.0=Zeiten\r\n@zyklora.x7.0=later\n=empty key\nno "
        "key\n@Zyklora.X7.1=Zähler\n");
    SprachTabelle t("de", false, ein);
    EXPECT_EQ(t.text("@ZYKLORA.X7.0"), "Zeiten");
    EXPECT_EQ(t.text("@Zyklora.X7.1"), "Zähler");
    EXPECT_FALSE(t.text("@Zyklora.X7.2"));
    EXPECT_EQ(t.anzahl(), 2u);

    std::vector<std::string> gemeldet;
    // Set only after the lookups above, so the miss on X7.2 is not among the reports. The two
    // spellings of X7.3 count as one key, reported as first asked for.
    t.beiFehlendemText([&](const std::string& s) { gemeldet.push_back(s); });
    EXPECT_FALSE(t.text("@Zyklora.X7.3"));
    EXPECT_FALSE(t.text("@zyklora.x7.3"));
    EXPECT_FALSE(t.text("-")) << "no caption on purpose";
    EXPECT_TRUE(t.text("@Zyklora.X7.0"));
    EXPECT_EQ(gemeldet, (std::vector<std::string>{"@Zyklora.X7.3"})) << "each missing key once";
}

TEST(SprachTabelle, EinFehlenderSchluesselKommtAusDerEnglischenTabelleDannVomAufrufer) {
    Testpanel panel;
    panel.schreiben("Texte/en.txt", "Panel.A=a in English\nPanel.B=b in English\n");
    panel.schreiben("Texte/de.txt", "Panel.A=a auf Deutsch\n");
    struct Fall {
        const char* sprache;
        const char *a, *b;
    };
    // Arabic has no table at all: each key its English text.
    for (const Fall& f :
         {Fall{"de", "a auf Deutsch", "b in English"}, Fall{"ar", "a in English", "b in English"},
          Fall{"en", "a in English", "b in English"}}) {
        SCOPED_TRACE(f.sprache);
        auto t = std::make_shared<SprachTabelle>(
            SprachTabelle::ausOrdner(panel.ordner(), f.sprache, false));
        // Expected reports per round: "de" lacks B and C, which makes two; "ar" lacks A, B and C,
        // three; "en" lacks only C, one.
        std::vector<std::string> gemeldet;
        t->beiFehlendemText([&](const std::string& s) { gemeldet.push_back(s); });
        EXPECT_EQ(t->text("panel.a"), f.a);
        EXPECT_EQ(t->text("Panel.B"), f.b);
        EXPECT_FALSE(t->text("Panel.C")) << "no table has it";
        // What the active table lacks is reported, also when English stands in for it.
        EXPECT_EQ(gemeldet.size(), std::string(f.sprache) == "de"   ? 2u
                                   : std::string(f.sprache) == "ar" ? 3u
                                                                    : 1u);
        Plattform::instanz().setzeSprachtexte(t);
        EXPECT_EQ(sprachtext("Panel.B", "built-in"), f.b);
        EXPECT_EQ(sprachtext("Panel.C", "built-in %1"), "built-in %1")
            << "only when no table has it";
        // The value put in for %2 is itself the text "%1". Replacing one placeholder after the
        // other over the whole string could turn it into "1 of 1, %3".
        EXPECT_EQ(einsetzen(sprachtext("Panel.C", "%2 of %1, %3"), {"1", "%1"}), "%1 of 1, %3")
            << "values are put in once, a placeholder without one stays";
        // Must come before the round ends: the table's callback refers to this round's gemeldet,
        // and a lookup through a table still installed would then write to a vector that no longer
        // exists.
        Plattform::instanz().zuruecksetzen();
    }
}

}  // namespace
}  // namespace zyklora::plattform
