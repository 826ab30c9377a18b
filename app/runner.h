#pragma once
// The headless runner: sets up the log, the data folder and the application services, creates
// the engine, loads the first scene and steps fixed frames until the game quits or the run
// reaches its max time, feeding the input script in on the way.
//
// The first scene is built before frame 1, so input at time 0 meets it. Each frame: the script's
// actions due in the coming frame are queued, then Engine::Step() runs that frame (its input step
// delivers them), then the snapshots due in it are written. Frames are counted whole: frame n is
// at n / fps, and the run ends after the first frame that reaches --max-time.

#include <functional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/run_options.h"
#include "app/snapshot.h"

namespace app {

// Where the runner meets the game. Each hook is optional.
struct RunHooks {
    // Right after the engine is made: the systems of every library linked in, so that none
    // appears in the middle of a frame.
    std::function<void()> createSystems;
    // Before anything loads: the libraries' Register...Types() calls.
    std::function<void()> registerTypes;
    // The --ads settings, in order, before the first scene loads.
    std::function<void(const std::vector<std::string>& adSettings)> configureAds;
    // Loads or builds the first scene; false is an engine failure (logged by the hook).
    std::function<bool(const RunOptions& options)> loadFirstScene;
    // With --autoplay, once the first scene is there.
    std::function<void(const RunOptions& options)> startAutoplay;
    // The game's session state for snapshots; the runner adds the time scale and the scene.
    SessionState sessionState;
};

// The hooks `triform` itself runs with (app/wiring.cpp).
RunHooks DefaultRunHooks();

// Runs one headless session; the result is an ExitCode.
int RunHeadless(const RunOptions& options, const std::vector<InputAction>& script,
                const RunHooks& hooks);

// `triform play`: the same session in a window (app/window), stepped in real time and ending
// when the game quits, the window closes or --max-time is reached. Where no window can be
// opened it says why and runs headless instead; so does `play --headless`, without a word.
int RunPlay(const RunOptions& options, const std::vector<InputAction>& script,
            const RunHooks& hooks);

// Empty when no output file of the run (--snapshot-file, --log-json, --record, --screenshot)
// is the input script, another output, or a file the game keeps in `dataFolder` (the saves,
// the preferences, the ad settings, their damaged copies and temporaries), compared by the
// files the names resolve to; otherwise what is wrong, naming both.
std::string CheckOutputFiles(const RunOptions& options, const std::string& dataFolder);

// The whole program: command line, input script, run. What main() calls.
int Main(int argc, const char* const* argv);

}  // namespace app
