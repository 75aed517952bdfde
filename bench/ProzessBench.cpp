// The panel as a process on the demo folder: start to the page shown and painted, then (arg
// 0) its state written as JSON or (arg 1) a PNG screenshot of it encoded and written; and its
// peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "bench/Kindprozess.h"

namespace {

using zyklora::bench::Kindprozess;

void BM_Prozessstart(benchmark::State& state) {
    const bool bildschirmfoto = state.range(0) != 0;
    const std::string datei =
        "/tmp/zyklora-bench-" + std::to_string(getpid()) + (bildschirmfoto ? ".png" : ".json");
    const std::string option = bildschirmfoto ? "--screenshot" : "--state";
    long spitze = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(datei.c_str());  // what an earlier run left proves nothing
        state.ResumeTiming();
        Kindprozess panel(ZYKLORA_PANEL_BINARY, {option, datei});
        if (!panel.erfolgreich()) return state.SkipWithError("the panel did not run");
        struct stat info{};
        if (::stat(datei.c_str(), &info) != 0 || info.st_size == 0)
            return state.SkipWithError(("the panel wrote no " + datei).c_str());
        spitze = std::max(spitze, panel.spitzeKiB());
    }
    ::unlink(datei.c_str());
    state.counters["peak_RSS_MiB"] = static_cast<double>(spitze) / 1024.0;
}
BENCHMARK(BM_Prozessstart)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
