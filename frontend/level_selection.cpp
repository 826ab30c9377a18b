/*
 * Start puts the screen into a known state, makes sure a session exists and then lets LevelsInit
 * decide which buttons can be pressed. PlayLevel records the choice in the GameManager and starts
 * LevelStart, which keeps the running load in the async member. Update passes that member to
 * FollowLoad each frame to move the bar, so the routine and Update share it.
 */
#include "frontend/level_selection.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"
#include "engine/services/application.h"
#include "game/ad_calls.h"
#include "game/game_manager.h"
#include "game/scene_calls.h"
#include "game/scene_loading.h"
#include "game/session_start.h"
#include "game/switch_object.h"
#include "save/save_data.h"

namespace game {

namespace {

// Opens or closes a level button; an open one also shows its indicator, the first child. The
// indicator is never switched off again.
void SetLevelButton(const engine::Ref<engine::Button>& button, bool open) {
    engine::Button* b = button.Get();
    if (!b) return;
    b->interactable = open;
    if (!open) return;
    if (engine::Transform* indicator = b->transform().GetChild(0))
        indicator->gameObject().SetActive(true);
}

}  // namespace

void LevelSelection::Start() {
    RequestBannerAd();
    RequestInterstitialAd();
    ShowBannerAd();
    if (engine::Slider* bar = FillBar.Get()) bar->SetValue(0.0f);
    // Time scale and audio pause are global and survive a scene change, so a state left over from
    // a paused level is undone here.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
    SwitchObject(LoadingScreen, false);
    // Done only when no session has been started yet, and before LevelsInit reads the saved level.
    if (!GameManager::Instance().Initialized) InitializeGame();
    LevelsInit();
}

void LevelSelection::Update() {
    if (engine::Application::platform() == engine::RuntimePlatform::Android &&
        engine::Input::GetKey("Escape"))
        LoadSceneByName(SceneName(PreviousScene));
    FollowLoad(async, FillBar.Get());
}

// With Locked set, a button must lie below both the saved level and PlayableLevels. With 6
// playable levels, a saved level of 3 opens buttons 0 to 2, and a saved level of 9 opens 0 to 5.
// Without Locked only PlayableLevels counts. Empty button references are skipped by
// SetLevelButton.
void LevelSelection::LevelsInit() {
    const auto count = static_cast<std::int32_t>(LevelButtons.size());
    if (Locked) {
        engine::Log::Info("else");
        // Every button is closed first, since the loop below only opens; one beyond the saved
        // level would otherwise keep the state the scene gave it.
        for (const auto& button : LevelButtons) SetLevelButton(button, false);
        const std::int32_t unlocked = save::SaveData::Instance.Level;
        for (std::int32_t i = 0; i < count; ++i) {
            engine::Log::Info("SaveData Level Value " + std::to_string(unlocked));
            if (i < unlocked && i < PlayableLevels)
                SetLevelButton(LevelButtons[static_cast<std::size_t>(i)], true);
        }
    } else {
        for (std::int32_t i = 0; i < count; ++i)
            SetLevelButton(LevelButtons[static_cast<std::size_t>(i)], i < PlayableLevels);
    }
}

// The level is counted from 1, as the buttons' field help says, and has to be in the session
// before the next scene loads.
void LevelSelection::PlayLevel(std::int32_t level) {
    ShowInterstitialAd();
    GameManager& manager = GameManager::Instance();
    manager.CurrentLevel = level;
    manager.SessionStatus = 1;
    SwitchObject(LoadingScreen, true);
    StartRoutine(LevelStart());
}

engine::Routine LevelSelection::LevelStart() {
    // Kept in the member rather than in a local so that Update can see the load. WaitForLoad works
    // on the same object, so async must not be emptied until the wait is over.
    async = engine::SceneManager::LoadSceneAsync(SceneName(NextScene));
    SwitchObject(LoadingScreen, true);
    engine::Routine loading = WaitForLoad(*async);  // a named routine: see scene_loading.h
    co_await loading;
    // A load that could not start (its error is logged) would leave the loading screen up for
    // ever; give the player the buttons back instead.
    if (async && async->failed()) {
        async.reset();
        if (engine::Slider* bar = FillBar.Get()) bar->SetValue(0.0f);
        SwitchObject(LoadingScreen, false);
    }
}

void LevelSelection::BackBtn() {
    LoadSceneByName(SceneName(PreviousScene));
}

void LevelSelection::InitializeGame() {
    StartSession();
}

// Does nothing; Start makes this screen's ad calls directly.
void LevelSelection::ShowAds(std::int32_t /*id*/) {}

TRIFORM_DEFINE_TYPE(LevelSelection, t) {
    TRIFORM_FIELDS(t, LevelSelection, PreviousScene, NextScene, Locked, PlayableLevels,
                   LoadingScreen, FillBar, LevelButtons);
    t.Help("PreviousScene", "loaded by Back")
        .Help("NextScene", "loaded behind the loading screen once a level is chosen")
        .Help("Locked", "true: levels open as far as the saved progress; false: all playable ones")
        .Help("PlayableLevels", "number of levels that can ever be opened")
        .Help("LevelButtons", "button i plays level i + 1; its first child shows that it is open")
        .Method("PlayLevel", &LevelSelection::PlayLevel)
        .Method("BackBtn", &LevelSelection::BackBtn);
}

}  // namespace game
