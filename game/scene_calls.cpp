/*
 * Loads a scene by name, or the active one again by its own build index.
 */
#include "game/scene_calls.h"

#include "engine/scene/scene_manager.h"

namespace game {

void LoadSceneByName(const std::string& name) {
    engine::SceneManager::LoadScene(name);
}
void ReloadActiveScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

}  // namespace game
