#include "ads/goto_sample_scene.h"

#include "engine/scene/scene_manager.h"

namespace ads {

TRIFORM_DEFINE_TYPE(GotoSampleScene, t) {}

void GotoSampleScene::Start() {
    StartCoroutine(LoadSampleScene());
}

engine::Routine GotoSampleScene::LoadSampleScene() {
    co_await engine::Wait(3.0f);
    engine::SceneManager::LoadScene("Vorn_AdsSampleScene");
}

}  // namespace ads
