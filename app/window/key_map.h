#pragma once
// Keyboard names as the game reads them: SDL's key codes become the engine's key names
// ("Escape", "Space", "W", "LeftShift", "UpArrow", ...), and the arrow and WASD keys also drive
// the "Horizontal" and "Vertical" axes the way a joystick would.

#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::window {

// The engine's name for a key, or nothing for keys the game has no name for.
std::optional<std::string> EngineKeyName(SDL_Keycode key);
// Every name EngineKeyName gives, letters and digits first; what input scripts may name.
const std::vector<std::string>& EngineKeyNames();
bool IsEngineKeyName(std::string_view name);

// Holds which direction keys are down and turns them into axis values: -1, 0 or 1 along each
// axis, 0 while both opposite keys are held.
class DirectionKeys {
  public:
    struct Axes {
        float horizontal = 0.0f;
        float vertical = 0.0f;
        bool operator==(const Axes&) const = default;
    };

    // True when the key is a direction key (and so may have moved an axis). By SDL key, or by
    // the engine's name for it (input scripts), under one rule.
    bool Key(SDL_Keycode key, bool down);
    bool Key(std::string_view engineName, bool down);
    void ReleaseAll();
    Axes axes() const;

  private:
    // Left, right, down, up; arrows and WASD are counted apart so that releasing one of two
    // keys held for the same direction keeps the direction.
    unsigned held_ = 0;
};

}  // namespace app::window
