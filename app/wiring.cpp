// The game's side of the runner: what `triform` registers and which scene it starts in. The
// runner itself knows nothing of the game.

#include <filesystem>

#include "ads/ads_types.h"
#include "app/autoplay.h"
#include "app/demo_scene.h"
#include "app/runner.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_system.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/packages/ads_sdk/ad_settings.h"
#include "engine/packages/camera/camera_rigs.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/packages/movement/movement.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "engine/ui/ui.h"
#include "game/game_types.h"

namespace app {
namespace {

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

bool LoadFirstScene(const RunOptions& options) {
    engine::SceneManager::SetScenesDirectory(options.scenesDir);
    if (!options.scene.empty()) return engine::SceneManager::LoadScene(options.scene);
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

}  // namespace

RunHooks DefaultRunHooks() {
    RunHooks hooks;
    hooks.registerTypes = RegisterAllTypes;
    hooks.configureAds = ConfigureAds;
    hooks.loadFirstScene = LoadFirstScene;
    hooks.startAutoplay = [](const RunOptions&) { StartAutoplay(); };
    return hooks;
}

}  // namespace app
