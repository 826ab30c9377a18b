/*
 * Brings the player from launch to the next scene. Start sends the ad calls, then lets the stored
 * agreement decide whether the wait begins at once or only when UserAgree is pressed. Both ways
 * meet in PlayScene, which restores time and sound, sets up the session if needed and starts
 * StartGame as a routine.
 */
#include "frontend/splash_screen.h"

#include <string>

#include "ads/ad_build_settings.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "engine/services/application.h"
#include "engine/services/preferences.h"
#include "game/ad_calls.h"
#include "game/game_manager.h"
#include "game/scene_calls.h"
#include "game/session_start.h"
#include "game/switch_object.h"

namespace game {

void SplashScreen::Start() {
    LoadConsentAd();
    RequestBannerAd();
    // A preference that was never written reads as 0, so a first launch takes the privacy branch,
    // as does any stored value other than 1.
    if (engine::PlayerPrefs::GetInt(kAgreeKey, 0) == kAgreed) {
        PlayScene();
        SwitchObject(privacyScreen, false);
        SwitchObject(loading, true);
    } else {
        SwitchObject(privacyScreen, true);
        SwitchObject(loading, false);
    }
}

void SplashScreen::PrivacyPolicy() {
    engine::Application::OpenURL(std::string(ads_build_settings::kPrivacyPolicyUrl));
}

void SplashScreen::UserAgree() {
    engine::PlayerPrefs::SetInt(kAgreeKey, kAgreed);
    SwitchObject(loading, true);
    SwitchObject(privacyScreen, false);
    PlayScene();
}

void SplashScreen::PlayScene() {
    // The gameplay scene leaves the game frozen and the sound paused; every menu undoes that.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
    // Skipped when Initialized is already set, so passing through here again does not start a
    // second session.
    if (!GameManager::Instance().Initialized) InitializeGame();
    StartRoutine(StartGame());
}

void SplashScreen::InitializeGame() {
    StartSession();
}

engine::Routine SplashScreen::StartGame() {
    // Counted in game time: at time scale 0 it would never end, so PlayScene sets the scale to 1
    // first.
    co_await engine::Wait(WaitTime);
    LoadSceneByName(SceneName(NextScene));
}

TRIFORM_DEFINE_TYPE(SplashScreen, t) {
    TRIFORM_FIELDS(t, SplashScreen, NextScene, WaitTime, loading, privacyScreen);
    t.Help("NextScene", "loaded once the wait is over")
        .Help("WaitTime", "seconds of game time the loading panel shows before the next scene")
        .Help("loading", "panel shown during the wait")
        .Help("privacyScreen", "privacy notice; its buttons call PrivacyPolicy and UserAgree")
        .Method("PrivacyPolicy", &SplashScreen::PrivacyPolicy)
        .Method("UserAgree", &SplashScreen::UserAgree);
}

}  // namespace game
