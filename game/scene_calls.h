#pragma once
// The gameplay scene's scene loads, in one place.

#include <string>

namespace game {

// Loads the scene of that name (a Scenes enumerator name) at the end of the frame.
void LoadSceneByName(const std::string& name);
// Loads the active scene again, by its build index.
void ReloadActiveScene();

}  // namespace game
