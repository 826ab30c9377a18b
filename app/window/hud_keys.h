#pragma once
// Keys for the on-screen buttons. Every button whose name has one of the words below can be
// pressed with that word's key, and the key is shown on the button: "Fire" with F, "Gun Bring"
// with G, "To Deer" with 2. A press clicks the first shown, pressable button bound to the key,
// exactly as a mouse click on it would.
//
// The bindings are preferences: "key.<word>" holds the engine name of the key for that word
// ("key.Fire" = "J"), an empty text unbinds it. On the Android platform Escape stays the
// device's Back key and presses no button.
//
// A gamepad (SDL's game controller mapping) presses the same keys: A Space, B Escape, X F,
// Y G, right shoulder R, left shoulder Tab, Start Escape, the d-pad 1 to 4; its left stick
// moves the "Horizontal"/"Vertical" axes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/ui_view.h"

namespace app::window {

struct HudBinding {
    std::string word;  // matched against the button's own name, word by word, case ignored
    std::string key;   // the engine's key name
};

// The default table, in the order the words are tried.
const std::vector<HudBinding>& DefaultHudBindings();

class HudKeys {
  public:
    // The defaults with the "key.<word>" preferences over them; `android`: Escape binds nothing.
    static HudKeys FromPreferences(bool android);
    explicit HudKeys(std::vector<HudBinding> bindings) : bindings_(std::move(bindings)) {}

    // The key that presses a button of this object path, if its name has a bound word.
    std::optional<std::string> KeyFor(std::string_view path) const;
    // The button a press of `key` clicks among what is shown: the first pressable button
    // bound to it.
    std::optional<std::string> ButtonFor(std::string_view key,
                                         const std::vector<UiElement>& elements) const;
    // Short text for the key, as drawn on a button ("Space" -> "Spc", "Alpha2" -> "2").
    static std::string Label(std::string_view key);

  private:
    std::vector<HudBinding> bindings_;
};

// The window's own keys, which act on the window whether they come from the keyboard or from
// an input script (they still reach the game as well): F3 shows or hides the frame times.
enum class WindowKey { None, FrameTimes };
WindowKey WindowKeyFor(std::string_view key);

// The engine's key name for a gamepad button (SDL_GameControllerButton), if it has one.
std::optional<std::string> GamepadKeyName(int button);

}  // namespace app::window
