#include "app/window/key_map.h"

namespace app::window {
namespace {

enum Direction : unsigned { kLeft = 0, kRight = 1, kDown = 2, kUp = 3 };

// Bit of a direction key in DirectionKeys::held_, or -1. Arrows use bits 0-3, WASD bits 4-7.
int DirectionBit(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return kLeft;
        case SDLK_RIGHT:
            return kRight;
        case SDLK_DOWN:
            return kDown;
        case SDLK_UP:
            return kUp;
        case SDLK_a:
            return 4 + kLeft;
        case SDLK_d:
            return 4 + kRight;
        case SDLK_s:
            return 4 + kDown;
        case SDLK_w:
            return 4 + kUp;
        default:
            return -1;
    }
}

}  // namespace

std::optional<std::string> EngineKeyName(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9)
        return "Alpha" + std::string(1, static_cast<char>('0' + (key - SDLK_0)));
    if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(key - SDLK_F1 + 1);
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
    const int bit = DirectionBit(key);
    if (bit < 0) return false;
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
    auto held = [this](unsigned d) { return (held_ & (1u << d)) || (held_ & (1u << (4 + d))); };
    auto axis = [&](unsigned negative, unsigned positive) {
        return (held(positive) ? 1.0f : 0.0f) - (held(negative) ? 1.0f : 0.0f);
    };
    return {axis(kLeft, kRight), axis(kDown, kUp)};
}

}  // namespace app::window
