// The panel as a process on the demo folder: start to the page shown and painted (arg 0: its state
// written; arg 1: a PNG screenshot of it encoded and written), and its peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void BM_Prozessstart(benchmark::State& state) {
    const bool bildschirmfoto = state.range(0) != 0;
    const std::string bild =
        "/tmp/zyklora-bench-" + std::to_string(getpid()) + (bildschirmfoto ? ".png" : ".json");
    long spitze = 0;
    for (auto _ : state) {
        pid_t kind = fork();
        if (kind == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(ZYKLORA_PANEL_BINARY, ZYKLORA_PANEL_BINARY, "--screenshot", bild.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage verbrauch{};
        wait4(kind, &status, 0, &verbrauch);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the panel did not run");
        spitze = std::max(spitze, verbrauch.ru_maxrss);
    }
    unlink(bild.c_str());
    state.counters["peak_RSS_MiB"] = static_cast<double>(spitze) / 1024.0;
}
BENCHMARK(BM_Prozessstart)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
