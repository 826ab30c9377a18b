#pragma once
// The splash scene's controller, the first scene of the game. It asks the player once to agree
// to the privacy policy, starts the ad SDK's own consent check and the first banner, starts the
// session, and after a wait hands over to the next scene. The agreement is kept in the
// preference store ("Agree" = 1), so later launches go straight to the wait. There is no way to
// decline: without agreeing the game is not entered.
//
// The ad wrapper sits on an object of the same scene and starts before this component.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/level_records.h"

namespace game {

class SplashScreen : public engine::Component {
    TRIFORM_COMPONENT(SplashScreen)

    // --- scene data ---
    Scenes NextScene = Scenes::SplashScreen;
    float WaitTime = 0.0f;  // seconds of game time before the next scene
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::GameObject> privacyScreen;

    void Start() override;

    // --- the privacy screen's buttons ---
    void PrivacyPolicy();
    void UserAgree();

    // Internal steps, public for the tests.
    void PlayScene();
    void InitializeGame();
    engine::Routine StartGame();

    // The preference that records the agreement, and the one value that means agreed.
    static constexpr const char* kAgreeKey = "Agree";
    static constexpr int kAgreed = 1;
};

}  // namespace game
