// The game's side of the runner: what `triform` registers and which scene it starts in. The
// runner itself knows nothing of the game.

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ads/ads_types.h"
#include "app/autoplay.h"
#include "app/demo_scene.h"
#include "app/runner.h"
#include "app/validate.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_system.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/packages/ads_sdk/ad_sdk_system.h"
#include "engine/packages/ads_sdk/ad_settings.h"
#include "engine/packages/camera_rigs/camera_rigs.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/packages/movement/movement.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render.h"
#include "engine/scene/asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "save/remove_ads_save_data.h"
#include "save/save_data.h"

namespace app {
namespace {

// One of each system; where each runs in a frame is SystemOrder's business, not this list's.
// The nav system is left to its first agent or walkable: once it exists it builds a mesh from
// the walkable colliders, and the bot reads a missing mesh as a level not yet there.
void CreateSystems() {
    engine::Engine& e = engine::Engine::Get();
    e.System<engine::ads::AdSdkSystem>();
    e.System<engine::AnimSystem>();
    e.System<engine::AudioSystem>();
    e.System<engine::FxSystem>();
    e.System<engine::UiSystem>();
    e.System<engine::AssetDatabase>();
    e.System<engine::SceneManager>();
    e.System<engine::PhysicsSystem>();
}

void RegisterAllTypes() {
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimTypes();
    engine::RegisterFxTypes();
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterCameraRigTypes();
    engine::RegisterMovementTypes();
    engine::RegisterEnemyAiTypes();
    engine::RegisterMinimapTypes();
    ads::RegisterAdsTypes();
    game::RegisterGameTypes();
    RegisterDemoTypes();
}

void ConfigureAds(const std::vector<std::string>& options) {
    // ads.json in the data folder first, then each --ads option over it, in order.
    auto settings = engine::ads::AdSettings::LoadFile(engine::DataFolder::File("ads.json"));
    for (const auto& option : options) settings.ApplyOption(option);
    engine::ads::AdSdk::Instance().Configure(settings);
}

// The scenes a folder holds, by name, for a --scene that names none of them.
std::string SceneNames(const std::string& dir) {
    std::string out;
    for (const auto& name : JsonFileNames(dir, true)) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "none" : out;
}

bool LoadFirstScene(const RunOptions& options) {
    engine::SceneManager::SetScenesDirectory(options.scenesDir);
    if (!options.scene.empty()) {
        if (engine::SceneManager::LoadScene(options.scene)) return true;
        engine::Log::Error("The scenes in " + options.scenesDir + ": " +
                           SceneNames(options.scenesDir));
        return false;
    }
    // A folder without a scene index starts the demo scene instead, and says so.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(options.scenesDir) / "index.json", ec)) {
        engine::Log::Warning("No scene index in " + options.scenesDir + "; running the demo scene");
        BuildDemoScene();
        return true;
    }
    // The scene with build index 0 starts the game. Scenes the build does not ship yet are
    // passed over, with a warning, for the first one that is there.
    const int count = engine::SceneManager::sceneCountInBuildSettings();
    for (int i = 0; i < count; ++i) {
        const std::string name = engine::SceneManager::SceneNameAt(i);
        if (std::filesystem::exists(std::filesystem::path(options.scenesDir) / (name + ".json"),
                                    ec))
            return engine::SceneManager::LoadScene(i);
        engine::Log::Warning("First scene: " + name + " is not in " + options.scenesDir +
                             "; trying the next in the index");
    }
    return engine::SceneManager::LoadScene(0);
}

// What a snapshot tells of the session: the state that outlives scene loads and the records.
nlohmann::ordered_json GameSessionState() {
    const game::GameManager& m = game::GameManager::Instance();
    nlohmann::ordered_json manager;
    manager["Initialized"] = m.Initialized;
    manager["CurrentLevel"] = m.CurrentLevel;
    manager["CurrentPlayer"] = m.CurrentPlayer;
    manager["GameStatus"] = m.GameStatus ? nlohmann::ordered_json(*m.GameStatus) : nullptr;
    manager["Objectives"] = m.Objectives;
    manager["SessionStatus"] = m.SessionStatus;
    manager["SessionAd"] = m.SessionAd;
    manager["materialIndex"] = m.materialIndex;
    nlohmann::ordered_json out;
    out["GameManager"] = std::move(manager);
    out["SaveData"] = {{"Level", save::SaveData::Instance.Level},
                       {"Coins", save::SaveData::Instance.Coins}};
    out["RemoveAds"] = save::RemoveAdsSaveData::Instance.RemoveAds;
    return out;
}

}  // namespace

RunHooks DefaultRunHooks() {
    RunHooks hooks;
    hooks.createSystems = CreateSystems;
    hooks.registerTypes = RegisterAllTypes;
    hooks.configureAds = ConfigureAds;
    hooks.loadFirstScene = LoadFirstScene;
    hooks.startAutoplay = [](const RunOptions& o) { StartAutoplay(o.chaos.value_or(0.0), o.seed); };
    hooks.sessionState = GameSessionState;
    return hooks;
}

}  // namespace app
