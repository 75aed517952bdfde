// The first page of a new process, as the panel starts it: the Qt application, the host's
// services on the panel folder (the first argument, else the demo folder of the build), the
// page module loaded, the window started, and the event loop run until every child of it on
// view has painted. Prints the time from main() on as "painted_ms=…", with "paints=…" and the
// times from main() at which each step before was done ("app_ms=…" …).
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/SeitenModul.h"
#include "tests/fixtures/Malzaehler.h"

namespace {

const auto start = std::chrono::steady_clock::now();

double seitStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const double anfang = seitStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double anwendung = seitStart();
    const QString ordner = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZYKLORA_DEMO_DIR);
    zyklora::host::PanelDienste dienste(ordner, false);
    const double dienstBereit = seitStart();
    zyklora::host::SeitenModul modul(zyklora::host::SeitenModul::vorgabeDatei());
    const double modulGeladen = seitStart();
    if (!modul.geladen()) {
        std::fprintf(stderr, "%s\n", qPrintable(modul.fehler()));
        return 1;
    }
    zyklora::host::PanelFenster fenster(modul);
    zyklora::test::Malzaehler maler(&fenster);
    if (!fenster.seiteStarten()) {
        std::fprintf(stderr, "%s\n", qPrintable(fenster.fehler()));
        return 1;
    }
    const double gestartet = seitStart();
    if (!maler.abwartenAlleSichtbaren(10000)) {
        std::fprintf(stderr, "the page was not painted\n");
        return 1;
    }
    const double gemalt = seitStart();
    std::printf("painted_ms=%.3f paints=%d app_ms=%.3f services_ms=%.3f module_ms=%.3f "
                "started_ms=%.3f\n",
                gemalt - anfang, maler.anzahl(), anwendung - anfang, dienstBereit - anfang,
                modulGeladen - anfang, gestartet - anfang);
    fenster.seiteBeenden();
    return 0;
}
