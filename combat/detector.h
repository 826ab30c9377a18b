#pragma once
// A zone near the teleporter: the player entering it switches the teleporter's spawner on,
// leaving it switches the spawner off. The first switch-on of a spawner that never ran starts
// its schedule; nothing here touches a schedule that has begun.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class Detector : public engine::Component {
    TRIFORM_COMPONENT(Detector)

    engine::Ref<engine::GameObject> telePorter;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    void Switch(engine::Collider& other, bool on);
};

}  // namespace game
