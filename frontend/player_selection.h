#pragma once
// The player selection's controller: the player pages through the machine's skins, each with a
// preview model, three attribute bars and the level that must be unlocked before it can be
// played. The chosen skin travels to gameplay in GameManager::materialIndex; Play shows an
// interstitial and loads the gameplay scene behind a loading screen.
//
// The screen is built for two or more entries and for a texture per skin in each material's list
// (at least two). With less, it warns once at start naming the scene file and object, pages only
// through the entries there are, and leaves a material alone where its texture is missing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "game/level_records.h"

namespace game {

// One entry of the selection: a skin of the machine.
struct PlayerAttributes {
    TRIFORM_RECORD(PlayerAttributes)
    std::string Name;
    std::string Info;  // shown while the entry is locked (what unlocks it)
    engine::Ref<engine::GameObject> PlayerObject;  // preview model, shown while current
    std::int32_t Speed = 0;                        // 0..100, the bars show value / 100
    std::int32_t Handling = 0;
    std::int32_t Acceleration = 0;
    bool Locked = false;  // set by the selection: LevelRequired is beyond the saved level
    std::int32_t LevelRequired = 0;
};

// The selection screen's UI elements.
struct Selection_Elements {
    TRIFORM_RECORD(Selection_Elements)
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::Slider> FillBar;
    engine::Ref<engine::Image> Speed_Bar;
    engine::Ref<engine::Image> Handling_Bar;
    engine::Ref<engine::Image> Acceleration_Bar;
    engine::Ref<engine::Text> InfoText;
    engine::Ref<engine::Button> PlayBtn;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> PrevBtn;
    engine::Ref<engine::Text> NameText;  // shows the entry's Name
};

class PlayerSelection : public engine::Component {
    TRIFORM_COMPONENT(PlayerSelection)

    // --- scene data ---
    Scenes PreviousScene = Scenes::SplashScreen;
    Scenes NextScene = Scenes::SplashScreen;
    Selection_Elements Selection_UI;
    std::vector<PlayerAttributes> Players;  // at least two
    std::shared_ptr<engine::Material> robotMaterail;
    std::shared_ptr<engine::Material> deerMaterail;
    std::shared_ptr<engine::Material> carMaterail;
    std::vector<std::shared_ptr<engine::Texture>> robotTextures;  // one per skin
    std::vector<std::shared_ptr<engine::Texture>> deerTextures;
    std::vector<std::shared_ptr<engine::Texture>> carTextures;
    engine::Ref<engine::GameObject> playerGroup;  // parent of the preview models

    // --- run-time state ---
    std::optional<engine::AsyncOperation> async;  // the running load, once Play was pressed
    std::int32_t current = 0;                     // entry on show
    std::int32_t matCurrent = 0;                  // skin index, moved together with current

    void Start() override;
    void Update() override;

    // --- buttons ---
    void Next();
    void Previous();
    void PlayLevel();
    void BackBtn();

    // Internal steps, public for the tests.
    void InitializeGame();
    void GetPlayerInfo();
    engine::Routine LevelStart();
    void ShowAds(std::int32_t id);

  private:
    // The three materials get texture `index` of their arrays.
    void ApplySkin(std::int32_t index);
    // Warns once about scene data the screen needs more of.
    void CheckSceneData() const;
};

}  // namespace game
