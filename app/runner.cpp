#include "app/runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "app/type_reference.h"
#include "app/validate.h"
#include "app/window/game_window.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/application.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"
#include "engine/services/text_file.h"

namespace app {
namespace {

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

// The --log-json file: JSON lines, each write checked (app/output_file.h).
class JsonLogFile : public engine::LogSink {
  public:
    explicit JsonLogFile(const std::string& path) : file_(path) {}
    void Write(const engine::LogRecord& record) override {
        file_.Write(engine::JsonLinesSink::Format(record) + "\n");
    }
    OutputFile& file() { return file_; }

  private:
    OutputFile file_;
};

// An output that could not be written completely is a failed run, told with the reason.
int CloseOutput(OutputFile& file, const char* what, int code) {
    if (file.Close()) return code;
    engine::Log::Error(std::string("Could not write the ") + what + " " + file.path() + ": " +
                       file.error());
    return kExitEngineFailure;
}

std::string SecondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

int RunFrames(const RunOptions& options, const std::vector<InputAction>& script,
              const RunHooks& hooks, bool windowed, SnapshotFile* snapshots);

// One session: set-up, the first scene, then the frames, in a window when `windowed`.
int RunSession(const RunOptions& options, const std::vector<InputAction>& script,
               const RunHooks& hooks, bool windowed) {
    using engine::Log;
    RunEnvironment environment(options);
    environment.AddSink(std::make_shared<engine::ConsoleSink>(
        options.quiet ? engine::LogLevel::Warning : engine::LogLevel::Info));
    std::shared_ptr<JsonLogFile> json;
    if (!options.logJson.empty()) {
        json = std::make_shared<JsonLogFile>(options.logJson);
        if (!json->file().ok()) {
            Log::Error("Could not open the log file " + options.logJson + ": " +
                       json->file().error());
            return kExitEngineFailure;
        }
        environment.AddSink(json);
    }
    std::unique_ptr<SnapshotFile> snapshots;
    if (!options.snapshotFile.empty()) {
        snapshots = std::make_unique<SnapshotFile>(options.snapshotFile);
        if (!snapshots->ok()) {
            Log::Error("Could not open the snapshot file " + options.snapshotFile + ": " +
                       snapshots->error());
            return kExitEngineFailure;
        }
    }
    int code = RunFrames(options, script, hooks, windowed, snapshots.get());
    // After the engine is gone, so that what its objects logged on the way out is in the file.
    if (snapshots && !snapshots->Close()) {
        Log::Error("Could not write the snapshot file " + options.snapshotFile + ": " +
                   snapshots->error());
        code = kExitEngineFailure;
    }
    if (json) code = CloseOutput(json->file(), "log file", code);
    return code;
}

// The engine and the frames of one session, its outputs already open.
int RunFrames(const RunOptions& options, const std::vector<InputAction>& script,
              const RunHooks& hooks, bool windowed, SnapshotFile* snapshots) {
    using engine::Log;

    // The engine goes before the sinks, so what its objects log while they are destroyed is
    // still written.
    engine::Engine engine(engine::EngineConfig{options.fixedStep(), options.seed});
    if (hooks.createSystems) hooks.createSystems();
    // After the engine, so the window and what it holds go first.
    std::unique_ptr<window::GameWindow> gameWindow;
    if (windowed) {
        std::string whyNot;
        gameWindow =
            window::GameWindow::Open("Triform", options.windowWidth, options.windowHeight, &whyNot);
        if (!gameWindow)
            Log::Warning("play: no window can be opened (" + whyNot + "); running headless");
    }
    if (!gameWindow && !options.screenshot.empty())
        Log::Warning("--screenshot: there is no window to take it from; none is written");
    if (!gameWindow && !options.recordFile.empty())
        Log::Warning("--record: there is no window to record; nothing is written");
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
    // A scene load waits for the end of a frame; the first one is finished now, so that frame 1
    // (and input at time 0) already meets its objects.
    if (auto* scenes = engine.FindSystem<engine::SceneManager>()) scenes->EndOfFrame();
    if (options.autoplay) {
        if (hooks.startAutoplay)
            hooks.startAutoplay(options);
        else
            Log::Warning("--autoplay: no bot in this build; the run goes on without one");
    }

    InputScriptPlayer player(script, options.fps);
    // Snapshots due in the frame last stepped; written before the next one is queued.
    std::vector<const InputAction*> dueSnapshots;
    auto writeSnapshots = [&] {
        for (const InputAction* a : dueSnapshots)
            if (snapshots) snapshots->Write(Snapshot(a->paths, hooks.sessionState));
        dueSnapshots.clear();
    };
    auto queueScript = [&] {
        writeSnapshots();
        player.QueueDue(engine.frameCount() + 1, dueSnapshots);
    };
    bool closed = false;
    bool recordFailed = false;
    if (gameWindow) {
        // The window stops once the clock reaches its max time. Half a step before the last
        // frame's time, that is the last frame itself however the clock's sum of steps rounds.
        std::optional<double> windowMax;
        if (maxTime)
            windowMax = (static_cast<double>(FrameAt(*maxTime, options.fps)) - 0.5) / options.fps;
        window::PlaySettings play;
        play.fixedStep = options.fixedStep();
        play.maxTime = windowMax;
        play.recordFile = options.recordFile;
        play.recordFailed = &recordFailed;
        closed = gameWindow->Run(engine, play, queueScript) == window::PlayEnd::WindowClosed;
    } else {
        const std::uint64_t lastFrame = options.LastFrame();
        while (!engine.quitRequested() && engine.frameCount() < lastFrame) {
            queueScript();
            engine.Step();
        }
    }
    writeSnapshots();
    if (snapshots && options.snapshotAtEnd)
        snapshots->Write(Snapshot(options.snapshotAtEndPaths, hooks.sessionState));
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
    // The recording's writer said why (the file and the reason).
    return recordFailed ? kExitEngineFailure : kExitOk;
}

namespace fs = std::filesystem;

// Whether two names are the same file: by what they resolve to, and where both are there, by
// the file itself (a hard link has two names).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec)) return true;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !pa.empty() && pa == pb;
}

// The files the game keeps in its data folder, which no output may replace.
constexpr const char* kKeptFiles[] = {"SavedGame.json", "RemoveAdsSavedGame.json",
                                      engine::PlayerPrefs::kFileName, "ads.json"};

// Which kept file `name` (a name in the data folder) is, or belongs to as a damaged copy or a
// temporary of a write; empty when none.
std::string KeptFileOf(const std::string& name) {
    std::string target = name;
    if (engine::TextFile::IsTemporaryName(name)) target = name.substr(1, name.size() - 8);
    if (target.ends_with(".bad")) target.resize(target.size() - 4);
    for (const char* kept : kKeptFiles)
        if (target == kept) return kept;
    return {};
}

}  // namespace

std::string CheckOutputFiles(const RunOptions& o, const std::string& dataFolder) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--snapshot-file", &o.snapshotFile},
        {"--log-json", &o.logJson},
        {"--record", &o.recordFile},
        {"--screenshot", &o.screenshot},
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const auto& [option, file] = outputs[i];
        if (file->empty()) continue;
        const std::string named = std::string(option) + " " + *file;
        if (!o.inputFile.empty() && SameFile(*file, o.inputFile))
            return named + " is the input script " + o.inputFile + "; it would be overwritten";
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].second->empty() && SameFile(*file, *outputs[j].second))
                return named + " is also the file of " + outputs[j].first + " " +
                       *outputs[j].second;
        std::error_code ec;
        // The recording and the screenshot replace their file whole (a temporary renamed over
        // it): over a device, a pipe or a folder that would put a plain file in its place.
        const bool replaced = file == &o.recordFile || file == &o.screenshot;
        if (replaced && fs::exists(*file, ec) && !fs::is_regular_file(*file, ec))
            return named + " is not a plain file; writing it would replace it with one";
        const fs::path path = fs::weakly_canonical(fs::absolute(*file, ec), ec);
        if (!dataFolder.empty() && path.has_parent_path() &&
            SameFile(path.parent_path().string(), dataFolder)) {
            const std::string name = path.filename().string();
            if (std::string kept = KeptFileOf(name); !kept.empty())
                return named + " is " + (fs::path(dataFolder) / name).string() +
                       ", where the game keeps " +
                       (name == kept ? std::string("its ") + kept : "a copy of " + kept) +
                       "; it would be overwritten";
        }
    }
    return {};
}

std::uint64_t RunOptions::LastFrame() const {
    return FrameAt(EffectiveMaxTime(), fps);
}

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
    if (cl.options.command == Command::Validate) {
        // The checks' own log is the report; the loader's messages are collected into it.
        engine::Log::ClearSinks();
        std::ostringstream report;
        const int code =
            ReportProblems(ValidateContent(cl.options.scenesDir, DefaultRunHooks()), report);
        std::fputs(report.str().c_str(), code == kExitOk ? stdout : stderr);
        return code;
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
    // No output may replace the script or what the game keeps (the player's progress).
    {
        if (!cl.options.dataDir.empty()) engine::DataFolder::SetOverride(cl.options.dataDir);
        const std::string dataFolder = engine::DataFolder::Path();
        if (!cl.options.dataDir.empty()) engine::DataFolder::ClearOverride();
        if (std::string error = CheckOutputFiles(cl.options, dataFolder); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitBadArguments;
        }
    }
    // Snapshots go to a file of their own; asking for them without one is a bad command line.
    if (cl.options.snapshotFile.empty()) {
        const auto first = std::find_if(actions.begin(), actions.end(), [](const InputAction& a) {
            return a.kind == InputAction::Kind::Snapshot;
        });
        if (first != actions.end() || cl.options.snapshotAtEnd) {
            const std::string what =
                first != actions.end()
                    ? cl.options.inputFile + ":" + std::to_string(first->line) + ": snapshot"
                    : "--snapshot-at-end";
            std::fprintf(stderr, "%s needs --snapshot-file FILE\n", what.c_str());
            return kExitBadArguments;
        }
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
