/*
 * Checks the link between on-screen buttons and keys in both directions: KeyFor finds a key from a
 * button's path, and ButtonFor finds the shown button that a key should click. Further cases load
 * bindings from preferences in a temporary data folder, for desktop and for Android, and turn
 * gamepad buttons into the same key names. Keys are plain strings such as "Alpha1" throughout.
 */
#include "app/window/hud_keys.h"

#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"

using namespace app::window;

namespace {

using app::window::DefaultHudBindings;
using app::window::HudKeys;
using app::window::UiElement;

UiElement Button(std::string path, bool pressable = true) {
    UiElement e;
    e.path = std::move(path);
    e.isButton = true;
    e.pressable = pressable;
    return e;
}

TEST(HudKeys, ButtonNamesFindTheirKeysWordByWord) {
    const HudKeys keys(DefaultHudBindings());
    // Where several words of a name could match, the order of the bindings decides, so a new
    // binding can change the key of an existing button.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Canvas/Robot Controls/Fire", "F"},
        {"Canvas/Robot Controls/Gun Bring", "G"},
        {"Canvas/Robot Controls/Gun Back", "G"},  // "Gun" before "Back"
        {"Canvas/Deer Controls/To Robot", "Alpha1"},
        {"Canvas/Robot Controls/To Car", "Alpha3"},
        {"Canvas/Robot Controls/Pause", "Escape"},
        {"Canvas/LevelSelection/Back Button", "Escape"},
        {"Canvas/Result/Play Again", "Return"},
        {"Canvas/Tutorial/OK", "Return"},
        {"Canvas/Levels/Play Level 3", "Alpha3"},  // the level's number before "Play"
        {"Canvas/Arrow Left", "LeftArrow"},
        {"Canvas/Okay", std::nullopt},  // a word, not a part of one
        {"Canvas/Car/Torun", std::nullopt},
        {"Canvas/Minimap", std::nullopt},
    };
    for (const auto& [path, key] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(keys.KeyFor(path), key);
    }
}

TEST(HudKeys, APressClicksTheFirstShownPressableButtonOfItsKey) {
    const HudKeys keys(DefaultHudBindings());
    const std::vector<UiElement> shown{Button("Canvas/Robot Controls/Fire", false),
                                       Button("Canvas/Deer Controls/Fire"),
                                       Button("Canvas/Robot Controls/Jump")};
    // The first Fire button is shown but not pressable, so the search goes on to the second one.
    EXPECT_EQ(keys.ButtonFor("F", shown), "Canvas/Deer Controls/Fire");
    EXPECT_EQ(keys.ButtonFor("Space", shown), "Canvas/Robot Controls/Jump");
    EXPECT_EQ(keys.ButtonFor("G", shown), std::nullopt);
    UiElement label = Button("Canvas/Robot Controls/Jump/Label");
    // The path still has the word "Jump" in it, so only the missing button flag keeps Space from
    // finding it.
    label.isButton = false;
    EXPECT_EQ(keys.ButtonFor("Space", {label}), std::nullopt);
}

TEST(HudKeys, BindingsArePreferencesAndAndroidKeepsEscapeForBack) {
    engine::Engine engine;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("triform-hud-keys-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // Set before the first preference is written, so that the values below go to the temporary
    // folder.
    engine::DataFolder::SetOverride(dir.string());
    engine::PlayerPrefs::SetString("key.Fire", "J");
    engine::PlayerPrefs::SetString("key.Jump", "");
    engine::PlayerPrefs::SetString("key.Privacy", "Banana");
    // Stored as a number, not a text, to reach the second kind of unusable binding.
    engine::PlayerPrefs::SetInt("key.Music Louder", 5);

    // The capture has to exist before FromPreferences runs, because the warnings are logged while
    // the bindings are read.
    engine::ScopedLogCapture log;
    const HudKeys desktop = HudKeys::FromPreferences(false);
    // A binding to no key, or not a text, is told naming the preference and keeps its default.
    EXPECT_EQ(desktop.KeyFor("Canvas/Privacy"), "P");
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning,
                                   "\"key.Privacy\" names \"Banana\", which is no key"),
              1);
    EXPECT_EQ(desktop.KeyFor("Canvas/Music Louder"), "E");
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, "\"key.Music Louder\" in "), 1);
    EXPECT_EQ(desktop.KeyFor("Canvas/Robot Controls/Fire"), "J");
    EXPECT_EQ(desktop.KeyFor("Canvas/Robot Controls/Jump"), std::nullopt);
    EXPECT_EQ(desktop.KeyFor("Canvas/Robot Controls/Pause"), "Escape");

    // Reads the same preferences again with the Android flag: Pause loses its Escape, while the G
    // binding is untouched.
    const HudKeys android = HudKeys::FromPreferences(true);
    EXPECT_EQ(android.KeyFor("Canvas/Robot Controls/Pause"), std::nullopt);
    EXPECT_EQ(android.KeyFor("Canvas/Robot Controls/Gun Bring"), "G");
    // The override goes first, so that nothing run later is pointed at a deleted folder.
    engine::DataFolder::ClearOverride();
    std::filesystem::remove_all(dir);
}

TEST(HudKeys, GamepadButtonsPressTheSameKeys) {
    // These are the keys the default bindings give to Pause, Fire and Jump, so a pad button
    // reaches a HUD button through its key.
    EXPECT_EQ(app::window::GamepadKeyName(SDL_CONTROLLER_BUTTON_START), "Escape");
    EXPECT_EQ(app::window::GamepadKeyName(SDL_CONTROLLER_BUTTON_X), "F");
    EXPECT_EQ(app::window::GamepadKeyName(SDL_CONTROLLER_BUTTON_A), "Space");
    EXPECT_EQ(app::window::GamepadKeyName(SDL_CONTROLLER_BUTTON_GUIDE), std::nullopt);
    // The label is the short text for a key: "Alpha2" loses its prefix and "Escape" is cut to
    // "Esc".
    EXPECT_EQ(HudKeys::Label("Alpha2"), "2");
    EXPECT_EQ(HudKeys::Label("Escape"), "Esc");
}

}  // namespace
