// The panel that the crash runs kill: built offscreen on a panel folder as its start builds it,
// it carries out set A, then set B, then A again … (or B first) through an operator's taps
// until it is killed. Right before the tap that writes a set it prints "writes A" (or B), once
// the page has ended the write "written A": the killing test knows from the last line whether
// the kill fell inside a write and what must be on disk.
//   zyklora-absturzlauf ok|limits A|B PANEL_FOLDER

#include <unistd.h>

#include <QApplication>

#include <cstring>
#include <iostream>
#include <string>

#include "tests/absturz/Wechselbediener.h"

namespace {

// A line straight to the pipe, unbuffered: the kill may come right after it.
void melden(const std::string& zeile) {
    const std::string text = zeile + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(4);
}

}  // namespace

int main(int argc, char** argv) {
    using zyklora::test::Wechselbediener;
    if (argc != 4 || (std::strcmp(argv[1], "ok") != 0 && std::strcmp(argv[1], "limits") != 0) ||
        (std::strcmp(argv[2], "A") != 0 && std::strcmp(argv[2], "B") != 0)) {
        std::cerr << "usage: zyklora-absturzlauf ok|limits A|B PANEL_FOLDER\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Wechselbediener::Art art =
        std::strcmp(argv[1], "ok") == 0 ? Wechselbediener::Art::Ok : Wechselbediener::Art::Grenzen;
    zyklora::test::Panelaufbau panel;
    if (const std::string fehler = panel.aufbauen(argv[3], false); !fehler.empty()) {
        melden("failed: " + fehler);
        return 3;
    }
    // The first set is the one the folder does not hold yet: each set is a change.
    for (int satz = argv[2][0] == 'A' ? 0 : 1;; satz = 1 - satz) {
        const std::size_t meldungen = panel.dienste->protokoll().meldungen().size();
        std::string fehler = Wechselbediener::ausfuehren(panel, art, satz, [satz] {
            melden(std::string("writes ") + Wechselbediener::name(satz));
        });
        const auto gezeigt = panel.dienste->protokoll().meldungen();
        if (fehler.empty() && gezeigt.size() != meldungen)
            fehler = "the panel said: " + gezeigt.back();
        if (!fehler.empty()) {
            melden("failed: " + fehler);
            return 3;
        }
        melden(std::string("written ") + Wechselbediener::name(satz));
    }
}
