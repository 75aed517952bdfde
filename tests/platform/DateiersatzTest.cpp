#include <gtest/gtest.h>

#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/services/Dateiersatz.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Schreibgrenze.h"
#include "tests/fixtures/Testpanel.h"

namespace {

// The random bytes the next names are made of, when a test sets them: it can then plant a file
// or a link at the very name the writer will pick. Empty: the kernel's, as always.
std::deque<std::string> vorgegebeneZufaelle;

}  // namespace

// Takes the place of the C library's for this test program, the platform library included.
extern "C" ssize_t getrandom(void* puffer, size_t laenge, unsigned int flags) {
    if (!vorgegebeneZufaelle.empty() && vorgegebeneZufaelle.front().size() == laenge) {
        std::memcpy(puffer, vorgegebeneZufaelle.front().data(), laenge);
        vorgegebeneZufaelle.pop_front();
        return static_cast<ssize_t>(laenge);
    }
    return syscall(SYS_getrandom, puffer, laenge, flags);
}

namespace zyklora::plattform {
namespace {

namespace fs = std::filesystem;
using test::Testpanel;

// The name the writer gives its new file when the random bytes are `zufall`.
std::string neuerName(const std::string& pfad, const std::string& zufall) {
    std::string hex;
    char ziffern[3];
    for (unsigned char c : zufall) {
        std::snprintf(ziffern, sizeof ziffern, "%02x", c);
        hex += ziffern;
    }
    return pfad + ".neu-" + hex;
}

std::set<std::string> eintraege(const std::string& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename().string());
    return namen;
}

unsigned modusVon(const std::string& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

bool istLink(const std::string& pfad) {
    return fs::is_symlink(fs::symlink_status(pfad));
}

class Dateiersatztest : public ::testing::Test {
  protected:
    Dateiersatztest() {
        fs::create_directories(ordner);
        panel.schreiben("Parameter/Line.ini", "alt\n");
        draussen.schreiben("fremd.txt", "fremd\n");
    }
    ~Dateiersatztest() override { vorgegebeneZufaelle.clear(); }

    Testpanel panel, draussen;
    const std::string ordner = panel.pfad("Parameter");
    const std::string datei = panel.pfad("Parameter/Line.ini");
    const std::string fremd = draussen.pfad("fremd.txt");
    const std::string fehlt = draussen.pfad("neu.txt");
};

// Whatever is already at the name the writer picks is left as it is, and the write takes the
// next name instead; with every name taken it fails and writes nothing.
TEST_F(Dateiersatztest, WasAmGewaehltenNamenStehtWirdNieBeschrieben) {
    const std::string belegt(8, '\x11'), frei(8, '\x22');
    const struct {
        const char* fall;
        std::function<void(const std::string&)> pflanzen;
        std::function<std::string(const std::string&)> danach;  // what is at the name then
    } faelle[] = {
        {"a file",
         [&](const std::string& n) { panel.schreiben(fs::relative(n, panel.ordner()), "da\n"); },
         [&](const std::string& n) {
             return "file:" + panel.lesen(fs::relative(n, panel.ordner()));
         }},
        {"a link to a file outside", [&](const std::string& n) { fs::create_symlink(fremd, n); },
         [&](const std::string& n) {
             return std::string(istLink(n) ? "link:" : "no link:") + draussen.lesen("fremd.txt");
         }},
        {"a link to nothing outside", [&](const std::string& n) { fs::create_symlink(fehlt, n); },
         [&](const std::string& n) {
             return std::string(istLink(n) ? "link:" : "no link:") +
                    (fs::exists(fehlt) ? "made" : "nothing");
         }},
        {"a folder", [&](const std::string& n) { fs::create_directory(n); },
         [&](const std::string& n) {
             return std::string(fs::is_directory(n) ? "folder" : "gone");
         }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.fall);
        const std::string gepflanzt = neuerName(datei, belegt);
        fall.pflanzen(gepflanzt);
        const std::string vorher = fall.danach(gepflanzt);
        vorgegebeneZufaelle = {belegt, frei};
        std::string fehler;
        ASSERT_TRUE(Dateiersatz::schreiben(datei, "neu\n", 0644, true, fehler)) << fehler;
        EXPECT_TRUE(vorgegebeneZufaelle.empty()) << "the next name was taken";
        EXPECT_EQ(panel.lesen("Parameter/Line.ini"), "neu\n");
        EXPECT_FALSE(istLink(datei));
        EXPECT_EQ(fall.danach(gepflanzt), vorher) << "left as it was";
        EXPECT_EQ(eintraege(ordner),
                  (std::set<std::string>{"Line.ini", fs::path(gepflanzt).filename()}));

        // Every name it tries is taken: nothing is written, anywhere.
        vorgegebeneZufaelle.assign(16, belegt);
        EXPECT_FALSE(Dateiersatz::schreiben(datei, "neuer\n", 0644, true, fehler));
        EXPECT_EQ(fehler, "'" + datei + "' can not be written: no free name for the new file");
        EXPECT_EQ(panel.lesen("Parameter/Line.ini"), "neu\n");
        EXPECT_EQ(fall.danach(gepflanzt), vorher);
        fs::remove(gepflanzt);
    }
    EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n");
}

// The file gets the mode asked for, new or replacing one of another mode, whatever the umask.
TEST_F(Dateiersatztest, DieDateiHatDenGegebenenModus) {
    const mode_t umaskVorher = ::umask(077);
    for (const unsigned modus : {0644u, 0600u, 0640u, 0444u}) {
        for (const bool neu : {true, false}) {
            SCOPED_TRACE(std::to_string(modus) + (neu ? " new" : " replacing"));
            if (neu)
                fs::remove(datei);
            else
                ::chmod(datei.c_str(), 0666);
            std::string fehler;
            ASSERT_TRUE(Dateiersatz::schreiben(datei, "neu\n", modus, true, fehler)) << fehler;
            EXPECT_EQ(modusVon(datei), modus);
            EXPECT_EQ(panel.lesen("Parameter/Line.ini"), "neu\n");
        }
    }
    ::umask(umaskVorher);
}

// A write that fails says so with the file's name, leaves the old file as it was and no new
// file beside it.
TEST_F(Dateiersatztest, EinMisslungenesSchreibenLaesstDieAlteDateiUndNichtsDaneben) {
    const std::string text(4096, 'n');
    const struct {
        const char* fall;
        std::function<void()> vorbereiten;
        bool gewoehnlich;  // written by an ordinary user, not root
        rlim_t grenze;     // the largest file the writer may make
        bool ersetzen;
        const char* grund;
    } faelle[] = {
        {"a folder its user may not write",
         [&] {
             ::chmod(panel.ordner().c_str(), 0711);
             ::chmod(ordner.c_str(), 0755);
         },
         true, RLIM_INFINITY, true, "Permission denied"},
        {"a disk that takes no more", [] {}, false, 100, true, "File too large"},
        {"a folder in the file's place",
         [&] {
             fs::rename(datei, datei + ".weg");
             fs::create_directory(datei);
         },
         false, RLIM_INFINITY, true, "Is a directory"},
        {"a file there that is to be kept", [] {}, false, RLIM_INFINITY, false,
         "it exists meanwhile and is kept"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.fall);
        fs::remove_all(ordner);
        panel.schreiben("Parameter/Line.ini", "alt\n");
        fall.vorbereiten();
        const auto vorher = eintraege(ordner);
        std::string fehler;
        if (fall.gewoehnlich) {
            fehler = test::alsGewoehnlicherBenutzer([&] {
                std::string f;
                return Dateiersatz::schreiben(datei, text, 0644, fall.ersetzen, f) ? "written" : f;
            });
        } else {
            test::Schreibgrenze grenze(fall.grenze);
            EXPECT_FALSE(Dateiersatz::schreiben(datei, text, 0644, fall.ersetzen, fehler));
        }
        EXPECT_EQ(fehler, "'" + datei + "' can not be written: " + fall.grund);
        EXPECT_EQ(eintraege(ordner), vorher) << "no new file left";
        const bool beiseite = fs::is_directory(datei);
        EXPECT_EQ(panel.lesen(beiseite ? "Parameter/Line.ini.weg" : "Parameter/Line.ini"), "alt\n");
        ::chmod(panel.ordner().c_str(), 0700);
    }
}

// At a start only what cut-off writes of the file left goes: never what a link points to,
// never a folder or a file of another name.
TEST_F(Dateiersatztest, AufraeumenEntferntNurWasAbgebrocheneSchreibenHinterliessen) {
    enum Art { Datei, Link, Ordner };
    const struct {
        const char* name;
        Art art;
        bool weg;
    } faelle[] = {
        {"Line.ini.neu-0123456789abcdef", Datei, true},
        {"Line.ini.neu-fedcba9876543210", Link, true},
        {"Line.ini.neu-00000000000000aa", Ordner, false},
        {"Line.ini.neu-0123456789ABCDEF", Datei, false},
        {"Line.ini.neu-0123456789abcde", Datei, false},
        {"Line.ini.neu-0123456789abcdef0", Datei, false},
        {"Users.ini.neu-0123456789abcdef", Datei, false},
        {"xLine.ini.neu-0123456789abcdef", Datei, false},
        {"Line.ini.neu-0123456789abcdeg", Datei, false},
    };
    for (const auto& f : faelle) {
        const std::string p = ordner + "/" + f.name;
        if (f.art == Datei) panel.schreiben(std::string("Parameter/") + f.name, "rest\n");
        if (f.art == Link) fs::create_symlink(fremd, p);
        if (f.art == Ordner) fs::create_directory(p);
    }
    Dateiersatz::aufraeumen(datei);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(ordner + "/" + f.name)), !f.weg);
        EXPECT_EQ(Dateiersatz::istNeueDatei(datei, f.name), f.weg || f.art == Ordner);
    }
    EXPECT_EQ(panel.lesen("Parameter/Line.ini"), "alt\n");
    EXPECT_EQ(draussen.lesen("fremd.txt"), "fremd\n") << "what the link pointed to stays";
}

}  // namespace
}  // namespace zyklora::plattform
