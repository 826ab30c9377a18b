// The whole game, headless, as `triform run --scene GamePlay --autoplay` plays it: the bot reads
// the tutorial, wins level 1 and goes on. Every frame's heap allocations are counted at malloc
// (bench/alloc_counter.h: the engine, the C++ runtime and the shared libraries alike), and each
// frame is put in one phase:
// - scene load: the frames of a scene load and the second after one;
// - level start: a level starting within its scene (its content switched on, which builds the
//   level's nav mesh: the frame before the build and the second from it);
// - level end: from the frame a level is won or lost (its rewards, the progress save, the
//   result panels) until the next level or scene comes;
// - steady: the rest, the level being played. The target for them is 0 allocations a frame.
// Each run prints its phases' frames and allocations. A steady frame that allocates fails the
// run: an error line on standard error, the benchmark marked as failed and the program's exit
// status 1, so the figure cannot slip back unnoticed. The counters give the frames that
// allocated and the worst one; "scene_only_allocs_per_frame" counts every frame after a
// scene's first second, level starts and ends included.
//
// BM_GamePlayFixedAxis plays the same scene without the bot: the robot walks on a fixed axis
// from the first frame, so the frame is measured without the bot's own work.
//
// With TRIFORM_ALLOC_STACKS=N set, the call stacks of the steady frames' allocations are
// gathered and the N most frequent printed to standard error as addresses in the program
// (feed the bare ones to `addr2line -f -C -i -e bench_gameplay_alloc`, a RelWithDebInfo build
// naming the lines; one in a shared library comes after the library's path, for addr2line on
// that library).

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/runner.h"
#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "game/game_controller.h"
#include "game/game_manager.h"

namespace {

constexpr double kSeconds = 100;  // 6,000 frames at 60 a second
constexpr std::uint64_t kSettleFrames = 60;

enum class Phase { SceneLoad, LevelStart, LevelEnd, Steady };
constexpr std::array<const char*, 4> kPhaseNames = {"scene load", "level start", "level end",
                                                    "steady"};

struct FrameCount {
    std::uint64_t allocations = 0;
    Phase phase = Phase::Steady;
};
std::vector<FrameCount> g_frames;

// Won or lost: the level's outcome is decided and it is being wound up.
bool LevelOver() {
    const game::GameManager& manager = game::GameManager::Instance();
    if (manager.IsLost()) return true;
    const auto* controller = engine::Engine::Get().FindObjectOfType<game::GameController>();
    return controller && controller->LevelWon();
}

// Call stacks of steady-frame allocations, gathered in fixed tables so that gathering them
// allocates nothing itself. A frame's stacks wait in `g_frameStacks` until the frame is over,
// then in `g_heldStacks` until the next one is, and count only if the frame was steady (one
// whose level content came in is not, which the next frame's nav build tells).
constexpr int kStackDepth = 20;
constexpr std::size_t kStackSlots = 4096;
constexpr std::size_t kFrameStacks = 512;
struct Stack {
    std::array<void*, kStackDepth> frames{};
    int depth = 0;
    std::uint64_t count = 0;
};
std::array<Stack, kStackSlots> g_stacks;
std::array<Stack, kFrameStacks> g_frameStacks;
std::size_t g_frameStackCount = 0;
std::array<Stack, kFrameStacks> g_heldStacks;
std::size_t g_heldStackCount = 0;
bool g_recording = false;
bool g_inHook = false;
bool g_heldSteady = false;  // whether the frame whose stacks are held was steady

void RecordStack(std::size_t) {
    if (!g_recording || g_inHook || g_frameStackCount == kFrameStacks) return;
    g_inHook = true;
    Stack& s = g_frameStacks[g_frameStackCount++];
    s.depth = backtrace(s.frames.data(), kStackDepth);
    s.count = 1;
    g_inHook = false;
}

void KeepHeldStacks() {
    for (std::size_t i = 0; i < g_heldStackCount; ++i) {
        const Stack& s = g_heldStacks[i];
        std::size_t hash = static_cast<std::size_t>(s.depth);
        for (int f = 0; f < s.depth; ++f)
            hash = hash * 1000003u ^ reinterpret_cast<std::uintptr_t>(s.frames[f]);
        for (std::size_t probe = 0; probe < kStackSlots; ++probe) {
            Stack& slot = g_stacks[(hash + probe) % kStackSlots];
            if (slot.count == 0) {
                slot.frames = s.frames;
                slot.depth = s.depth;
            } else if (slot.depth != s.depth || slot.frames != s.frames) {
                continue;
            }
            ++slot.count;
            break;
        }
    }
}

// Each address is printed as an offset in the object that holds it, the program's own bare
// and a shared library's after its path ("libBulletDynamics.so.3.24+0x1234").
void PrintStacks(std::size_t top) {
    std::vector<const Stack*> used;
    for (const Stack& s : g_stacks)
        if (s.count) used.push_back(&s);
    std::sort(used.begin(), used.end(),
              [](const Stack* a, const Stack* b) { return a->count > b->count; });
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&PrintStacks), &self);
    for (std::size_t i = 0; i < used.size() && i < top; ++i) {
        std::fprintf(stderr, "%llu allocations:", static_cast<unsigned long long>(used[i]->count));
        // Frame 0 is this hook. The counter, malloc and operator new come next, as many frames
        // of them as the build did not inline: all are printed, so that none of the caller's is
        // skipped.
        for (int f = 1; f < used[i]->depth; ++f) {
            Dl_info where{};
            const auto address = reinterpret_cast<std::uintptr_t>(used[i]->frames[f]);
            if (!dladdr(used[i]->frames[f], &where) || !where.dli_fname) {
                std::fprintf(stderr, " ?0x%llx", static_cast<unsigned long long>(address));
                continue;
            }
            const auto offset = static_cast<unsigned long long>(
                address - reinterpret_cast<std::uintptr_t>(where.dli_fbase));
            if (where.dli_fbase == self.dli_fbase)
                std::fprintf(stderr, " 0x%llx", offset);
            else
                std::fprintf(stderr, " %s+0x%llx", where.dli_fname, offset);
        }
        std::fprintf(stderr, "\n");
    }
}

// Last in the frame: notes what the frame allocated, and in which phase.
class AllocationProbe : public engine::EngineSystem {
  public:
    engine::SystemOrder Order() const override { return engine::SystemOrder::Autoplay; }
    void EndOfFrame() override {
        const std::uint64_t now = bench::Allocations();
        const int scene = engine::Engine::Get().activeScene();
        const engine::NavSystem* nav = engine::NavSystem::Find();
        const std::uint64_t builds = nav ? nav->buildCount() : 0;
        const bool first = !started_;
        started_ = true;
        const bool levelCame = !first && builds != builds_;
        sinceScene_ = !first && scene == scene_ ? sinceScene_ + 1 : 0;
        sinceLevel_ = !first && !levelCame ? sinceLevel_ + 1 : 0;
        scene_ = scene;
        builds_ = builds;
        Phase phase = Phase::Steady;
        if (sinceScene_ < kSettleFrames)
            phase = Phase::SceneLoad;
        else if (sinceLevel_ < kSettleFrames)
            phase = Phase::LevelStart;
        else if (LevelOver())
            phase = Phase::LevelEnd;
        // The frame before a nav build switched the level on.
        bool heldSteady = g_heldSteady;
        if (levelCame && !g_frames.empty() && g_frames.back().phase != Phase::SceneLoad) {
            g_frames.back().phase = Phase::LevelStart;
            heldSteady = false;
        }
        if (heldSteady) KeepHeldStacks();
        if (g_frames.size() < g_frames.capacity()) g_frames.push_back({now - last_, phase});
        std::copy_n(g_frameStacks.begin(), g_frameStackCount, g_heldStacks.begin());
        g_heldStackCount = g_frameStackCount;
        g_heldSteady = phase == Phase::Steady;
        g_frameStackCount = 0;
        last_ = bench::Allocations();
    }

  private:
    std::uint64_t last_ = bench::Allocations();
    bool started_ = false;
    int scene_ = 0;
    std::uint64_t builds_ = 0;
    std::uint64_t sinceScene_ = 0, sinceLevel_ = 0;
};

bool g_failed = false;

void RunGamePlay(benchmark::State& state, const char* name, bool autoplay) {
    const std::string data =
        (std::filesystem::temp_directory_path() / "triform-bench-gameplay").string();
    std::array<std::uint64_t, 4> frames{}, allocations{};
    std::uint64_t allocatingFrames = 0, worst = 0;
    std::size_t worstAt = 0;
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
        options.autoplay = autoplay;
        std::vector<app::InputAction> script;
        if (!autoplay) {
            app::InputAction walk;
            walk.kind = app::InputAction::Kind::Axis;
            walk.name = "Vertical";
            walk.value = 1.0f;
            script.push_back(walk);
            walk.name = "Horizontal";
            walk.value = 0.25f;
            script.push_back(walk);
        }
        app::RunHooks hooks = app::DefaultRunHooks();
        auto systems = hooks.createSystems;
        hooks.createSystems = [systems] {
            if (systems) systems();
            engine::Engine::Get().System<AllocationProbe>();
        };
        g_heldStackCount = 0;
        g_frameStackCount = 0;
        g_recording = true;
        const bool ok = app::RunHeadless(options, script, hooks) == app::kExitOk;
        g_recording = false;
        if (g_heldSteady) KeepHeldStacks();
        g_heldStackCount = 0;
        if (!ok) {
            state.SkipWithError("the run did not end normally");
            g_failed = true;
            return;
        }
        for (std::size_t i = 0; i < g_frames.size(); ++i) {
            const auto p = static_cast<std::size_t>(g_frames[i].phase);
            ++frames[p];
            allocations[p] += g_frames[i].allocations;
            if (g_frames[i].phase != Phase::Steady || g_frames[i].allocations == 0) continue;
            ++allocatingFrames;
            if (g_frames[i].allocations > worst) {
                worst = g_frames[i].allocations;
                worstAt = i;
            }
        }
    }
    std::filesystem::remove_all(data);
    const auto steady = static_cast<std::size_t>(Phase::Steady);
    const auto scene = static_cast<std::size_t>(Phase::SceneLoad);
    std::printf("%s:", name);
    for (std::size_t p = 0; p < kPhaseNames.size(); ++p)
        std::printf("%s %s %llu frames, %llu allocations", p ? ";" : "", kPhaseNames[p],
                    static_cast<unsigned long long>(frames[p]),
                    static_cast<unsigned long long>(allocations[p]));
    std::printf("\n");
    std::fflush(stdout);
    if (allocations[steady] > 0) {
        std::fprintf(stderr,
                     "error: %s: %llu allocations in %llu of the %llu steady frames (the worst, "
                     "%llu, in frame %zu)\n",
                     name, static_cast<unsigned long long>(allocations[steady]),
                     static_cast<unsigned long long>(allocatingFrames),
                     static_cast<unsigned long long>(frames[steady]),
                     static_cast<unsigned long long>(worst), worstAt);
        state.SkipWithError("steady frames allocated");
        g_failed = true;
    }
    const auto perFrame = [](std::uint64_t a, std::uint64_t n) {
        return n ? static_cast<double>(a) / static_cast<double>(n) : 0.0;
    };
    std::uint64_t afterLoad = 0, afterLoadAllocations = 0;
    for (std::size_t p = 0; p < kPhaseNames.size(); ++p) {
        if (p == scene) continue;
        afterLoad += frames[p];
        afterLoadAllocations += allocations[p];
    }
    state.counters["steady_frames"] = static_cast<double>(frames[steady]);
    state.counters["allocs_per_frame"] = perFrame(allocations[steady], frames[steady]);
    state.counters["scene_only_allocs_per_frame"] = perFrame(afterLoadAllocations, afterLoad);
    state.counters["level_start_allocs"] =
        static_cast<double>(allocations[static_cast<std::size_t>(Phase::LevelStart)]);
    state.counters["level_end_allocs"] =
        static_cast<double>(allocations[static_cast<std::size_t>(Phase::LevelEnd)]);
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["worst_frame"] = static_cast<double>(worst);
}

void BM_GamePlayWithBot(benchmark::State& state) {
    RunGamePlay(state, "BM_GamePlayWithBot", true);
}
BENCHMARK(BM_GamePlayWithBot)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GamePlayFixedAxis(benchmark::State& state) {
    RunGamePlay(state, "BM_GamePlayFixedAxis", false);
}
BENCHMARK(BM_GamePlayFixedAxis)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const char* stacks = std::getenv("TRIFORM_ALLOC_STACKS");
    if (stacks) {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder before any frame is watched
        bench::SetAllocationHook(RecordStack);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::SetAllocationHook(nullptr);
    if (stacks) PrintStacks(static_cast<std::size_t>(std::max(1, std::atoi(stacks))));
    return g_failed ? 1 : 0;
}
