/*
 * Turns SDL key codes into engine key names, and the held state of direction keys into two axis
 * values. The switch and ranges in EngineKeyName decide which keys exist; the list of names is
 * built by running chosen codes through it, and IsEngineKeyName searches that list. A key event
 * given by code is first named and then follows the same path as one given by name, setting or
 * clearing one bit in held_. Axis values are worked out from those bits on demand, so there is no
 * second state to keep in step.
 */
#include "app/window/key_map.h"

namespace app::window {
namespace {

// The values double as bit positions in held_, so changing one moves both its arrow bit and its
// WASD bit.
enum Direction : unsigned { kLeft = 0, kRight = 1, kDown = 2, kUp = 3 };

// Bit of a direction key in DirectionKeys::held_, or -1. Arrows use bits 0-3, WASD bits 4-7.
int DirectionBit(std::string_view name) {
    struct Entry {
        std::string_view name;
        int bit;
    };
    static constexpr Entry kBits[] = {
        {"LeftArrow", kLeft}, {"RightArrow", kRight}, {"DownArrow", kDown}, {"UpArrow", kUp},
        {"A", 4 + kLeft},     {"D", 4 + kRight},      {"S", 4 + kDown},     {"W", 4 + kUp},
    };
    for (const Entry& e : kBits)
        if (e.name == name) return e.bit;
    return -1;
}

}  // namespace

std::optional<std::string> EngineKeyName(SDL_Keycode key) {
    // Works because SDL gives letters consecutive codes: SDLK_d is 3 past SDLK_a and becomes "D".
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9)
        return std::string("Alpha") + static_cast<char>('0' + (key - SDLK_0));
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

// Built on the first call and kept for the whole run, so the reference stays valid.
const std::vector<std::string>& EngineKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<SDL_Keycode> keys;
        for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k) keys.push_back(k);
        for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k) keys.push_back(k);
        for (SDL_Keycode k = SDLK_F1; k <= SDLK_F12; ++k) keys.push_back(k);
        // The Back key and the keypad's Enter are left out, as they would add "Escape" and
        // "Return" a second time.
        for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_SPACE, SDLK_RETURN, SDLK_TAB, SDLK_BACKSPACE,
                              SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT,
                              SDLK_RALT, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT})
            keys.push_back(k);
        std::vector<std::string> out;
        for (SDL_Keycode k : keys)
            if (auto name = EngineKeyName(k)) out.push_back(*name);
        return out;
    }();
    return names;
}

bool IsEngineKeyName(std::string_view name) {
    for (const auto& known : EngineKeyNames())
        if (known == name) return true;
    return false;
}

bool DirectionKeys::Key(SDL_Keycode key, bool down) {
    const std::optional<std::string> name = EngineKeyName(key);
    return name && Key(*name, down);
}

bool DirectionKeys::Key(std::string_view engineName, bool down) {
    const int bit = DirectionBit(engineName);
    if (bit < 0) return false;
    // Setting a bit that is already set changes nothing, so repeated key-down events do no harm.
    if (down)
        held_ |= 1u << bit;
    else
        held_ &= ~(1u << bit);
    return true;
}

void DirectionKeys::ReleaseAll() {
    held_ = 0;
}

DirectionKeys::Axes DirectionKeys::axes() const {
    // With W and UpArrow down, held_ has bits 7 and 3; letting go of W leaves bit 3, and vertical
    // stays 1.
    auto held = [this](unsigned d) { return (held_ & (1u << d)) || (held_ & (1u << (4 + d))); };
    auto axis = [&](unsigned negative, unsigned positive) {
        return (held(positive) ? 1.0f : 0.0f) - (held(negative) ? 1.0f : 0.0f);
    };
    return {axis(kLeft, kRight), axis(kDown, kUp)};
}

}  // namespace app::window
