// A DD change event up to the repainted label, and OK writing every row to the machine.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <memory>

#include "core/Fehlerbericht.h"
#include "module/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;

struct Seite {
    test::Testpanel panel;
    std::unique_ptr<test::TestPlattform> plattform;
    std::unique_ptr<plattform::QtSeitenContainer> container;
    std::unique_ptr<Zyklora> seite;
    explicit Seite(bool linienDatei) {
        panel.panelIni(1280, "StartLevel=5");
        test::Presettabelle(panel.pfad("Zyklora/Zyklora.mdb"))
            .anlegen(test::Presettabelle::maschine("X7"));
        test::modulZuruecksetzen();
        plattform = std::make_unique<test::TestPlattform>(panel, linienDatei);
        container = std::make_unique<plattform::QtSeitenContainer>();
        seite = std::make_unique<Zyklora>(*container);
        seite->UserControl_Initialize();
        container->show();
        seite->UserControl_Show();
    }
    ~Seite() {
        seite.reset();
        container.reset();
        test::modulZuruecksetzen();
    }
};

void BM_DDAenderung(benchmark::State& state) {
    Seite s(false);
    auto* label = dynamic_cast<QWidget*>(s.seite->kinder().Istwert[32]);
    for (auto _ : state) {
        s.plattform->linie().zaehlen(1);      // the machine's new actual value
        s.plattform->laufzeit().zustellen();  // the event loop hands it to the watcher
        label->repaint();
    }
    if (s.seite->kinder().Istwert[32]->caption() == "0000000")
        state.SkipWithError("the label did not change");
}
BENCHMARK(BM_DDAenderung)->Unit(benchmark::kMicrosecond);

// OK with every row entered: five reads, five writes, five reads back and the change notice.
// Without the presets file this is the page's part; with it, the OK is also put on disk.
void BM_OK(benchmark::State& state) {
    Seite s(state.range(0) != 0);
    double wert = 1000;
    for (auto _ : state) {
        s.seite->kinder().Sollwert[1]->setValue(plattform::Wert(++wert));
        Seitenzugang(*s.seite).eingabe().Eingegeben.fill(true);
        Seitenzugang(*s.seite).eingabe().Geaendert = true;
        Seitenzugang(*s.seite).eingabe().OkEscAktiv = true;
        s.seite->Fußzeile_TasteClick(10);
    }
    if (MGlobal::FehlerAnzahl != 0 || Seitenzugang(*s.seite).eingabe().Geaendert) state.SkipWithError("OK did not write");
}
BENCHMARK(BM_OK)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
