// What a frame costs in a real window: the gameplay scene, level 1 or the forest of level 5 (the
// level with the most to draw) shown, its 3D view with the sun's shadows and its HUD drawn into
// a 1280x720 window without vertical sync, each frame finished before the clock stops. Reports
// the median and 95th percentile of the frames drawn.
//
// Needs a display; on a machine without one:
//   Xvfb :72 -screen 0 1280x720x24 &
//   DISPLAY=:72 taskset -c 0,1 build/bench/bench_window_frame
// (the figures to compare are Mesa's llvmpipe on two cores). With TRIFORM_BENCH_PICTURES set to
// a folder, the last frame of each benchmark is kept there as a PNG named after it, to see
// that a faster frame still shows the same picture.

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "app/runner.h"
#include "app/window/ad_overlay.h"
#include "app/window/game_window.h"
#include "app/window/gl_scene.h"
#include "app/window/gl_ui.h"
#include "app/window/scene_view.h"
#include "app/window/ui_view.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/scene/content_paths.h"
#include "game/game_manager.h"

namespace {

double Percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(share * (v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

// `drawScene` false: only clear and present, the floor under every frame's cost.
void Frames(benchmark::State& state, bool drawScene, int level = 1) {
    const char* pictures = std::getenv("TRIFORM_BENCH_PICTURES");
    const auto data = std::filesystem::temp_directory_path() / "triform_bench_window";
    setenv("TRIFORM_DATA_DIR", data.c_str(), 1);
    SDL_SetMainReady();
    // As the game's window does.
    app::window::ChooseRasterThreads();
    app::window::KeepHeapBetweenFrames();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (set DISPLAY, e.g. to an Xvfb)");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenGL context");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    {
        app::RunHooks hooks = app::DefaultRunHooks();
        hooks.registerTypes();
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        engine::Engine engine;
        app::RunOptions options;
        options.scenesDir = TRIFORM_CONTENT_DIR "/scenes";
        options.scene = "GamePlay";
        game::GameManager::Instance().CurrentLevel = level;
        game::GameManager::Instance().SessionStatus = 1;
        if (!hooks.loadFirstScene(options)) {
            state.SkipWithError("the gameplay scene does not load");
            return;
        }
        // The level's content is switched on a little after the start.
        for (int i = 0; i < 200; ++i) engine.Step();

        app::window::GlScene scene;
        app::window::GlUi ui(TRIFORM_UI_FONT);
        app::window::SceneBuilder builder;
        app::window::SceneFrame frame;
        const app::window::UiScreen screen = app::window::UiScreen::ForWindow(1280, 720);
        std::vector<app::window::UiElement> elements;
        app::window::AdOverlay ads;
        app::window::UiFrame uiFrame;
        uiFrame.windowWidth = uiFrame.pixelWidth = 1280;
        uiFrame.windowHeight = uiFrame.pixelHeight = 720;
        std::size_t uiElements = 0;
        std::vector<double> ms;
        // On a busy machine the wall clock also counts waiting for a core; the CPU time of all
        // the process's threads (the GL driver draws on threads of its own) does not.
        auto cpuSeconds = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        const double cpuStart = cpuSeconds();
        auto draw = [&] {
            if (drawScene) {
                builder.Build(1280.0f / 720.0f, frame);
                elements = app::window::CollectUi(screen);
                ads = app::window::LayoutAds(engine::ads::AdSdk::Instance(), screen);
                uiFrame.elements = &elements;
                uiFrame.ads = &ads;
                const std::optional<std::size_t> shade =
                    app::window::ScreenShade(elements, 1280, 720);
                uiFrame.shadeInScene =
                    scene.Draw(frame, 1280, 720,
                               shade ? elements[*shade].imageColor : engine::Color{0, 0, 0, 0});
                ui.Draw(uiFrame);
                uiElements = elements.size();
            } else {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
        };
        for (auto _ : state) {
            engine.Step();
            const auto start = std::chrono::steady_clock::now();
            draw();
            SDL_GL_SwapWindow(window);
            glFinish();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state.counters["cpu_ms_all_threads"] =
            (cpuSeconds() - cpuStart) * 1000.0 /
            static_cast<double>(std::max<std::size_t>(1, ms.size()));
        if (pictures && *pictures && drawScene) {
            engine.Step();
            draw();
            const std::string name = "level" + std::to_string(level) + ".png";
            if (const std::string error = app::window::SaveFramebuffer(
                    (std::filesystem::path(pictures) / name).string(), 1280, 720);
                !error.empty())
                state.SkipWithError(error.c_str());
        }
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["triangles"] = static_cast<double>(frame.vertices.size() / 3);
        double drawn = 0, cast = 0, unshadowed = 0;
        for (const app::window::StaticDraw& d : frame.statics) {
            const double triangles = static_cast<double>(d.mesh->vertices.size() / 3);
            (d.kind == app::window::BatchKind::Opaque ? drawn : cast) += triangles;
            if (d.kind == app::window::BatchKind::Opaque && !d.shaded) unshadowed += triangles;
        }
        state.counters["static_triangles"] = drawn;
        state.counters["static_casters"] = cast;
        state.counters["static_unshadowed"] = unshadowed;
        state.counters["culled"] = frame.culled;
        state.counters["ui_elements"] = static_cast<double>(uiElements);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
void BM_GamePlayFrame(benchmark::State& state) {
    Frames(state, true);
}
void BM_ForestFrame(benchmark::State& state) {
    Frames(state, true, 5);
}
void BM_ClearAndPresent(benchmark::State& state) {
    Frames(state, false);
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_ForestFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
