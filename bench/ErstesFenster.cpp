// The floor under the first page of a process: the Qt application and a bare window of the
// page's size with 100 labels, shown, and the event loop run until every label has painted.
// Prints the time from main() on as "painted_ms=…", with "paints=…" and "app_ms=…" (the Qt
// application there).
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "bench/Fensterboden.h"
#include "tests/fixtures/Malzaehler.h"

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::chrono::duration<double, std::milli> anwendung = std::chrono::steady_clock::now() - start;
    using zyklora::bench::Fensterboden;
    Fensterboden fenster(zyklora::bench::Seitengroesse1024,
                         Fensterboden::raster(zyklora::bench::Seitengroesse1024, 100));
    zyklora::test::Malzaehler maler(&fenster);
    fenster.show();
    if (!maler.abwartenAlleSichtbaren(10000)) {
        std::fprintf(stderr, "the window was not painted\n");
        return 1;
    }
    const std::chrono::duration<double, std::milli> bisGemalt = std::chrono::steady_clock::now() - start;
    std::printf("painted_ms=%.3f paints=%d app_ms=%.3f\n", bisGemalt.count(), maler.anzahl(),
                anwendung.count());
    return 0;
}
