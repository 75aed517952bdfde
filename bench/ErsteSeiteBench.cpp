// The first page of a process, cold, beside the first bare window of a process: each a small
// program of its own run anew for every iteration, which measures from its main() to every
// child on view painted. The time is that measure (manual time); `painted_ms_median` its
// median over the iterations, `process_ms` the whole child process from fork to exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/Kindprozess.h"
#include "bench/Panelordner.h"
#include "tests/fixtures/Testpanel.h"

namespace {

using namespace zyklora;
using zyklora::bench::Kindprozess;

// `schritte`: the program's times at which each step was done, reported as their means.
void ersteMalen(benchmark::State& state, const std::string& programm,
                const std::vector<std::string>& argumente,
                const std::vector<std::string>& schritte = {}) {
    std::vector<double> gemalt;
    std::vector<double> schrittSumme(schritte.size(), 0.0);
    double prozess = 0, paints = 0;
    for (auto _ : state) {
        Kindprozess kind(programm, argumente);
        const double ms = kind.wert("painted_ms");
        const double p = kind.wert("paints");
        if (!kind.erfolgreich() || ms < 0) return state.SkipWithError("the program did not paint");
        if (p <= 0) return state.SkipWithError("the program counted no paint");
        state.SetIterationTime(ms / 1000.0);
        gemalt.push_back(ms);
        prozess += kind.wandMs();
        paints += p;
        for (std::size_t i = 0; i < schritte.size(); ++i) schrittSumme[i] += kind.wert(schritte[i]);
    }
    std::sort(gemalt.begin(), gemalt.end());
    const double n = static_cast<double>(gemalt.size());
    state.counters["painted_ms_median"] = gemalt[gemalt.size() / 2];
    state.counters["process_ms"] = prozess / n;
    state.counters["paints"] = paints / n;
    for (std::size_t i = 0; i < schritte.size(); ++i) state.counters[schritte[i]] = schrittSumme[i] / n;
}

// The page on the full panel folder of BM_Aufbau, started as the panel starts it; the
// counters `app_ms` … `started_ms` say when (from main()) the Qt application, the host's
// services, the page module and the started window were there.
void BM_ErsteSeite(benchmark::State& state) {
    test::Testpanel panel;
    bench::Panelordner::voll(panel);
    ersteMalen(state, ZYKLORA_ERSTE_SEITE_BINARY, {panel.ordner()},
               {"app_ms", "services_ms", "module_ms", "started_ms"});
}
BENCHMARK(BM_ErsteSeite)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: a bare window of the same size with 100 labels.
void BM_ErsteSeiteBoden(benchmark::State& state) {
    ersteMalen(state, ZYKLORA_ERSTES_FENSTER_BINARY, {}, {"app_ms"});
}
BENCHMARK(BM_ErsteSeiteBoden)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
