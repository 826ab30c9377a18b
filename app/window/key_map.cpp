/*
 * Translates SDL key codes into the engine's key names, by arithmetic for letters, digits and F1
 * to F12 and by a table for the rest; DirectionKeys accepts SDL codes by way of the same names.
 */
#include "app/window/key_map.h"

namespace app::window {

std::optional<std::string> EngineKeyName(SDL_Keycode key) {
    // SDL's codes for letters and digits are their ASCII characters, the letters in lowercase, so
    // the distance from the first gives the name: SDLK_d is 3 past SDLK_a and becomes "D".
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9)
        return std::string("Alpha") + static_cast<char>('0' + (key - SDLK_0));
    // The codes F1 to F12 are consecutive; F5 is 4 past F1, and adding 1 gives "F5".
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return std::string("F").append(std::to_string(key - SDLK_F1 + 1));
    switch (key) {
        // The desktop's Escape is the device's Back key; the game knows both by this name.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return "Escape";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_LSHIFT:
            return "LeftShift";
        case SDLK_RSHIFT:
            return "RightShift";
        case SDLK_LCTRL:
            return "LeftControl";
        case SDLK_RCTRL:
            return "RightControl";
        case SDLK_LALT:
            return "LeftAlt";
        case SDLK_RALT:
            return "RightAlt";
        case SDLK_UP:
            return "UpArrow";
        case SDLK_DOWN:
            return "DownArrow";
        case SDLK_LEFT:
            return "LeftArrow";
        case SDLK_RIGHT:
            return "RightArrow";
        default:
            return std::nullopt;
    }
}

bool DirectionKeys::Key(SDL_Keycode key, bool down) {
    const std::optional<std::string> name = EngineKeyName(key);
    // A key without a name ends here as false, before the optional is read. The call with a string
    // goes to the base class's Key.
    return name && Key(*name, down);
}

}  // namespace app::window
