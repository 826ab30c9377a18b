#pragma once
// The main menu's controller: the banner, the next interstitial, the way on to level selection,
// the rating and more-games pages, a reset of the saved progress, quitting, and the exit
// dialogue that a held Back key opens on Android. The help panel and the exit dialogue are
// opened and closed by the scene's own buttons (their bindings switch the panels).

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/level_records.h"

namespace game {

class MainMenu : public engine::Component {
    TRIFORM_COMPONENT(MainMenu)

    MainMenu();

    // --- scene data ---
    // The defaults are the build's web addresses (docs/ads.md); a scene may replace them.
    std::string rateus;
    std::string moregames;
    Scenes NextScene = Scenes::SplashScreen;
    engine::Ref<engine::GameObject> HelpScreen;
    engine::Ref<engine::GameObject> ExitDialogue;

    void Awake() override;
    void Start() override;
    void Update() override;

    // --- the menu's buttons ---
    void PlayBtn();
    void ShowRateUs();
    void MoreFunBtn();
    void Exit();
    void ResetSaveData();

    // Internal steps, public for the tests.
    void ShowAds(std::int32_t id);
    void InitializeGame();
    void InitializeUI();
};

}  // namespace game
