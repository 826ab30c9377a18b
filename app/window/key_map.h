#pragma once
// The keyboard as the game reads it: SDL's key codes become the engine's key names
// ("Escape", "Space", "W", "LeftShift", "UpArrow", ...; engine/core/input.h), and the arrow and
// WASD keys also drive the "Horizontal" and "Vertical" axes by the engine's rule.

#include <SDL_keycode.h>

#include <optional>
#include <string>

#include "engine/core/input.h"

namespace app::window {

// The engine's name for a key, or nothing for keys the game has no name for.
std::optional<std::string> EngineKeyName(SDL_Keycode key);

// The engine's direction keys, pressed by SDL key as well as by name.
class DirectionKeys : public engine::DirectionKeys {
  public:
    using engine::DirectionKeys::Key;
    // True when the key is a direction key (and so may have moved an axis).
    bool Key(SDL_Keycode key, bool down);
};

}  // namespace app::window
