#pragma once
// The level selection's controller: one button per level, opened as far as the saved progress
// allows. Choosing a level stores it in the session, shows an interstitial and loads the next
// scene behind a loading screen whose bar follows the load. Back (on screen, or the device's Back
// key held on Android) returns to the previous scene.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "game/level_records.h"

namespace game {

class LevelSelection : public engine::Component {
    TRIFORM_COMPONENT(LevelSelection)

    // --- scene data ---
    Scenes PreviousScene = Scenes::SplashScreen;
    Scenes NextScene = Scenes::SplashScreen;
    bool Locked = false;  // true: levels open by saved progress; false: every playable level
    std::int32_t PlayableLevels = 6;
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::Slider> FillBar;
    // Button i stands for level i + 1; its first child shows that the level is open.
    std::vector<engine::Ref<engine::Button>> LevelButtons;

    // --- run-time state ---
    std::optional<engine::AsyncOperation> async;  // the running load, once a level was chosen

    void Start() override;
    void Update() override;

    // --- buttons ---
    void PlayLevel(std::int32_t level);
    void BackBtn();

    // Internal steps, public for the tests.
    void InitializeGame();
    void LevelsInit();
    engine::Routine LevelStart();
    void ShowAds(std::int32_t id);
};

}  // namespace game
