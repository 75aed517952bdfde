/*
 * Tests how the key file is loaded: a missing one is made with a new key, a good one is read, and
 * a refused one gives no key but a reason in fehler. The tests work on the name Changes.key in a
 * fresh panel folder. Refusals come in three groups: wrong mode or content as a parameterised
 * suite, a folder without the right to write, and things in the key's place that are not the
 * user's own plain file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/services/Schluesseldatei.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

namespace fs = std::filesystem;
using test::Testpanel;

// Keeps the permission bits with setuid, setgid and sticky and cuts off the file type. st starts
// at zero, so a missing file gives 0, which is not the mode expected below.
unsigned modusVon(const std::string& pfad) {
    struct stat st {};
    ::stat(pfad.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(Schluesseldatei, EineFehlendeWirdFuerIhrenBesitzerAngelegtUndDannWiederGelesen) {
    Testpanel panel;
    const std::string datei = panel.pfad("Changes.key");
    std::string fehler;
    const auto erster = Schluesseldatei::laden(datei, fehler);
    ASSERT_TRUE(erster.has_value()) << fehler;
    EXPECT_EQ(modusVon(datei), 0600u);
    const std::string text = panel.lesen("Changes.key");
    EXPECT_EQ(text.size(), 65u);
    // The first character that is no small hex digit stands at index 64, so 64 digits lie before
    // it and, with 65 characters in all, it is the last one.
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), 64u) << text;
    const auto zweiter = Schluesseldatei::laden(datei, fehler);
    ASSERT_TRUE(zweiter.has_value()) << fehler;
    EXPECT_EQ(*zweiter, *erster);
    // A second panel folder gets a key of its own.
    Testpanel anderes;
    const auto fremder = Schluesseldatei::laden(anderes.pfad("Changes.key"), fehler);
    ASSERT_TRUE(fremder.has_value()) << fehler;
    EXPECT_NE(*fremder, *erster);
}

TEST(Schluesseldatei, EineVorhandeneGibtIhrenSchluessel) {
    Testpanel panel;
    std::string hex;
    // Sixteen bytes 0f, then sixteen a1: the different halves show at index 0 and 31 that the
    // bytes keep the order of the text.
    for (int i = 0; i < 32; ++i) hex += i < 16 ? "0f" : "a1";
    panel.schreiben("Changes.key", hex + "\n");
    ::chmod(panel.pfad("Changes.key").c_str(), 0600);
    std::string fehler;
    const auto schluessel = Schluesseldatei::laden(panel.pfad("Changes.key"), fehler);
    ASSERT_TRUE(schluessel.has_value()) << fehler;
    EXPECT_EQ((*schluessel)[0], 0x0f);
    EXPECT_EQ((*schluessel)[31], 0xa1);
}

struct Falsch {
    const char* name;
    const char* inhalt;
    unsigned modus;
    const char* grund;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Falsch;
// without it a failure would print raw bytes.
void PrintTo(const Falsch& f, std::ostream* aus) {
    *aus << f.name;
}

class SchluesseldateiFalsch : public ::testing::TestWithParam<Falsch> {};

TEST_P(SchluesseldateiFalsch, WirdMitDemGrundAbgelehntUndBleibtWieSieWar) {
    Testpanel panel;
    const std::string datei = panel.pfad("Changes.key");
    panel.schreiben("Changes.key", GetParam().inhalt);
    ::chmod(datei.c_str(), GetParam().modus);
    std::string fehler;
    EXPECT_EQ(Schluesseldatei::laden(datei, fehler), std::nullopt);
    EXPECT_NE(fehler.find("key file '" + datei + "'"), std::string::npos) << fehler;
    EXPECT_NE(fehler.find(GetParam().grund), std::string::npos) << fehler;
    EXPECT_EQ(panel.lesen("Changes.key"), GetParam().inhalt);
}

// Each case has one fault: the two open modes come with a well-formed key, the malformed keys with
// mode 0600, so the reason can not come from the other check.
INSTANTIATE_TEST_SUITE_P(
    Faelle, SchluesseldateiFalsch,
    ::testing::Values(
        Falsch{"readable_by_the_group",
               "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f\n", 0640,
               "may be read by other users (mode 0640)"},
        Falsch{"readable_by_all",
               "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f\n", 0644,
               "may be read by other users (mode 0644)"},
        Falsch{"not_hex", "zz0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f\n",
               0600, "holds no key of 64 hex digits"},
        Falsch{"too_short", "0f0f\n", 0600, "holds no key of 64 hex digits"},
        Falsch{"too_long",
               "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f00\n", 0600,
               "holds no key of 64 hex digits"}),
    [](const ::testing::TestParamInfo<Falsch>& info) { return std::string(info.param.name); });

TEST(Schluesseldatei, InEinemOrdnerOhneSchreibrechtGibtEsKeinenSchluessel) {
    Testpanel panel;
    const std::string datei = panel.pfad("Changes.key");
    fs::permissions(panel.ordner(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    // The folder's mode binds an ordinary user but not root, so the call runs as one. Its outcome
    // comes back as text, with "made" standing for a key that should not exist.
    const std::string ergebnis = test::alsGewoehnlicherBenutzer([&] {
        std::string fehler;
        return Schluesseldatei::laden(datei, fehler) ? std::string("made") : fehler;
    });
    EXPECT_NE(ergebnis.find("'" + datei + "' can not be written"), std::string::npos) << ergebnis;
    EXPECT_FALSE(fs::exists(datei));
}

// Whatever stands in the key's place other than the panel user's own plain file would let
// someone else choose the key: a link, a second name, another user's file, a FIFO.
TEST(Schluesseldatei, NurDieEigeneEinfacheDateiGiltAlsSchluessel) {
    const std::string schluessel =
        "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f\n";
    struct Fall {
        const char* was;
        std::function<void(Testpanel&, const std::string&)> anlegen;
        const char* grund;
    };
    // A well-formed key file with mode 0600 under another name: the two links below lead to it, so
    // only the link itself can be the reason for the refusal.
    const auto fremd = [&](Testpanel& p, const std::string&) {
        p.schreiben("fremd.key", schluessel);
        ::chmod(p.pfad("fremd.key").c_str(), 0600);
    };
    for (const Fall& f : {
             Fall{"a link to a file of the owner's",
                  [&](Testpanel& p, const std::string& datei) {
                      fremd(p, datei);
                      fs::create_symlink(p.pfad("fremd.key"), datei);
                  },
                  "is a link"},
             Fall{"a second name of another file",
                  [&](Testpanel& p, const std::string& datei) {
                      fremd(p, datei);
                      fs::create_hard_link(p.pfad("fremd.key"), datei);
                  },
                  "has another name too"},
             Fall{"a file of another user",
                  [&](Testpanel& p, const std::string& datei) {
                      p.schreiben("Changes.key", schluessel);
                      ::chmod(datei.c_str(), 0600);
                      // Giving a file away takes root's rights. Mode and content are good, so only
                      // the owner can be the reason.
                      ASSERT_EQ(::chown(datei.c_str(), 65534, 65534), 0);
                  },
                  "belongs to another user"},
             Fall{"a FIFO", [&](Testpanel&, const std::string& datei) { ::mkfifo(datei.c_str(), 0600); },
                  "is no plain file"},
         }) {
        SCOPED_TRACE(f.was);
        Testpanel panel;
        const std::string datei = panel.pfad("Changes.key");
        f.anlegen(panel, datei);
        std::string fehler;
        // Opening a FIFO to read normally waits for a writer, so in that case the load must also
        // come back at all.
        EXPECT_EQ(Schluesseldatei::laden(datei, fehler), std::nullopt);
        EXPECT_NE(fehler.find(f.grund), std::string::npos) << fehler;
    }
}

}  // namespace
}  // namespace zyklora::plattform
