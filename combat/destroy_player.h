#pragma once
// A kill zone: put on a trigger of a building object (tagged "Building"), it destroys at once
// whichever form drives into it.

#include "engine/core/component.h"

namespace game {

class DestroyPlayer : public engine::Component {
    TRIFORM_COMPONENT(DestroyPlayer)

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
