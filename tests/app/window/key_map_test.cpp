#include "app/window/key_map.h"

#include <gtest/gtest.h>

#include <set>

using namespace app::window;

namespace {

TEST(EngineKeyName, NamesKeysTheWayScriptsDo) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_ESCAPE, "Escape"},
        {SDLK_AC_BACK, "Escape"},
        {SDLK_SPACE, "Space"},
        {SDLK_w, "W"},
        {SDLK_a, "A"},
        {SDLK_z, "Z"},
        {SDLK_LSHIFT, "LeftShift"},
        {SDLK_RSHIFT, "RightShift"},
        {SDLK_UP, "UpArrow"},
        {SDLK_LEFT, "LeftArrow"},
        {SDLK_RETURN, "Return"},
        {SDLK_KP_ENTER, "Return"},
        {SDLK_0, "Alpha0"},
        {SDLK_9, "Alpha9"},
        {SDLK_F1, "F1"},
        {SDLK_F12, "F12"},
    };
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EngineKeyName(key), std::optional<std::string>(name));
    }
    EXPECT_EQ(EngineKeyName(SDLK_PRINTSCREEN), std::nullopt);
    EXPECT_EQ(EngineKeyName(SDLK_KP_5), std::nullopt);
}

// The keyboard names keys only by the engine's names, and every engine name has a key.
TEST(EngineKeyName, GivesExactlyTheEngineKeyNames) {
    std::set<std::string> given;
    for (SDL_Keycode key = 0; key < 0x80; ++key)  // keys named by their character
        if (auto name = EngineKeyName(key)) given.insert(*name);
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (auto name = EngineKeyName(SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(code))))
            given.insert(*name);
    const auto& names = engine::KeyNames();
    EXPECT_EQ(given, std::set<std::string>(names.begin(), names.end()));
}

TEST(DirectionKeys, ArrowsAndWasdDriveBothAxes) {
    DirectionKeys keys;
    // The result tells whether the key is a direction key; Space is not, and leaves the axes
    // alone.
    EXPECT_FALSE(keys.Key(SDLK_SPACE, true));
    EXPECT_EQ(keys.axes(), (DirectionKeys::Axes{0, 0}));

    EXPECT_TRUE(keys.Key(SDLK_d, true));
    EXPECT_TRUE(keys.Key(SDLK_UP, true));
    EXPECT_EQ(keys.axes(), (DirectionKeys::Axes{1, 1}));

    // Opposite keys cancel out, and letting one go brings the other back.
    keys.Key(SDLK_LEFT, true);
    // D gives +1 and Left gives -1, so the sum is 0 while both are held.
    EXPECT_EQ(keys.axes().horizontal, 0.0f);
    keys.Key(SDLK_d, false);
    EXPECT_EQ(keys.axes().horizontal, -1.0f);

    // The same direction on two keys holds until both are up.
    keys.Key(SDLK_w, true);
    // Up has been held since the start of the test, so W is now the only key keeping vertical at
    // 1.
    keys.Key(SDLK_UP, false);
    EXPECT_EQ(keys.axes().vertical, 1.0f);
    keys.Key(SDLK_w, false);
    keys.Key(SDLK_s, true);
    EXPECT_EQ(keys.axes().vertical, -1.0f);

    // Left and S are still down here, and both axes return to 0 without a key-up for either.
    keys.ReleaseAll();
    EXPECT_EQ(keys.axes(), (DirectionKeys::Axes{0, 0}));
}

}  // namespace
