#pragma once
// A pair of lights on the car that blink together, 0.2 s on and 0.2 s off, from the first time
// the car is switched on. Until the first 0.2 s have passed they keep the scene's state.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class CarLights : public engine::Component {
    TRIFORM_COMPONENT(CarLights)

    engine::Ref<engine::GameObject> light1;
    engine::Ref<engine::GameObject> light2;

    void Start() override;
    engine::Routine LightBlink();
};

}  // namespace game
