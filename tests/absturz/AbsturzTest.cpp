#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/LaufzeitFehler.h"
#include "platform/services/Aenderungsdienst.h"
#include "tests/absturz/Wechselbediener.h"
#include "tests/fixtures/Logpruefung.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

using Art = Wechselbediener::Art;
using Uhr = std::chrono::steady_clock;

// Runs per kind of write: 100, fewer where the environment says so (the sanitizer build).
int laeufe() {
    const char* n = std::getenv("ZYKLORA_ABSTURZ_LAEUFE");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 100;
}

// The seed of the kill times: given to repeat a run, else new each time; always printed.
unsigned saat() {
    const char* s = std::getenv("ZYKLORA_ABSTURZ_SAAT");
    return s != nullptr ? static_cast<unsigned>(std::strtoul(s, nullptr, 10))
                        : std::random_device{}();
}

// zyklora-absturzlauf in a process of its own, its lines read from a pipe; killed with the
// object at the latest.
class Absturzlauf {
  public:
    Absturzlauf(const char* art, const char* erster, const std::string& ordner) {
        int rohr[2];
        if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("no fork");
        if (pid_ == 0) {
            ::dup2(rohr[1], STDOUT_FILENO);
            ::execl(ZYKLORA_ABSTURZLAUF, ZYKLORA_ABSTURZLAUF, art, erster, ordner.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(rohr[1]);
        fd_ = rohr[0];
    }
    ~Absturzlauf() {
        if (pid_ > 0) toeten();
        ::close(fd_);
    }
    Absturzlauf(const Absturzlauf&) = delete;
    Absturzlauf& operator=(const Absturzlauf&) = delete;

    /// The next line the child printed; nothing when it ended or printed none within `ms`.
    std::optional<std::string> zeile(int ms) {
        const Uhr::time_point ende = Uhr::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (auto z = ausPuffer()) return z;
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count();
            if (rest <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(rest)) <= 0) continue;
            if (!lesen()) return ausPuffer();
        }
    }
    /// Kills the child (SIGKILL) and returns the lines it printed before it died.
    std::vector<std::string> toeten() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
        while (lesen()) {
        }
        std::vector<std::string> zeilen;
        while (auto z = ausPuffer()) zeilen.push_back(*z);
        return zeilen;
    }
    /// Whether the kill ended the child, not an end of its own.
    bool getoetet() const { return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

  private:
    bool lesen() {
        char b[512];
        const ssize_t n = ::read(fd_, b, sizeof b);
        if (n <= 0) return false;
        puffer_.append(b, static_cast<std::size_t>(n));
        return true;
    }
    std::optional<std::string> ausPuffer() {
        const std::string::size_type ende = puffer_.find('\n');
        if (ende == std::string::npos) return std::nullopt;
        std::string z = puffer_.substr(0, ende);
        puffer_.erase(0, ende + 1);
        return z;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = 0;
    std::string puffer_;
};

// What the panel folder holds and a new panel shows in each state a run may leave.
struct Stand {
    std::string linie;                 // Parameter/Line.ini
    std::vector<std::string> tabelle;  // every record of the preset database
    std::string anzeige;               // the changed rows as a new panel shows them
};
constexpr const char* StandName[] = {"start", "A", "B"};

Stand aufnehmen(const Testpanel& ordner, std::string& fehler) {
    Stand s;
    s.linie = ordner.lesen("Parameter/Line.ini");
    Panelaufbau neu;
    fehler = neu.aufbauen(ordner.ordner(), false);
    if (fehler.empty()) s.anzeige = Wechselbediener::anzeige(neu);
    neu.abbauen();
    s.tabelle = Presettabelle(ordner.pfad("Zyklora/Zyklora.mdb")).inhalt();
    return s;
}

// The value the line file `linie` holds for the element `element` of X7 (as the change log
// names it, "Ch1.X7_T_zeiten<.mX7_zeiten>[2]"); empty when it holds none.
std::string linienwert(const std::string& linie, const std::string& element) {
    const std::string::size_type klammer = element.rfind('[');
    if (klammer == std::string::npos) return {};
    const std::string variable = element.substr(0, klammer);
    const std::size_t index = std::stoul(element.substr(klammer + 1));
    const char* eintrag = variable == "Ch1.X7_T_zeiten<.mX7_zeiten>"    ? "Times="
                          : variable == "Ch1.X7_T_zeiten<.mX7_zaehler>" ? "Counters="
                                                                          : nullptr;
    const std::string::size_type abschnitt = linie.find("[X7]\n");
    if (eintrag == nullptr || abschnitt == std::string::npos) return {};
    const std::string::size_type anfang = linie.find(eintrag, abschnitt);
    if (anfang == std::string::npos) return {};
    std::istringstream liste(
        linie.substr(anfang + std::strlen(eintrag),
                     linie.find('\n', anfang) - anfang - std::strlen(eintrag)));
    std::string wert;
    for (std::size_t i = 0; i <= index; ++i)
        if (!std::getline(liste, wert, ',')) return {};
    return wert;
}

// Whether a kill left a write half done: a temporary file beside the line file, or the preset
// database's journal.
bool uebrig(const Testpanel& ordner) {
    namespace fs = std::filesystem;
    for (const char* teil : {"Parameter", "Zyklora"})
        for (const fs::directory_entry& e : fs::directory_iterator(ordner.pfad(teil))) {
            const std::string name = e.path().filename().string();
            if ((name.rfind("Line.ini", 0) == 0 && name != "Line.ini") ||
                name == "Zyklora.mdb-journal")
                return true;
        }
    return false;
}

class Absturz : public ::testing::Test {
  protected:
    // The three states of a folder, each taken from a panel built anew on it: as the demo
    // leaves it (0), after set A (1), after set B (2). `art` tells which part the sets change.
    void eichen(Art art) {
        Testpanel eich;
        Wechselbediener::ordnerAnlegen(ZYKLORA_DEMO_DIR, eich.ordner());
        std::string fehler;
        staende[0] = aufnehmen(eich, fehler);
        ASSERT_EQ(fehler, "");
        for (int satz = 0; satz < 2; ++satz) {
            Panelaufbau panel;
            ASSERT_EQ(panel.aufbauen(eich.ordner(), false), "");
            const Uhr::time_point anfang = Uhr::now();
            ASSERT_EQ(Wechselbediener::ausfuehren(panel, art, satz), "");
            satzDauer = std::chrono::duration_cast<std::chrono::microseconds>(Uhr::now() - anfang);
            EXPECT_TRUE(panel.dienste->protokoll().meldungen().empty());
            panel.abbauen();
            staende[satz + 1] = aufnehmen(eich, fehler);
            ASSERT_EQ(fehler, "");
        }
        // Each set changes what it writes, and nothing else.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                const bool linieGleich = staende[a].linie == staende[b].linie;
                const bool tabelleGleich = staende[a].tabelle == staende[b].tabelle;
                EXPECT_EQ(linieGleich, art != Art::Ok) << StandName[a] << " " << StandName[b];
                EXPECT_EQ(tabelleGleich, art == Art::Ok) << StandName[a] << " " << StandName[b];
                EXPECT_NE(staende[a].anzeige, staende[b].anzeige);
            }
    }

    // One run: the child on `ordner` in state `stand`, killed at a random moment once its
    // `bisMarke`-th write has begun (within about two sets); empty when what it left is one
    // whole state, which goes to `stand`. `imSchreiben`: the kill fell between a write's tap and
    // its end; `halbfertig`: it left a temporary file or a journal behind.
    std::string lauf(Art art, const Testpanel& ordner, int& stand, std::size_t bisMarke,
                     std::mt19937& zufall, bool& imSchreiben, bool& halbfertig) {
        std::ostringstream problem;
        std::vector<std::string> zeilen;
        {
            // Set A first unless the folder holds it already.
            Absturzlauf kind(art == Art::Ok ? "ok" : "limits", stand == 1 ? "B" : "A",
                             ordner.ordner());
            // The kill falls within two sets after that write has begun: on any moment of a
            // write and of the taps between.
            std::vector<Uhr::time_point> begonnen;
            while (begonnen.size() < bisMarke) {
                const std::optional<std::string> z = kind.zeile(60000);
                if (!z) break;
                zeilen.push_back(*z);
                if (z->rfind("writes ", 0) == 0) begonnen.push_back(Uhr::now());
            }
            if (begonnen.size() < bisMarke) {
                for (const std::string& z : kind.toeten()) zeilen.push_back(z);
                problem << "the panel did not come to write " << bisMarke << ":";
                for (const std::string& z : zeilen) problem << " | " << z;
                return problem.str();
            }
            if (bisMarke >= 2)
                satzDauer = std::chrono::duration_cast<std::chrono::microseconds>(begonnen[1] -
                                                                                  begonnen[0]);
            std::this_thread::sleep_for(
                std::chrono::microseconds(zufall() % (2 * satzDauer.count() + 1)));
            for (const std::string& z : kind.toeten()) zeilen.push_back(z);
            if (!kind.getoetet()) problem << "the panel ended before the kill; ";
        }
        // What may be on disk: the set last reported written, or the one begun after it.
        int fertig = stand, offen = -1;
        for (const std::string& z : zeilen) {
            if (z.rfind("failed", 0) == 0) problem << "the panel " << z << "; ";
            if (z.empty()) continue;
            const int satz = z.back() == 'A' ? 1 : 2;
            if (z.rfind("writes ", 0) == 0) offen = satz;
            if (z.rfind("written ", 0) == 0) {
                fertig = satz;
                offen = -1;
            }
        }
        imSchreiben = offen >= 0;
        halbfertig = uebrig(ordner);
        std::string fehler;
        const Stand jetzt = aufnehmen(ordner, fehler);
        if (!fehler.empty()) problem << "a new panel does not start: " << fehler << "; ";
        const std::string pruefung = Presettabelle(ordner.pfad("Zyklora/Zyklora.mdb")).pruefen();
        if (pruefung != "ok") problem << "integrity_check: " << pruefung << "; ";
        // The change log, cut off at any moment, still verifies whole.
        const std::string log = logVerify(ordner.ordner());
        if (!log.empty()) problem << log << "; ";
        // It never claims a write the machine does not hold: what its last write confirmed is
        // in the line file, unless the machine took a write after it that a kill kept out of
        // the log (the machine is written before the log's entries are committed).
        if (art == Art::Ok) {
            std::string abweichung;
            std::vector<plattform::Aenderung> letzter;
            try {
                letzter = plattform::Aenderungsdienst::oeffnen(ordner.ordner(), "Absturz", 0)
                              ->letzterSchreibvorgang("X7");
            } catch (const plattform::LaufzeitFehler& f) {
                problem << "the log's last write can not be read: " << f.beschreibung() << "; ";
            }
            for (const plattform::Aenderung& a : letzter)
                if (!a.bestaetigt.empty() && linienwert(jetzt.linie, a.element) != a.bestaetigt)
                    abweichung += a.element + " = " + a.bestaetigt + " confirmed, the line file " +
                                  "holds " + linienwert(jetzt.linie, a.element) + "; ";
            const bool ungeloggt = offen >= 0 && gefundenerStand(jetzt, art) == offen;
            if (!abweichung.empty() && !ungeloggt && !logHinterher)
                problem << "the log claims what the machine does not hold: " << abweichung;
            logHinterher = !abweichung.empty();
        }
        const std::optional<int> gefunden = gefundenerStand(jetzt, art);
        if (!gefunden) {
            problem << (art == Art::Ok ? "the line file is none of the states: " + jetzt.linie
                                       : std::string("the preset table is none of the states"))
                    << "; ";
        } else {
            if (*gefunden != fertig && *gefunden != offen)
                problem << "the folder holds " << StandName[*gefunden] << ", the panel had written "
                        << StandName[fertig]
                        << (offen >= 0 ? std::string(" and begun ") + StandName[offen] : "")
                        << "; ";
            if (jetzt.anzeige != staende[*gefunden].anzeige)
                problem << "a new panel shows\n"
                        << jetzt.anzeige << "instead of\n"
                        << staende[*gefunden].anzeige << "; ";
            stand = *gefunden;
        }
        // What the other kind of write keeps is untouched.
        if (art == Art::Ok ? jetzt.tabelle != staende[0].tabelle : jetzt.linie != staende[0].linie)
            problem << "the part no set changes was changed; ";
        return problem.str();
    }

    // Which of the three states `jetzt` is, in the part `art` writes; none when it is none.
    std::optional<int> gefundenerStand(const Stand& jetzt, Art art) const {
        std::optional<int> gefunden;
        for (int s = 0; s < 3; ++s)
            if ((art == Art::Ok ? jetzt.linie == staende[s].linie
                                : jetzt.tabelle == staende[s].tabelle))
                gefunden = s;
        return gefunden;
    }

    void laufen(Art art, const char* name) {
        ASSERT_NO_FATAL_FAILURE(eichen(art));
        const unsigned s = saat();
        std::cout << "[          ] kill -9 during " << name << ": seed " << s
                  << " (ZYKLORA_ABSTURZ_SAAT repeats it)\n";
        std::mt19937 zufall(s);
        Testpanel ordner;
        Wechselbediener::ordnerAnlegen(ZYKLORA_DEMO_DIR, ordner.ordner());
        const int n = laeufe();
        int konsistent = 0, imSchreiben = 0, halbfertig = 0, stand = 0;
        std::array<int, 3> zustaende{};
        const Uhr::time_point anfang = Uhr::now();
        for (int i = 0; i < n; ++i) {
            // Every tenth run starts on the demo's values and is killed in its first set: the
            // start is a state a kill may leave too.
            const bool vonVorn = i % 10 == 0;
            if (vonVorn) {
                logHinterher = false;
                std::filesystem::remove_all(ordner.ordner());
                Wechselbediener::ordnerAnlegen(ZYKLORA_DEMO_DIR, ordner.ordner());
                stand = 0;
            }
            bool getroffen = false, liegenGelassen = false;
            const std::string problem =
                lauf(art, ordner, stand, vonVorn ? 1 : 2, zufall, getroffen, liegenGelassen);
            if (problem.empty()) {
                ++konsistent;
                ++zustaende[static_cast<std::size_t>(stand)];
            } else {
                ADD_FAILURE() << "run " << i + 1 << ": " << problem;
            }
            imSchreiben += getroffen;
            halbfertig += liegenGelassen;
        }
        const double sekunden = std::chrono::duration<double>(Uhr::now() - anfang).count();
        std::cout << "[          ] kill -9 during " << name << ": " << konsistent << " of " << n
                  << " runs consistent; " << imSchreiben << " killed inside a write, " << halbfertig
                  << " leaving a temporary file or a journal; left " << zustaende[0] << " start, "
                  << zustaende[1] << " A, " << zustaende[2] << " B; " << sekunden << " s\n";
        EXPECT_EQ(konsistent, n);
        EXPECT_GT(imSchreiben, 0) << "no kill fell inside a write";
    }

    std::array<Stand, 3> staende;
    // The machine holds a write the log lacks (a kill between the two), since an earlier run.
    bool logHinterher = false;
    // How long a set takes, from one write's tap to the next: the last one measured.
    std::chrono::microseconds satzDauer{100000};
};

TEST_F(Absturz, EinAbbruchImOkLaesstDieLinieGanzAufEinemDerSaetze) {
    laufen(Art::Ok, "OK");
}

TEST_F(Absturz, EinAbbruchImGrenzenRueckschreibenLaesstJedenDatensatzGanzAltOderGanzNeu) {
    laufen(Art::Grenzen, "the limits write-back");
}

}  // namespace
}  // namespace zyklora::test
