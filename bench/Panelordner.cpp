#include "bench/Panelordner.h"

#include <string>
#include <vector>

#include "tests/fixtures/Presettabelle.h"

namespace zyklora::bench {

// What every folder has: three DD pairs, so the page shows all three DD actual values, and
// every language text the page asks for, so that no missing text is logged while it is
// measured.
void Panelordner::start(const test::Testpanel& panel, int aufloesung, const std::string& weitere) {
    panel.panelIni(aufloesung, weitere);
    panel.schreiben("Parameter/Program.ini",
                    "[Machine1]\nZykloraWith3DD=True\nZykloraFormat3=2\nZykloraFormat5=3\n");
    std::string texte;
    for (int n = 0; n <= 49; ++n)
        texte += "@Zyklora.X7." + std::to_string(n) + "=Text " + std::to_string(n) + "\n";
    for (int taste = 1; taste <= 11; ++taste)  // the footer keys' texts
        texte += std::to_string(1100 + taste) + "=Key " + std::to_string(taste) + "\n";
    panel.schreiben("Texte/de.txt", texte);
}

void Panelordner::voll(const test::Testpanel& panel) {
    start(panel, 1024);
    std::vector<test::Presetzeile> zeilen = test::Presettabelle::maschine("X7");
    for (int i = static_cast<int>(zeilen.size()); i < 350; ++i)
        zeilen.push_back({"Ch1.X7_T_zeiten<.mX7_weitere>", "X7", i, 0, 100, 1, 50, 0});
    test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(zeilen);
    std::string ini;
    for (int m = 1; m <= 20; ++m) {
        ini += "[Machine" + std::to_string(m) + "]\n";
        for (int k = 1; k <= 10; ++k) ini += "F" + std::to_string(k) + "=TRUE\n";
    }
    ini += "[Footer]\n";
    for (int k = 1; k <= 10; ++k)
        ini += "F" + std::to_string(k) + "=Standard\\key" + std::to_string(k) + ".gif\n";
    panel.schreiben("Zyklora/Zyklora.ini", ini);
}

void Panelordner::eingabe(const test::Testpanel& panel) {
    start(panel, 1280, "StartLevel=5");
    test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb"))
        .anlegen(test::Presettabelle::maschine("X7"));
    // The keys of the demo panel: information, list, log-in level, save (OK).
    panel.schreiben("Zyklora/Zyklora.ini",
                    "[Machine1]\nF1=TRUE\nF2=TRUE\nF3=TRUE\nF10=TRUE\n[Footer]\n"
                    "F1=Standard\\F_info.gif\nF2=Standard\\F_list.gif\nF3=Standard\\pw\n"
                    "F10=Standard\\F_save.gif\n");
}

}  // namespace zyklora::bench
