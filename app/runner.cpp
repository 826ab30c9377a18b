#include "app/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/cli.h"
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

}  // namespace

int RunHeadless(const RunOptions& options, const std::vector<InputAction>& script,
                const RunHooks& hooks) {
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
    if (options.command == Command::Play)
        Log::Warning("play: no window can be opened in this build; running headless");
    const double maxTime = options.EffectiveMaxTime();
    Log::Info("Run: seed " + std::to_string(options.seed) + ", " + std::to_string(options.fps) +
              " frames a second, platform " + engine::Application::PlatformName(options.platform) +
              ", max time " + SecondsText(maxTime) + " s");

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
    while (!engine.quitRequested() && engine.unscaledTime() + kTimeSlack < maxTime) {
        player.QueueDue(engine.unscaledTime() + engine.fixedStep());
        engine.Step();
    }
    if (engine.quitRequested())
        Log::Info("Run ended: quit at frame " + std::to_string(engine.frameCount()));
    else
        Log::Info("Run ended: max time " + SecondsText(maxTime) + " s at frame " +
                  std::to_string(engine.frameCount()));
    return kExitOk;
}

int Main(int argc, const char* const* argv) {
    CommandLine cl = ParseCommandLine(argc, argv);
    std::fputs(cl.output.c_str(), stdout);
    std::fputs(cl.errors.c_str(), stderr);
    if (!cl.proceed) return cl.exitCode;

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
        return RunHeadless(cl.options, actions, DefaultRunHooks());
    } catch (const std::exception& e) {
        // Game code does not throw; this is the engine or a library giving up.
        std::fprintf(stderr, "triform: engine failure: %s\n", e.what());
        return kExitEngineFailure;
    }
}

}  // namespace app
