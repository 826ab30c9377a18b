#include "app/window/game_window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <vector>

#include "app/window/ad_overlay.h"
#include "app/window/frame_clock.h"
#include "app/window/gl_scene.h"
#include "app/window/gl_ui.h"
#include "app/window/input_feed.h"
#include "app/window/key_map.h"
#include "app/window/png_writer.h"
#include "app/window/scene_view.h"
#include "app/window/ui_view.h"

#ifndef TRIFORM_UI_FONT
#define TRIFORM_UI_FONT ""
#endif

namespace app::window {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kTimeSlack = 1e-9;

bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// What a press of the left button landed on; the click happens when it is let go on the same.
struct Press {
    std::optional<AdClick> ad;
    std::optional<std::string> button;
    bool operator==(const Press& o) const {
        const bool sameAd = ad.has_value() == o.ad.has_value() &&
                            (!ad || (ad->action == o.ad->action && ad->adUnitId == o.ad->adUnitId));
        return sameAd && button == o.button;
    }
};

}  // namespace

struct GameWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    std::unique_ptr<GlScene> scene;
    std::unique_ptr<GlUi> ui;
    SceneBuilder builder;
    SceneFrame frame;
    // What the player saw last: clicks are decided against it.
    std::vector<UiElement> elements;
    AdOverlay ads;
    float mouseX = -1, mouseY = -1;
    std::optional<Press> press;
    InputFeed feed;
    DirectionKeys directions;
    DirectionKeys::Axes axes;
    double lastDraw = 0;

    ~State() {
        ui.reset();
        scene.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Press PressAt(float x, float y) const {
        Press p;
        p.ad = AdClickAt(ads, x, y);
        if (!p.ad) p.button = ClickTarget(elements, x, y);
        return p;
    }

    void SendAxes() {
        const DirectionKeys::Axes now = directions.axes();
        if (now.horizontal != axes.horizontal) feed.Axis("Horizontal", now.horizontal);
        if (now.vertical != axes.vertical) feed.Axis("Vertical", now.vertical);
        axes = now;
    }

    // False when the window was closed.
    bool HandleEvents() {
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        // Keys let go in another window would otherwise stay held here.
                        feed.ReleaseAllKeys();
                        directions.ReleaseAll();
                        SendAxes();
                        press.reset();
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    if (e.key.repeat) break;
                    const bool down = e.type == SDL_KEYDOWN;
                    if (auto name = EngineKeyName(e.key.keysym.sym)) feed.Key(*name, down);
                    if (directions.Key(e.key.keysym.sym, down)) SendAxes();
                    break;
                }
                case SDL_MOUSEMOTION:
                    mouseX = static_cast<float>(e.motion.x);
                    mouseY = static_cast<float>(e.motion.y);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        press =
                            PressAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && press) {
                        const Press release =
                            PressAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        if (release == *press) {
                            if (press->ad)
                                Apply(engine::ads::AdSdk::Instance(), *press->ad);
                            else if (press->button)
                                feed.Click(*press->button);
                        }
                        press.reset();
                    }
                    break;
                default:
                    break;
            }
        }
        return open;
    }

    void Draw() {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
        builder.Build(static_cast<float>(pw) / static_cast<float>(ph), frame);
        scene->Draw(frame, pw, ph);

        const UiScreen screen = UiScreen::ForWindow(static_cast<float>(w), static_cast<float>(h));
        elements = CollectUi(screen);
        ads = LayoutAds(engine::ads::AdSdk::Instance(), screen);
        UiFrame uiFrame;
        uiFrame.windowWidth = w;
        uiFrame.windowHeight = h;
        uiFrame.pixelWidth = pw;
        uiFrame.pixelHeight = ph;
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
        uiFrame.seconds = lastDraw > 0 ? static_cast<float>(now - lastDraw) : 1.0f / 60.0f;
        lastDraw = now;
        uiFrame.elements = &elements;
        uiFrame.ads = &ads;
        if (!AdClickAt(ads, mouseX, mouseY))
            uiFrame.hovered = ClickTarget(elements, mouseX, mouseY);
        ui->Draw(uiFrame);
    }
};

GameWindow::GameWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
GameWindow::~GameWindow() = default;

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& title, std::string* whyNot) {
    auto fail = [whyNot](std::string why) {
        if (whyNot) *whyNot = std::move(why);
        return nullptr;
    };
    // An explicit SDL_VIDEODRIVER knows where it draws; otherwise there must be a desktop.
    if (!HasEnv("SDL_VIDEODRIVER") && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY"))
        return fail("DISPLAY is not set");
    SDL_SetMainReady();
    // With only an X display named, SDL should not go looking for others: it would print
    // Wayland's complaints, and end up drawing off screen where the X server cannot be reached.
    const bool chosen = HasEnv("SDL_VIDEODRIVER");
    if (!chosen && !HasEnv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL cannot start its video: ") + SDL_GetError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("SDL found no display, only its " + driver + " driver");
    }
    auto state = std::make_unique<State>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    state->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) return fail(std::string("no window: ") + SDL_GetError());
    state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) return fail(std::string("no OpenGL context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(state->window, state->context);
    state->vsync = SDL_GL_SetSwapInterval(1) == 0;
    state->scene = std::make_unique<GlScene>();
    state->ui = std::make_unique<GlUi>(TRIFORM_UI_FONT);
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(state)));
}

PlayEnd GameWindow::Run(engine::Engine& engine, const PlaySettings& settings,
                        const std::function<void()>& beforeStep) {
    State& s = *state_;
    FrameClock clock(settings.fixedStep, kMaxStepsPerDraw);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    auto reachedMax = [&] {
        return settings.maxTime && engine.unscaledTime() + kTimeSlack >= *settings.maxTime;
    };
    for (;;) {
        if (!s.HandleEvents()) return PlayEnd::WindowClosed;
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const int steps = clock.Advance(static_cast<double>(now - last) / frequency);
        last = now;
        for (int i = 0; i < steps && !engine.quitRequested() && !reachedMax(); ++i) {
            s.feed.QueueForFrame();
            if (beforeStep) beforeStep();
            engine.Step();
        }
        if (engine.quitRequested()) return PlayEnd::Quit;
        if (reachedMax()) return PlayEnd::MaxTime;
        s.Draw();
        SDL_GL_SwapWindow(s.window);
        // Without vertical sync nothing else paces the loop.
        if (!s.vsync && steps == 0) SDL_Delay(1);
    }
}

std::string GameWindow::Screenshot(const std::string& path) {
    State& s = *state_;
    s.Draw();
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(s.window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return "the window has no pixels";
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(pw) * ph * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL's rows start at the bottom; a PNG's at the top. The window has no see-through.
    std::vector<std::uint8_t> rgba(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(pw) * 4;
    for (int y = 0; y < ph; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(ph - 1 - y) * row], row,
                    &rgba[static_cast<std::size_t>(y) * row]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return WritePng(path, pw, ph, rgba);
}

}  // namespace app::window
