#pragma once
// Covers the screen while a level's content is still off: its place comes on a moment after
// the level starts, and until then the player would see an empty world under the first
// instruction. On a full-screen UI object of the gameplay scene (an Image, a Text below it):
// once the running level's object is on, the cover fades out over `fade` seconds of game time
// and switches its own object off. Without a GameController (found by the tag
// "GameController") or a level object to wait for, it logs a warning and goes at once.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

class GameController;

class LevelStartCover : public engine::Component {
    TRIFORM_COMPONENT(LevelStartCover)
    float fade = 0.5f;  // seconds

    void Start() override;
    void Update() override;

  private:
    void Show(float share);
    engine::Ref<GameController> controller_;
    std::vector<engine::Color> images_, texts_;  // the colours as the scene gave them
    float left_ = -1;                            // seconds of the fade to go; -1 before it begins
};

}  // namespace game
