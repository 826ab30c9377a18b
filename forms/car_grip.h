#pragma once
// The car's grip on the road. The car is driven by its controller, but it also carries a rigid
// body so that hits can push it; nothing else ever slows that body down, so without grip one
// knock would send the car sliding for ever. CarGrip takes whatever speed the body has away
// again at `grip` per second: a hit moves the car a short way and it comes to rest.

#include "engine/core/component.h"

namespace game {

class CarGrip : public engine::Component {
    TRIFORM_COMPONENT(CarGrip)

    float grip = 4.0f;  // share of the body's speed lost per second (exponentially)

    void Update() override;
};

}  // namespace game
