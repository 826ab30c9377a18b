/*
 * Pages through the entries of Players, shows the one at `current` and hands its skin index to
 * gameplay. Next and Previous move `current` and `matCurrent` together, redraw through
 * GetPlayerInfo and repaint the materials through ApplySkin. PlayLevel stores the skin and starts
 * LevelStart, which puts the running load into `async`; from then on Update passes that load to
 * the progress bar. A load that fails clears `async` and brings the selection back.
 */
#include "frontend/player_selection.h"

#include <iterator>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"
#include "game/ad_calls.h"
#include "game/game_manager.h"
#include "game/scene_calls.h"
#include "game/scene_loading.h"
#include "game/session_start.h"
#include "game/switch_object.h"
#include "save/save_data.h"

namespace game {

namespace {

// A missing material or an index outside the list changes nothing, so a list may be shorter than
// Players: with two textures, index 2 leaves the texture of index 1 in place.
void SetTexture(const std::shared_ptr<engine::Material>& material,
                const std::vector<std::shared_ptr<engine::Texture>>& textures, std::int32_t index) {
    if (!material || index < 0 || index >= static_cast<std::int32_t>(textures.size())) return;
    material->mainTexture = textures[static_cast<std::size_t>(index)];
}

// Dividing as float keeps the fraction: 75 fills 0.75 of the bar, where an integer division would
// give 0 for anything below 100.
void SetFill(const engine::Ref<engine::Image>& bar, std::int32_t value) {
    if (engine::Image* image = bar.Get()) image->SetFillAmount(static_cast<float>(value) / 100.0f);
}

}  // namespace

void PlayerSelection::Start() {
    RequestInterstitialAd();
    RequestBannerAd();
    ShowBannerAd();
    matCurrent = 0;
    // Time scale and audio pause are engine-wide, so a pause set in another scene could otherwise
    // still hold here.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
    if (engine::Slider* bar = Selection_UI.FillBar.Get()) bar->SetValue(0.0f);
    SwitchObject(Selection_UI.LoadingScreen, false);
    // A session that is already running is left as it stands; one is started only when there is
    // none.
    if (!GameManager::Instance().Initialized) InitializeGame();
    CheckSceneData();
    GetPlayerInfo();
    ApplySkin(0);
}

void PlayerSelection::Update() {
    // The device's Back key does nothing here: level selection reacts to a held key, so a press
    // that carried over would run on through it to the menu.
    FollowLoad(async, Selection_UI.FillBar.Get());
}

void PlayerSelection::CheckSceneData() const {
    // Named the way scene load errors are: the scene's file, then the object.
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    // Gives "<scene>.json: " and the object's path, or the path alone when the scene has no name.
    const std::string where =
        (scene.empty() ? std::string() : scene + ".json: ") + engine::ObjectPath(gameObject());
    // Warns for a list of none or one and changes nothing else. The noun follows the count: "1
    // texture", but "0 textures".
    auto warn = [&](const char* field, std::size_t size, const char* one, const char* many) {
        if (size >= 2) return;
        engine::Log::Warning(where + ": PlayerSelection." + field + " holds " +
                             std::to_string(size) + " " + (size == 1 ? one : many) +
                             ", at least two are expected in the inspector !");
    };
    warn("Players", Players.size(), "entry", "entries");
    warn("robotTextures", robotTextures.size(), "texture", "textures");
    warn("deerTextures", deerTextures.size(), "texture", "textures");
    warn("carTextures", carTextures.size(), "texture", "textures");
}

// Redraws the screen from `current`, so it has to run after each change of it. The preview models
// are switched before the range check, which hides the models of all entries if `current` names
// none of them.
void PlayerSelection::GetPlayerInfo() {
    const auto count = static_cast<std::int32_t>(Players.size());
    for (std::int32_t i = 0; i < count; ++i)
        SwitchObject(Players[static_cast<std::size_t>(i)].PlayerObject, i == current);

    engine::Button* play = Selection_UI.PlayBtn.Get();
    // An empty list ends here too, since `current` 0 is not below a count of 0; past this point
    // the entry can be indexed.
    if (current < 0 || current >= count) {
        // No entry to show: nothing can be played and there is nowhere to page to.
        if (play) play->interactable = false;
        SwitchObject(Selection_UI.PrevBtn, false);
        SwitchObject(Selection_UI.NextBtn, false);
        return;
    }

    PlayerAttributes& entry = Players[static_cast<std::size_t>(current)];
    SetFill(Selection_UI.Speed_Bar, entry.Speed);
    SetFill(Selection_UI.Handling_Bar, entry.Handling);
    SetFill(Selection_UI.Acceleration_Bar, entry.Acceleration);

    if (engine::Text* name = Selection_UI.NameText.Get()) name->text = entry.Name;
    engine::Text* info = Selection_UI.InfoText.Get();
    // The lock is worked out afresh whenever the entry is shown, overwriting what `Locked` held.
    // Reaching the required level is enough: with LevelRequired 3, a saved level of 2 locks the
    // entry and 3 opens it.
    if (entry.LevelRequired > save::SaveData::Instance.Level) {
        entry.Locked = true;
        if (info) info->text = entry.Info;
        if (play) play->interactable = false;
    } else {
        entry.Locked = false;
        if (info) info->text.clear();
        if (play) play->interactable = true;
    }

    // With three entries, index 0 offers only next, 1 offers both and 2 only previous; a single
    // entry offers neither.
    SwitchObject(Selection_UI.PrevBtn, current != 0);
    SwitchObject(Selection_UI.NextBtn, current < count - 1);
}

void PlayerSelection::Next() {
    // The size is made signed before 1 is taken off, so an empty list gives -1 and returns here;
    // unsigned, it would wrap to a huge number and let the paging through.
    if (current >= static_cast<std::int32_t>(Players.size()) - 1) return;
    current += 1;
    matCurrent += 1;
    GetPlayerInfo();
    // Every entry wears the skin its index names, as far as the texture lists reach; past their
    // end the materials keep what they have.
    ApplySkin(matCurrent);
}

void PlayerSelection::Previous() {
    if (current <= 0) return;
    current -= 1;
    matCurrent -= 1;
    GetPlayerInfo();
    ApplySkin(matCurrent);
}

// The same index goes to all three materials, but each list is checked on its own, so one short
// list does not hold back the other two.
void PlayerSelection::ApplySkin(std::int32_t index) {
    SetTexture(robotMaterail, robotTextures, index);
    SetTexture(deerMaterail, deerTextures, index);
    SetTexture(carMaterail, carTextures, index);
}

void PlayerSelection::PlayLevel() {
    SwitchObject(playerGroup, false);
    GameManager& manager = GameManager::Instance();
    manager.SessionStatus = 1;
    // Stored before the load starts, because gameplay picks its textures by this index.
    manager.materialIndex = matCurrent;
    SwitchObject(Selection_UI.LoadingScreen, true);
    ShowInterstitialAd();
    StartRoutine(LevelStart());
}

// Keeps the load in the member rather than a local, so that Update can follow it while this
// routine is suspended.
engine::Routine PlayerSelection::LevelStart() {
    async = engine::SceneManager::LoadSceneAsync(SceneName(NextScene));
    if (engine::Slider* bar = Selection_UI.FillBar.Get())
        bar->SetValue(bar->value() + async->progress());
    engine::Routine loading = WaitForLoad(*async);  // a named routine: see scene_loading.h
    co_await loading;
    // A load that could not start (its error is logged) would leave the loading screen up for
    // ever; give the player the screen back instead.
    if (async && async->failed()) {
        // Cleared before the bar is set back to 0, so that Update no longer has the failed load to
        // follow. With the loading screen hidden and the models shown again, Play can be pressed
        // for another try.
        async.reset();
        if (engine::Slider* bar = Selection_UI.FillBar.Get()) bar->SetValue(0.0f);
        SwitchObject(Selection_UI.LoadingScreen, false);
        SwitchObject(playerGroup, true);
    }
}

void PlayerSelection::BackBtn() {
    // Leaves `async` alone, so the loading screen and its bar take no part in going back.
    LoadSceneByName(SceneName(PreviousScene));
}

void PlayerSelection::InitializeGame() {
    StartSession();
}

// Does nothing for any id; Start and PlayLevel make this screen's ad calls themselves.
void PlayerSelection::ShowAds(std::int32_t /*id*/) {}

TRIFORM_DEFINE_TYPE(PlayerAttributes, t) {
    TRIFORM_FIELDS(t, PlayerAttributes, Name, Info, PlayerObject, Speed, Handling, Acceleration);
    // Registered as state and not as scene data, since GetPlayerInfo sets it from the saved level.
    TRIFORM_STATE_FIELDS(t, PlayerAttributes, Locked);
    TRIFORM_FIELDS(t, PlayerAttributes, LevelRequired);
    t.Help("Info", "shown while the entry is locked")
        .Help("PlayerObject", "preview model, shown while the entry is on show")
        .Help("Speed", "0 to 100; the bar shows value / 100")
        .Help("LevelRequired", "level that must be unlocked before the entry can be played");
}

TRIFORM_DEFINE_TYPE(Selection_Elements, t) {
    TRIFORM_FIELDS(t, Selection_Elements, LoadingScreen, FillBar, Speed_Bar, Handling_Bar,
                   Acceleration_Bar, InfoText, PlayBtn, NextBtn, PrevBtn, NameText);
    t.Help("NameText", "shows the name of the entry on show");
}

TRIFORM_DEFINE_TYPE(PlayerSelection, t) {
    TRIFORM_FIELDS(t, PlayerSelection, PreviousScene, NextScene, Selection_UI, Players,
                   robotMaterail, deerMaterail, carMaterail, robotTextures, deerTextures,
                   carTextures, playerGroup);
    TRIFORM_STATE_FIELDS(t, PlayerSelection, current, matCurrent);
    t.Help("PreviousScene", "loaded by Back")
        .Help("NextScene", "loaded behind the loading screen by Play")
        .Help("Players", "the entries, at least two")
        .Help("robotTextures",
              "the robot material's texture for each skin, by index; the same for deer and car")
        .Help("playerGroup", "parent of the preview models, hidden when Play is pressed")
        .Help("matCurrent", "skin index handed to gameplay; moves with current")
        .Method("Next", &PlayerSelection::Next)
        .Method("Previous", &PlayerSelection::Previous)
        .Method("PlayLevel", &PlayerSelection::PlayLevel)
        .Method("BackBtn", &PlayerSelection::BackBtn);
    // Each entry is a skin: its index picks a texture from every list, here and in gameplay.
    t.Contract([](const PlayerSelection& s, engine::ContractReport& report) {
        // The number of entries is the length each texture list is measured against.
        const int entries = static_cast<int>(s.Players.size());
        report.State(kSkinEntries, entries);
        const std::size_t sizes[] = {s.robotTextures.size(), s.deerTextures.size(),
                                     s.carTextures.size()};
        // Sizes and kSkinLists are matched by position, so both must keep the same order of robot,
        // deer and car. An empty text from ShortSkinList means there is nothing to report for that
        // list.
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            if (std::string what = ShortSkinList(kSkinLists[i], sizes[i], entries); !what.empty())
                report.Add(s.gameObject(), what + " (the entries of Players)");
    });
}

}  // namespace game
