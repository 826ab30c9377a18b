#pragma once
// Frames the start of a level, on the gameplay controller's object: the minimap follows the form
// the level starts with, and that form's camera starts behind it instead of gliding in from
// wherever the scene put it. From then on the form changes hand map and view over.

#include "engine/core/component.h"

namespace game {

class LevelStartView : public engine::Component {
    TRIFORM_COMPONENT(LevelStartView)

    // After the controller's own start, which activates the starting form.
    void Start() override;
};

}  // namespace game
