// The bot playing the shipped game headless from the splash screen, the way `triform run
// --autoplay` runs it, in this process: each iteration is one whole run of kGameSeconds from a
// fresh data folder. The counter game_s_per_wall_s is the real-time factor.
//
// TRIFORM_CONTENT_DIR can be overridden with BENCH_SCENES (a scenes folder) to time other
// levels.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGameSeconds = 380;

void BM_AutoplayRun(benchmark::State& state) {
    const char* scenes = std::getenv("BENCH_SCENES");
    const std::string scenesDir = scenes ? scenes : TRIFORM_CONTENT_DIR "/scenes";
    const fs::path data =
        fs::temp_directory_path() / ("triform-autoplay-bench-" + std::to_string(getpid()));
    const std::vector<std::string> args = {"triform",
                                           "run",
                                           "--headless",
                                           "--quiet",
                                           "--autoplay",
                                           "--scenes",
                                           scenesDir,
                                           "--data-dir",
                                           data.string(),
                                           "--max-time",
                                           std::to_string(kGameSeconds)};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        if (app::Main(static_cast<int>(argv.size()), argv.data()) != 0) {
            state.SkipWithError("the run did not end normally");
            break;
        }
    }
    fs::remove_all(data);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(
        kGameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
