#include "app/window/game_window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/window/ad_overlay.h"
#include "app/window/audio_mixer.h"
#include "app/window/frame_clock.h"
#include "app/window/frame_look.h"
#include "app/window/gl_scene.h"
#include "app/window/gl_ui.h"
#include "app/window/hud_keys.h"
#include "app/window/input_feed.h"
#include "app/window/key_map.h"
#include "app/window/scene_view.h"
#include "app/window/ui_view.h"
#include "engine/audio/wav.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/preferences.h"
#include "engine/services/text_file.h"

#ifndef TRIFORM_UI_FONT
#define TRIFORM_UI_FONT ""
#endif

namespace app::window {
namespace {

constexpr double kTimeSlack = 1e-9;
// The smallest window the UI stays readable in: its smallest texts are some 10 pixels high.
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A list of durations in seconds, with its percentiles.
struct DrawTimes {
    std::vector<double> seconds;

    // Over the last `last` frames, or all of them.
    double Percentile(double share, std::size_t last = SIZE_MAX) const {
        if (seconds.empty()) return 0;
        const std::size_t from = seconds.size() > last ? seconds.size() - last : 0;
        std::vector<double> sorted(seconds.begin() + static_cast<std::ptrdiff_t>(from),
                                   seconds.end());
        const std::size_t at = std::min(
            sorted.size() - 1, static_cast<std::size_t>(share * (sorted.size() - 1) + 0.5));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                         sorted.end());
        return sorted[at];
    }
};

// The speakers: an SDL audio device fed from the mixer a few frames ahead, without a thread of
// our own. Where there is no device the game plays on in silence.
class Speakers {
  public:
    static constexpr int kRate = 48000;

    Speakers() : mixer_(kRate, [this](const engine::AudioClip& c) { return WavSamples(c); }) {}
    ~Speakers() {
        if (device_) SDL_CloseAudioDevice(device_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Open() {
        // Without a sound card or sound server SDL's ALSA probing only prints pages of errors.
        if (!HasEnv("SDL_AUDIODRIVER") && !SoundServerOrCard()) {
            engine::Log::Info("play: no sound (no audio device)");
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine::Log::Info(std::string("play: no sound (") + SDL_GetError() + ")");
            return;
        }
        started_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            engine::Log::Info(std::string("play: no sound (") + SDL_GetError() + ")");
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }

    // Tops the device's queue up to a little ahead of now.
    void Feed() {
        if (!device_) return;
        mixer_.SetVolumes(Volume("MusicVolume"), Volume("EffectsVolume"));
        mixer_.SetVoices(CollectVoices(), AudioHeld());
        constexpr int kAhead = kRate / 16;  // 62.5 ms
        const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
        if (queued >= kAhead) return;
        buffer_.clear();
        mixer_.Render(buffer_, kAhead - queued);
        SDL_QueueAudio(device_, buffer_.data(),
                       static_cast<Uint32>(buffer_.size() * sizeof(float)));
    }

  private:
    static bool SoundServerOrCard() {
        std::error_code ec;
        if (HasEnv("PULSE_SERVER") || std::filesystem::exists("/dev/snd", ec)) return true;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        const std::filesystem::path dir(runtime);
        return std::filesystem::exists(dir / "pulse" / "native", ec) ||
               std::filesystem::exists(dir / "pipewire-0", ec);
    }

    static float Volume(const char* key) {
        return static_cast<float>(std::clamp(engine::PlayerPrefs::GetInt(key, 100), 0, 100)) / 100;
    }

    // A WAV clip as mono floats at the mixer's rate, from what the asset read; resampled once.
    const std::vector<float>* WavSamples(const engine::AudioClip& clip) {
        auto [it, fresh] = wavs_.try_emplace(clip.sound);
        if (fresh && clip.sound)
            it->second = engine::Resample(clip.sound->samples, clip.sound->rate, kRate);
        return &it->second;
    }

    AudioMixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    std::vector<float> buffer_;
    // Keyed by the sound itself, held, so an address is never taken for another sound.
    std::map<std::shared_ptr<const engine::WavSound>, std::vector<float>> wavs_;
};

// What the player did, as an input script that replays it: every change queued for a frame
// (from the window or from --input) is written half a step before that frame's time, so the
// replay delivers it in the same frame however the times are rounded.
class SessionRecorder {
  public:
    SessionRecorder(const engine::Engine& engine, double step) : engine_(engine), step_(step) {}

    // `dialogUp`: the consent dialog is on the screen as the session ends.
    bool Write(const std::string& file, bool dialogUp) const {
        std::string text =
            "# What a player did in `triform play`; replay it with `triform run --input` and the "
            "same --seed, --fps and --scene.\n";
        text += lines_;
        // Here the dialog waits for the player, in a replay only for a script that answers it:
        // an answer past the last frame keeps it up there as long as it was here.
        if (dialogUp && !answersConsent_) {
            text += "# The consent dialog was still up when the session ended.\n";
            text += Time() + " consent close\n";
        }
        return engine::TextFile::Write(file, text);
    }

    void Add(const engine::Input::Queued& q) {
        lines_ += Time();
        lines_ += ' ';
        lines_ += q.kind;
        if (!q.name.empty()) {
            lines_ += ' ';
            lines_ += q.name;
        }
        if (std::string_view(q.kind) == "axis") {
            char value[32];
            std::snprintf(value, sizeof value, " %.9g", static_cast<double>(q.value));
            lines_ += value;
        }
        lines_ += '\n';
        answersConsent_ = answersConsent_ || std::string_view(q.kind) == "consent";
    }

  private:
    // What is queued now is queued before the step of frame frameCount() + 1.
    std::string Time() const {
        const double at = (static_cast<double>(engine_.frameCount()) + 0.5) * step_;
        char time[32];
        std::snprintf(time, sizeof time, "%.6f", at);
        return time;
    }

    const engine::Engine& engine_;
    double step_;
    std::string lines_;
    bool answersConsent_ = false;
};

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
    // Shortest time between two presents: the display's refresh with vertical sync, the fixed
    // step without. A swap that does not wait (many virtual displays claim vsync and ignore it)
    // is topped up with a sleep, so the loop never spins.
    double minPresent = 1.0 / 60.0;
    DrawTimes drawTimes;  // from one present to the next, for frames drawn one after the other
    DrawTimes drawWork;   // building and drawing each frame drawn, up to the swap
    std::size_t framesSkipped = 0;  // passes that showed what the last frame drawn showed
    double lastPresent = 0;         // when the last frame drawn was presented
    FramePacer pacer;               // keeps the loop's passes minPresent apart, on a steady beat
    bool drewLast = false;
    std::size_t framesDrawn = 0;
    std::uint64_t lastLook = 0;  // what the last frame drawn showed, as a hash
    bool redraw = true;          // the window was uncovered or resized: draw whatever it shows
    bool overlay = false;        // F3: frames a second and frame times over the game
    bool focused = true;
    HudKeys hudKeys{DefaultHudBindings()};
    Speakers speakers;
    std::vector<SDL_GameController*> pads;
    engine::Vector2 stick{};  // the first gamepad's left stick, dead zone applied
    std::unique_ptr<GlScene> scene;
    std::unique_ptr<GlUi> ui;
    SceneBuilder builder;
    SceneFrame frame;
    // What the player saw last: clicks are decided against it.
    std::vector<UiElement> elements;
    AdOverlay ads;
    UiScreen screen = UiScreen::ForWindow(1280, 720);  // as last drawn
    float mouseX = -1, mouseY = -1;
    std::optional<Press> press;
    InputFeed feed;
    DirectionKeys directions;
    DirectionKeys::Axes axes;
    double lastDraw = 0;

    ~State() {
        for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
        ui.reset();
        scene.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Press PressAt(float x, float y) const {
        Press p;
        p.ad = AdClickAt(ads, x, y);
        if (!p.ad) p.button = ClickTarget(elements, x, y);
        return p;
    }

    void SendAxes() {
        DirectionKeys::Axes now = directions.axes();
        // The keys win over the stick while any of them is held.
        if (now.horizontal == 0 && now.vertical == 0) now = {stick.x, stick.y};
        if (now.horizontal != axes.horizontal) feed.Axis("Horizontal", now.horizontal);
        if (now.vertical != axes.vertical) feed.Axis("Vertical", now.vertical);
        axes = now;
    }

    // Every change on its way to the game, from the keyboard, a gamepad or --input: a key that
    // goes down also clicks the shown button bound to it, the window's own keys act on the
    // window, and a recorder hears it all. A script's keys thus act as the keyboard's. While an
    // ad or the consent dialog covers the game, a key presses its buttons and nothing under it.
    void Queued(const engine::Input::Queued& q, SessionRecorder* recorder) {
        if (recorder) recorder->Add(q);
        if (std::string_view(q.kind) != "key-down") return;
        if (WindowKeyFor(q.name) == WindowKey::FrameTimes) {
            overlay = !overlay;
            engine::Log::Info(overlay ? "play: frame times shown" : "play: frame times hidden");
        }
        if (auto ad = AdKeyAt(LayoutAds(engine::ads::AdSdk::Instance(), screen), q.name)) {
            Apply(*ad);
            return;
        }
        if (auto button = hudKeys.ButtonFor(q.name, elements)) engine::Input::QueueClick(*button);
    }

    // A key or a gamepad button of the player's. What covers the game owns the keys: there a
    // key going down presses the cover's button bound to it, or nothing, and never reaches the
    // game (nor the recording, which holds the ad action instead). Keys going up always do, so
    // nothing stays held.
    void PlayerKey(const std::string& name, bool down) {
        if (down)
            if (auto ad = AdKeyAt(LayoutAds(engine::ads::AdSdk::Instance(), screen), name)) {
                Apply(*ad);
                return;
            }
        feed.Key(name, down);
    }

    void StickMoved(int axis, Sint16 value) {
        constexpr float kDeadZone = 0.2f;
        float v = static_cast<float>(value) / 32767.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        if (std::abs(v) < kDeadZone) v = 0;
        if (axis == SDL_CONTROLLER_AXIS_LEFTX) stick.x = v;
        if (axis == SDL_CONTROLLER_AXIS_LEFTY) stick.y = -v;  // SDL's y points down
        SendAxes();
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
                        // The game holds still while the player is elsewhere.
                        focused = false;
                    }
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        redraw = true;
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    if (e.key.repeat) break;
                    const bool down = e.type == SDL_KEYDOWN;
                    const bool covered = down && engine::ads::AdSdk::Instance().IsCovering();
                    if (auto name = EngineKeyName(e.key.keysym.sym)) PlayerKey(*name, down);
                    // Under an ad the direction keys steer nothing either.
                    if (!covered && directions.Key(e.key.keysym.sym, down)) SendAxes();
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                        pads.push_back(pad);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    if (auto name = GamepadKeyName(e.cbutton.button))
                        PlayerKey(*name, e.type == SDL_CONTROLLERBUTTONDOWN);
                    break;
                case SDL_CONTROLLERAXISMOTION:
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                        e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                        StickMoved(e.caxis.axis, e.caxis.value);
                    break;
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
                                Apply(*press->ad);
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

    // Builds what the player would see now and draws it; unless `always`, only when it differs
    // from the last frame drawn (an idle menu costs next to nothing). True when it drew.
    bool Draw(bool always) {
        const double started = Now();
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return false;
        builder.Build(static_cast<float>(pw) / static_cast<float>(ph), frame);

        screen = UiScreen::ForWindow(static_cast<float>(w), static_cast<float>(h));
        elements = CollectUi(screen);
        for (UiElement& e : elements)
            if (e.isButton)
                if (auto key = hudKeys.KeyFor(e.path)) e.keyHint = HudKeys::Label(*key);
        ads = LayoutAds(engine::ads::AdSdk::Instance(), screen);
        for (AdButton& b : ads.buttons) b.keyHint = HudKeys::Label(b.key);
        std::vector<PixelRect> banners;
        for (const AdBanner& b : ads.banners) banners.push_back(b.rect);
        KeepWorldBarsClear(elements, banners);
        UiFrame uiFrame;
        uiFrame.windowWidth = w;
        uiFrame.windowHeight = h;
        uiFrame.pixelWidth = pw;
        uiFrame.pixelHeight = ph;
        uiFrame.elements = &elements;
        uiFrame.ads = &ads;
        if (overlay) uiFrame.overlay = OverlayText();
        if (!AdClickAt(ads, mouseX, mouseY))
            uiFrame.hovered = ClickTarget(elements, mouseX, mouseY);

        const std::uint64_t look = LookOf(frame, uiFrame);
        if (!always && look == lastLook) {
            ++framesSkipped;
            return false;
        }
        lastLook = look;
        const double now = Now();
        uiFrame.seconds = lastDraw > 0 ? static_cast<float>(now - lastDraw) : 1.0f / 60.0f;
        lastDraw = now;
        // A shade over the whole window is cheaper taken on by the scene than blended over it.
        const std::optional<std::size_t> shade =
            ScreenShade(elements, static_cast<float>(w), static_cast<float>(h));
        uiFrame.shadeInScene = scene->Draw(
            frame, pw, ph, shade ? elements[*shade].imageColor : engine::Color{0, 0, 0, 0});
        ui->Draw(uiFrame);
        drawWork.seconds.push_back(Now() - started);
        return true;
    }

    static double Now() {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    // Presents the frame if one was drawn, then sleeps until the next pass is due, the shortest
    // present time after the last one was due. Only the times between two frames drawn one after
    // the other are counted.
    void Present(bool drew) {
        if (drew) SDL_GL_SwapWindow(window);
        double now = Now();
        if (pacer.Wait(minPresent)) now = Now();
        if (drew) {
            if (drewLast) drawTimes.seconds.push_back(now - lastPresent);
            lastPresent = now;
            ++framesDrawn;
        }
        drewLast = drew;
    }

    // The last two seconds or so, so that it follows what the player sees now.
    std::string OverlayText() const {
        constexpr std::size_t kRecent = 120;
        const std::size_t n = drawTimes.seconds.size();
        const std::size_t from = n > kRecent ? n - kRecent : 0;
        double sum = 0;
        for (std::size_t i = from; i < n; ++i) sum += drawTimes.seconds[i];
        const double mean = n > from ? sum / static_cast<double>(n - from) : 0;
        char text[96];
        std::snprintf(text, sizeof text, "%.0f fps  %.1f ms  p95 %.1f ms%s",
                      mean > 0 ? 1.0 / mean : 0.0, mean * 1000.0,
                      drawTimes.Percentile(0.95, kRecent) * 1000.0, vsync ? "  vsync" : "");
        return text;
    }

    // The frames drawn and the time their drawing took (building the frame and issuing it, up
    // to the swap), the passes skipped because nothing had changed, and, when frames were drawn
    // one after the other, the time from one present to the next.
    void LogDrawTimes() const {
        char text[256];
        int n = std::snprintf(text, sizeof text,
                              "play: %zu frames drawn, %zu skipped as unchanged; drawing took "
                              "median %.2f ms, 95th percentile %.2f ms",
                              framesDrawn, framesSkipped, drawWork.Percentile(0.5) * 1000.0,
                              drawWork.Percentile(0.95) * 1000.0);
        if (!drawTimes.seconds.empty() && n > 0 && static_cast<std::size_t>(n) < sizeof text)
            std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                          "; presented every %.2f ms (median)", drawTimes.Percentile(0.5) * 1000.0);
        engine::Log::Info(text);
    }
};

GameWindow::GameWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
GameWindow::~GameWindow() = default;

int ChooseRasterThreads() {
    constexpr const char* kName = "LP_NUM_THREADS";
    if (std::getenv(kName)) return 0;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 0;
    const int cores = CPU_COUNT(&cpus);
    if (cores < 1 || cores > 4) return 0;
    const int threads = 2 * cores;
    setenv(kName, std::to_string(threads).c_str(), 0);
    return threads;
}

void KeepHeapBetweenFrames() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.")) return;
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& title, int width, int height,
                                             std::string* whyNot) {
    auto fail = [whyNot](std::string why) {
        if (whyNot) *whyNot = std::move(why);
        return nullptr;
    };
    // An explicit SDL_VIDEODRIVER knows where it draws; otherwise there must be a desktop.
    if (!HasEnv("SDL_VIDEODRIVER") && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY"))
        return fail("DISPLAY is not set");
    SDL_SetMainReady();
    KeepHeapBetweenFrames();
    if (const int threads = ChooseRasterThreads(); threads > 0)
        engine::Log::Info("play: LP_NUM_THREADS set to " + std::to_string(threads) + " for " +
                          std::to_string(threads / 2) +
                          " cores (Mesa's software renderer reads it; set it to choose otherwise)");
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
    if (width < kMinWidth || height < kMinHeight) {
        const int w = std::max(width, kMinWidth), h = std::max(height, kMinHeight);
        engine::Log::Warning("play: the window is at least " + std::to_string(kMinWidth) + "x" +
                             std::to_string(kMinHeight) + "; " + std::to_string(width) + "x" +
                             std::to_string(height) + " opens as " + std::to_string(w) + "x" +
                             std::to_string(h));
        width = w;
        height = h;
    }
    auto state = std::make_unique<State>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    state->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) return fail(std::string("no window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(state->window, kMinWidth, kMinHeight);
    state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) return fail(std::string("no OpenGL context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(state->window, state->context);
    state->vsync = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(state->window);
    const int refresh =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    state->minPresent = state->vsync ? 1.0 / (refresh > 0 ? refresh : 60) : 0.0;
    state->scene = std::make_unique<GlScene>();
    state->ui = std::make_unique<GlUi>(TRIFORM_UI_FONT);
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(state)));
}

PlayEnd GameWindow::Run(engine::Engine& engine, const PlaySettings& settings,
                        const std::function<void()>& beforeStep) {
    State& s = *state_;
    if (!s.vsync) s.minPresent = settings.fixedStep;
    engine::ads::AdSdk::Instance().SetConsentWaitsForAnswer(true);
    s.hudKeys = HudKeys::FromPreferences(engine::Application::platform() ==
                                         engine::RuntimePlatform::Android);
    // A gamepad is welcome but not needed: without the subsystem the keyboard still works.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.speakers.Open();
    FrameClock clock(settings.fixedStep, kMaxStepsPerDraw);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    auto reachedMax = [&] {
        return settings.maxTime && engine.unscaledTime() + kTimeSlack >= *settings.maxTime;
    };
    std::optional<SessionRecorder> recorder;
    if (!settings.recordFile.empty()) recorder.emplace(engine, settings.fixedStep);
    engine::Input::SetQueueListener([&s, &recorder](const engine::Input::Queued& q) {
        s.Queued(q, recorder ? &*recorder : nullptr);
    });
    auto end = [&](PlayEnd how) {
        engine::Input::SetQueueListener({});
        s.LogDrawTimes();
        if (recorder) {
            const auto cover = engine::ads::AdSdk::Instance().Covering();
            if (recorder->Write(settings.recordFile,
                                cover && cover->kind == engine::ads::AdKind::ConsentDialog))
                engine::Log::Info("play: session recorded to " + settings.recordFile);
            else if (settings.recordFailed)
                *settings.recordFailed = true;
            recorder.reset();
        }
        return how;
    };
    for (;;) {
        if (!s.HandleEvents()) return end(PlayEnd::WindowClosed);
        if (!s.focused) {
            // Nothing runs and nothing is owed while the window is in the background.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const int steps = clock.Advance(static_cast<double>(now - last) / frequency);
        last = now;
        for (int i = 0; i < steps && !engine.quitRequested() && !reachedMax(); ++i) {
            s.feed.QueueForFrame();
            if (beforeStep) beforeStep();
            engine.Step();
        }
        if (engine.quitRequested()) return end(PlayEnd::Quit);
        if (reachedMax()) return end(PlayEnd::MaxTime);
        const bool drew = s.Draw(s.redraw);
        s.redraw = false;
        s.speakers.Feed();
        s.Present(drew);
    }
}

std::string GameWindow::Screenshot(const std::string& path) {
    State& s = *state_;
    s.Draw(true);
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(s.window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return "the window has no pixels";
    return SaveFramebuffer(path, pw, ph);
}

}  // namespace app::window
