#pragma once
// Keeps a small on-screen bar over a thing in the world: each frame its first child (the bar's
// frame, a RectTransform anchored at the screen's centre) is moved to where `anchor` plus `lift`
// shows through the camera that shows, and hidden while that point is behind the camera or
// farther than `maxDistance`. Put it on a Canvas object under the building or enemy it marks.
// A building fills its bar itself; for an enemy agent, `fill` follows the agent's health.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

class WorldBar : public engine::Component {
    TRIFORM_COMPONENT(WorldBar)

    engine::Ref<engine::GameObject> anchor;  // none: the parent object
    engine::Vector3 lift{0.0f, 3.0f, 0.0f};
    float maxDistance = 70.0f;
    engine::Ref<engine::Image> fill;  // shows an enemy agent's health; none for buildings

    void Start() override;
    void LateUpdate() override;

  private:
    engine::GameObject* Marked() const;
    float fullHealth_ = 0.0f;
};

}  // namespace game
