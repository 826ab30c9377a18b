#pragma once
// Input state for one frame. Keys are named ("Escape" is the device's Back key, "Space", "W",
// "LeftShift", ...); axes are named too ("Horizontal", "Vertical", or a joystick's own names).
// Changes queued between frames take effect in the next frame's input step, so "pressed this
// frame" and "released this frame" hold for exactly one frame.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input {
  public:
    static bool GetKey(std::string_view key);      // held this frame
    static bool GetKeyDown(std::string_view key);  // went down this frame
    static bool GetKeyUp(std::string_view key);    // went up this frame
    static float GetAxis(std::string_view axis);   // 0 when never set

    // Queued for the next input step (scripts, the window front end, tests).
    static void QueueKey(std::string_view key, bool down);
    static void QueueAxis(std::string_view axis, float value);
    // A click on a UI element by object path; delivered in the input step to the click handler.
    static void QueueClick(std::string_view path);
    // The UI layer handles clicks; without a handler a click is logged as ignored.
    static void SetClickHandler(std::function<void(const std::string& path)> handler);

    // What the player does to what the ad service shows: close the full-screen ad or dialog
    // that covers the game, click it (or, with an ad unit, that banner), or answer the consent
    // dialog ("yes", "no", or "close" for shutting it unanswered). Delivered in the input step
    // to the ad handler, in order with the other input; without a handler it is logged as
    // ignored.
    enum class AdAction { Close, Click, Consent };
    static void QueueAd(AdAction action, std::string_view detail = {});
    static void SetAdHandler(std::function<void(AdAction, const std::string& detail)> handler);
    // What input scripts call the ad actions: "ad-close", "ad-click", "consent".
    static const char* AdActionName(AdAction action);

    // Hears every change as it is queued, whoever queues it (a recorder of sessions). Empty:
    // none. `kind` is "key-down", "key-up", "axis", "click" or an ad action's name, as input
    // scripts write them; `name` is the key, axis, object path or the ad action's detail.
    struct Queued {
        const char* kind;
        const std::string& name;
        float value;
    };
    static void SetQueueListener(std::function<void(const Queued&)> listener);

    // The engine's input step.
    static void BeginFrame();
    static void Reset();
};

// Every key name the game knows, letters and digits first: what input scripts may name and what
// a front end maps its keyboard onto. Names compare with case.
const std::vector<std::string>& KeyNames();
bool IsKeyName(std::string_view name);

// The direction keys, the arrows and WASD, drive the "Horizontal" and "Vertical" axes the way a
// joystick would: this holds which of them are down and turns that into axis values, -1, 0 or 1
// along each axis, 0 while both opposite keys are held. The keyboard and input scripts share it.
class DirectionKeys {
  public:
    struct Axes {
        float horizontal = 0.0f;
        float vertical = 0.0f;
        bool operator==(const Axes&) const = default;
    };

    // True when `key` (a key name) is a direction key, and so may have moved an axis.
    bool Key(std::string_view key, bool down);
    void ReleaseAll();
    Axes axes() const;

  private:
    // Left, right, down, up; arrows and WASD are counted apart so that releasing one of two
    // keys held for the same direction keeps the direction.
    unsigned held_ = 0;
};

}  // namespace engine
