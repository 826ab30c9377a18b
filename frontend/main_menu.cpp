/*
 * Prepares the menu in two steps, the banner in Awake and the rest in Start, and then mostly waits
 * for its buttons. Each button method is a short call into the application, scene or save
 * services. The save data is the only state changed here that outlasts the menu.
 */
#include "frontend/main_menu.h"

#include "ads/ad_build_settings.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/scene/field_traits.h"
#include "engine/services/application.h"
#include "game/ad_calls.h"
#include "game/game_manager.h"
#include "game/scene_calls.h"
#include "game/session_start.h"
#include "game/switch_object.h"
#include "save/save_data.h"
#include "save/save_load.h"

namespace game {

// The build's addresses are set in the constructor so that they are in place before a scene's own
// values can replace them.
MainMenu::MainMenu()
    : rateus(ads_build_settings::kRateUsUrl), moregames(ads_build_settings::kMoreGamesUrl) {}

void MainMenu::Awake() {
    ShowAds(0);
}

void MainMenu::Start() {
    // Time scale and audio pause are global, so a level left while paused would otherwise keep the
    // menu frozen or silent.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
    RequestBannerAd();
    RequestInterstitialAd();
    if (!GameManager::Instance().Initialized) InitializeGame();
    InitializeUI();
}

void MainMenu::Update() {
    // Held, not just pressed: the dialogue comes back on every frame the key is down.
    if (engine::Application::platform() == engine::RuntimePlatform::Android &&
        engine::Input::GetKey("Escape"))
        SwitchObject(ExitDialogue, true);
}

void MainMenu::PlayBtn() {
    LoadSceneByName(SceneName(NextScene));
    ShowInterstitialAd();
}

void MainMenu::ShowRateUs() {
    engine::Application::OpenURL(rateus);
}

void MainMenu::MoreFunBtn() {
    engine::Application::OpenURL(moregames);
}

void MainMenu::Exit() {
    engine::Application::Quit();
}

void MainMenu::ResetSaveData() {
    // The session (current level, chosen skin) and the remove-ads file stay as they are.
    save::SaveData::ResetInstance();
    // The stored progress has to go before LoadProgress runs, or the load would bring the old
    // values straight back. The copy in memory is replaced by a fresh SaveData as well, so no old
    // value stays in it where the load finds nothing to fill in.
    save::SaveLoad::DeleteProgress();
    save::SaveData::Instance = save::SaveData();
    save::SaveLoad::LoadProgress();
}

void MainMenu::ShowAds(std::int32_t /*id*/) {
    ShowBannerAd();
}

void MainMenu::InitializeGame() {
    StartSession();
}

// Both panels are closed by code, so it does not matter whether the scene was saved with one of
// them open.
void MainMenu::InitializeUI() {
    SwitchObject(HelpScreen, false);
    SwitchObject(ExitDialogue, false);
}

TRIFORM_DEFINE_TYPE(MainMenu, t) {
    // The default is given as the setting's name, since the address itself differs from build to
    // build.
    TRIFORM_FIELDS(t, MainMenu, rateus)
        .Default("the build's `TRIFORM_RATE_US_URL`")
        .Help("page the rate button opens");
    TRIFORM_FIELDS(t, MainMenu, moregames)
        .Default("the build's `TRIFORM_MORE_GAMES_URL`")
        .Help("page the more-games button opens");
    TRIFORM_FIELDS(t, MainMenu, NextScene, HelpScreen, ExitDialogue);
    t.Help("NextScene", "loaded by the play button")
        .Help("ExitDialogue", "shown while the Back key is held on Android")
        .Method("PlayBtn", &MainMenu::PlayBtn)
        .Method("ShowRateUs", &MainMenu::ShowRateUs)
        .Method("MoreFunBtn", &MainMenu::MoreFunBtn)
        .Method("Exit", &MainMenu::Exit)
        .Method("ResetSaveData", &MainMenu::ResetSaveData);
}

}  // namespace game
