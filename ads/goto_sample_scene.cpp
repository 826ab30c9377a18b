/*
 * Waits in a coroutine begun by Start, then loads the sample scene by its name.
 */
#include "ads/goto_sample_scene.h"

#include "engine/scene/scene_manager.h"

namespace ads {

void GotoSampleScene::Start() {
    StartRoutine(LoadSampleScene());
}

engine::Routine GotoSampleScene::LoadSampleScene() {
    co_await engine::Wait(3.0f);
    engine::SceneManager::LoadScene("Vorn_AdsSampleScene");
}

TRIFORM_DEFINE_TYPE(GotoSampleScene, t) {}

}  // namespace ads
