#pragma once
// What one run of `triform run` / `triform play` is asked to do, as the command line gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/application.h"

namespace app {

// The process's exit status; the README lists these.
enum ExitCode : int {
    kExitOk = 0,              // quit requested, or the run reached its max time
    kExitBadArguments = 2,    // the command line could not be used
    kExitBadInputScript = 3,  // the --input script is missing or malformed; nothing ran
    kExitEngineFailure = 4,   // the log file could not be opened, the first scene did not load...
};

enum class Command { Run, Play, Types, Validate };

// Without --max-time a headless run stops here (unscaled seconds), so a game that never quits
// cannot hang a script or CI job.
constexpr double kDefaultHeadlessMaxTime = 600.0;
constexpr int kDefaultFps = 60;
constexpr std::uint64_t kDefaultSeed = 20261223;

struct RunOptions {
    Command command = Command::Run;
    bool headless = false;  // --headless was given; `run` is headless either way
    std::string scenesDir;  // --scenes
    std::string scene;      // --scene; empty = the scene with build index 0
    std::string dataDir;    // --data-dir; empty = the usual data folder
    std::uint64_t seed = kDefaultSeed;
    int fps = kDefaultFps;          // fixed step = 1 / fps
    std::optional<double> maxTime;  // --max-time, unscaled seconds
    std::string inputFile;          // --input
    std::string logJson;            // --log-json
    bool quiet = false;             // console shows warnings and errors only
    engine::RuntimePlatform platform = engine::RuntimePlatform::Desktop;
    std::vector<std::string> adSettings;  // each --ads KEY=VALUE, in order
    bool autoplay = false;
    std::optional<double> chaos;  // --chaos (with --autoplay): game seconds of random play a level
    std::string screenshot;       // --screenshot (play): PNG of the last frame drawn
    std::string recordFile;       // --record (play): what the player did, as an input script
    int windowWidth = 1280;       // --window-size (play)
    int windowHeight = 720;
    std::string snapshotFile;  // --snapshot-file: where snapshot lines go
    // --snapshot-at-end: one snapshot when the run ends, with these objects
    bool snapshotAtEnd = false;
    std::vector<std::string> snapshotAtEndPaths;

    double fixedStep() const { return 1.0 / fps; }
    // The frame a run with no window ends with: the first whose unscaled time n / fps reaches
    // its max time (frame 1 for a max time under one step).
    std::uint64_t LastFrame() const;
    // A run with no window stops at --max-time, or at the default when none was given.
    double EffectiveMaxTime() const { return maxTime.value_or(kDefaultHeadlessMaxTime); }
};

}  // namespace app
