#include "app/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/cli.h"
#include "app/type_reference.h"
#include "app/window/game_window.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"

namespace app {
namespace {

// The sum of fixed steps drifts from the exact time by far less than this.
constexpr double kTimeSlack = 1e-9;

// Everything a run changes outside the engine, put back when the run ends, so one process can
// hold several runs (tests do).
class RunEnvironment {
  public:
    explicit RunEnvironment(const RunOptions& o)
        : overridesData_(!o.dataDir.empty()), oldPlatform_(engine::Application::platform()) {
        if (overridesData_) engine::DataFolder::SetOverride(o.dataDir);
        engine::PlayerPrefs::Reload();
        engine::Application::SetPlatform(o.platform);
        // A run with no window never starts a browser; the address only goes to the log.
        engine::Application::SetUrlOpener([](const std::string& url) {
            engine::Log::Info("open URL: " + url);
            return true;
        });
    }
    ~RunEnvironment() {
        for (auto& sink : sinks_) engine::Log::RemoveSink(sink);
        engine::Application::SetUrlOpener(nullptr);
        engine::Application::SetPlatform(oldPlatform_);
        if (overridesData_) engine::DataFolder::ClearOverride();
        engine::PlayerPrefs::Reload();
    }
    RunEnvironment(const RunEnvironment&) = delete;
    RunEnvironment& operator=(const RunEnvironment&) = delete;

    void AddSink(std::shared_ptr<engine::LogSink> sink) {
        engine::Log::AddSink(sink);
        sinks_.push_back(std::move(sink));
    }

  private:
    bool overridesData_;
    engine::RuntimePlatform oldPlatform_;
    std::vector<std::shared_ptr<engine::LogSink>> sinks_;
};

std::string SecondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

// One session: set-up, the first scene, then the frames, in a window when `windowed`.
int RunSession(const RunOptions& options, const std::vector<InputAction>& script,
               const RunHooks& hooks, bool windowed) {
    using engine::Log;
    RunEnvironment environment(options);
    environment.AddSink(std::make_shared<engine::ConsoleSink>(
        options.quiet ? engine::LogLevel::Warning : engine::LogLevel::Info));
    if (!options.logJson.empty()) {
        auto json = std::make_shared<engine::JsonLinesSink>(options.logJson);
        if (!json->ok()) {
            Log::Error("Could not open the log file " + options.logJson + ": " +
                       std::strerror(errno));
            return kExitEngineFailure;
        }
        environment.AddSink(std::move(json));
    }

    // The engine goes before the sinks, so what its objects log while they are destroyed is
    // still written.
    engine::Engine engine(engine::EngineConfig{options.fixedStep(), options.seed});
    // After the engine, so the window and what it holds go first.
    std::unique_ptr<window::GameWindow> gameWindow;
    if (windowed) {
        std::string whyNot;
        gameWindow = window::GameWindow::Open("Triform", &whyNot);
        if (!gameWindow)
            Log::Warning("play: no window can be opened (" + whyNot + "); running headless");
    }
    if (!gameWindow && !options.screenshot.empty())
        Log::Warning("--screenshot: there is no window to take it from; none is written");
    // A window stays open as long as the player likes; a headless run always ends.
    const std::optional<double> maxTime =
        gameWindow ? options.maxTime : std::optional<double>(options.EffectiveMaxTime());
    Log::Info("Run: seed " + std::to_string(options.seed) + ", " + std::to_string(options.fps) +
              " frames a second, platform " + engine::Application::PlatformName(options.platform) +
              ", max time " + (maxTime ? SecondsText(*maxTime) + " s" : std::string("none")) +
              (gameWindow ? ", in a window" : ""));

    if (hooks.registerTypes) hooks.registerTypes();
    // The ad service is configured on every run: ads.json in the data folder may set it too.
    if (hooks.configureAds)
        hooks.configureAds(options.adSettings);
    else if (!options.adSettings.empty())
        Log::Warning("--ads: no ad SDK in this build; " +
                     std::to_string(options.adSettings.size()) + " setting(s) ignored");
    if (!hooks.loadFirstScene || !hooks.loadFirstScene(options)) {
        Log::Error("Could not load the first scene" +
                   (options.scene.empty() ? std::string() : " " + options.scene));
        return kExitEngineFailure;
    }
    if (options.autoplay) {
        if (hooks.startAutoplay)
            hooks.startAutoplay(options);
        else
            Log::Warning("--autoplay: no bot in this build; the run goes on without one");
    }

    InputScriptPlayer player(script);
    auto queueScript = [&] { player.QueueDue(engine.unscaledTime() + engine.fixedStep()); };
    bool closed = false;
    if (gameWindow) {
        closed = gameWindow->Run(engine, window::PlaySettings{options.fixedStep(), maxTime},
                                 queueScript) == window::PlayEnd::WindowClosed;
    } else {
        while (!engine.quitRequested() && engine.unscaledTime() + kTimeSlack < *maxTime) {
            queueScript();
            engine.Step();
        }
    }
    const std::string frame = std::to_string(engine.frameCount());
    if (closed)
        Log::Info("Run ended: window closed at frame " + frame);
    else if (engine.quitRequested())
        Log::Info("Run ended: quit at frame " + frame);
    else
        Log::Info("Run ended: max time " + SecondsText(*maxTime) + " s at frame " + frame);

    if (gameWindow && !options.screenshot.empty()) {
        const std::string error = gameWindow->Screenshot(options.screenshot);
        if (!error.empty()) {
            Log::Error("Could not write the screenshot " + error);
            return kExitEngineFailure;
        }
        Log::Info("Screenshot written to " + options.screenshot);
    }
    return kExitOk;
}

}  // namespace

int RunHeadless(const RunOptions& options, const std::vector<InputAction>& script,
                const RunHooks& hooks) {
    return RunSession(options, script, hooks, false);
}

int RunPlay(const RunOptions& options, const std::vector<InputAction>& script,
            const RunHooks& hooks) {
    return RunSession(options, script, hooks, !options.headless);
}

int Main(int argc, const char* const* argv) {
    CommandLine cl = ParseCommandLine(argc, argv);
    std::fputs(cl.output.c_str(), stdout);
    std::fputs(cl.errors.c_str(), stderr);
    if (!cl.proceed) return cl.exitCode;
    if (cl.options.command == Command::Types) {
        DefaultRunHooks().registerTypes();
        std::fputs(TypeReferenceMarkdown().c_str(), stdout);
        return kExitOk;
    }

    std::vector<InputAction> actions;
    if (!cl.options.inputFile.empty()) {
        InputScript script = LoadInputScript(cl.options.inputFile);
        if (!script.ok()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return kExitBadInputScript;
        }
        actions = std::move(script.actions);
    }
    try {
        if (cl.options.command == Command::Play)
            return RunPlay(cl.options, actions, DefaultRunHooks());
        return RunHeadless(cl.options, actions, DefaultRunHooks());
    } catch (const std::exception& e) {
        // Game code does not throw; this is the engine or a library giving up.
        std::fprintf(stderr, "triform: engine failure: %s\n", e.what());
        return kExitEngineFailure;
    }
}

}  // namespace app
