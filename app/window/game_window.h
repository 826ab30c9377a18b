#pragma once
// The window of `triform play`: an SDL2 window with an OpenGL 2 context that steps the engine
// in real time and draws every frame, and turns the keyboard and mouse into engine input.
//
// Each pass of the loop: window events become input (keys by engine name, the direction keys
// also as the "Horizontal"/"Vertical" axes, a click on a button as a click on its object path,
// a click on an ad straight to the ad SDK); the real time since the last pass decides how many
// fixed frames run (at most kMaxStepsPerDraw); before each Engine::Step the feed hands that
// frame its input and `beforeStep` runs (the input script); then the 3D view, the UI and the ads
// are drawn from what the engine shows.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"

namespace app::window {

constexpr int kMaxStepsPerDraw = 4;

// Mesa's software rasteriser gives itself one thread per core the process may run on. With few
// cores the game's own thread takes one of them for part of each frame, and a rasteriser thread
// that waits for its core holds the whole frame up; with twice as many threads as cores the
// others share out its tiles meanwhile. Where the process may run on at most four cores and the
// user has not set LP_NUM_THREADS, sets it so (other drivers do not read it); must run before
// the first GL context is made. Gives the number of threads set, or 0 where it left it alone.
int ChooseRasterThreads();

// Each frame the GL driver takes and gives back a few large blocks of memory. By default the C
// library hands the top of the heap back to the system each time, and takes it again a page
// fault at a time on the next frame, on the thread that draws. The window keeps up to 256 MB it
// no longer uses, and takes blocks of up to 64 MB from the heap rather than mapping each anew;
// not where the user tunes the allocator (GLIBC_TUNABLES names it).
void KeepHeapBetweenFrames();

struct PlaySettings {
    double fixedStep = 1.0 / 60.0;
    std::optional<double> maxTime;  // unscaled seconds; none: until quit or the window closes
    // Where to write what the player did as an input script when the run ends; empty: nowhere.
    std::string recordFile;
    // Set when the recording could not be written (the writer logs the file and the reason).
    bool* recordFailed = nullptr;
};

enum class PlayEnd { Quit, WindowClosed, MaxTime };

class GameWindow {
  public:
    // Opens the window, or gives nullptr and the reason where none can be opened (no display,
    // SDL cannot start its video, no OpenGL context).
    static std::unique_ptr<GameWindow> Open(const std::string& title, int width, int height,
                                            std::string* whyNot);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    PlayEnd Run(engine::Engine& engine, const PlaySettings& settings,
                const std::function<void()>& beforeStep);

    // Draws what the engine shows now and writes it as a PNG; an empty string on success,
    // otherwise what went wrong.
    std::string Screenshot(const std::string& path);

  private:
    struct State;
    explicit GameWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace app::window
