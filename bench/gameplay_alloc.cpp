// The whole game, headless, as `triform run --scene GamePlay --autoplay` plays it: the bot reads
// the tutorial, wins level 1 and goes on. Every frame's heap allocations are counted at malloc
// (bench/alloc_counter.h: the engine, the C++ runtime and the shared libraries alike). Frames of
// a scene load, and the second after one, are not steady; the rest are, and the target for them
// is 0 allocations a frame. The counters also give the frames that allocated and the worst one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner.h"
#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

constexpr double kSeconds = 100;  // 6,000 frames at 60 a second
constexpr std::uint64_t kSettleFrames = 60;

struct FrameCount {
    std::uint64_t allocations = 0;
    int scene = 0;
};
std::vector<FrameCount> g_frames;

// Last in the frame: notes what the frame allocated, and in which scene.
class AllocationProbe : public engine::EngineSystem {
  public:
    engine::SystemOrder Order() const override { return engine::SystemOrder::Autoplay; }
    void EndOfFrame() override {
        const std::uint64_t now = bench::Allocations();
        if (g_frames.size() < g_frames.capacity())
            g_frames.push_back({now - last_, engine::Engine::Get().activeScene()});
        last_ = now;
    }

  private:
    std::uint64_t last_ = bench::Allocations();
};

void BM_GamePlayWithBot(benchmark::State& state) {
    const std::string data =
        (std::filesystem::temp_directory_path() / "triform-bench-gameplay").string();
    std::uint64_t steady = 0, steadyAllocations = 0, allocatingFrames = 0, worst = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        g_frames.clear();
        g_frames.reserve(static_cast<std::size_t>(kSeconds * 60) + 16);
        app::RunOptions options;
        options.scenesDir = std::string(TRIFORM_CONTENT_DIR) + "/scenes";
        options.scene = "GamePlay";
        options.dataDir = data;
        options.seed = 7;
        options.maxTime = kSeconds;
        options.quiet = true;
        options.autoplay = true;
        app::RunHooks hooks = app::DefaultRunHooks();
        auto systems = hooks.createSystems;
        hooks.createSystems = [systems] {
            if (systems) systems();
            engine::Engine::Get().System<AllocationProbe>();
        };
        if (app::RunHeadless(options, {}, hooks) != app::kExitOk) {
            state.SkipWithError("the run did not end normally");
            return;
        }
        // A frame is steady once the scene it shows has been there for a second.
        std::uint64_t since = 0;
        for (std::size_t i = 0; i < g_frames.size(); ++i) {
            since = i > 0 && g_frames[i].scene == g_frames[i - 1].scene ? since + 1 : 0;
            if (i == 0 || since < kSettleFrames) continue;
            ++steady;
            steadyAllocations += g_frames[i].allocations;
            if (g_frames[i].allocations) ++allocatingFrames;
            worst = std::max(worst, g_frames[i].allocations);
        }
    }
    std::filesystem::remove_all(data);
    state.counters["steady_frames"] = static_cast<double>(steady);
    state.counters["allocs_per_frame"] =
        steady ? static_cast<double>(steadyAllocations) / static_cast<double>(steady) : 0.0;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["worst_frame"] = static_cast<double>(worst);
}
BENCHMARK(BM_GamePlayWithBot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
