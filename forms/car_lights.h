#pragma once
// A pair of lights on the car that blink together, 0.2 s on and 0.2 s off, from the first time
// the car is switched on. Until the first 0.2 s have passed they keep the scene's state.
//
// Switching the car off ends the blinking with every other routine of the car; each time the
// car comes back on, the blinking starts over the same way (0.2 s with the lights as they were,
// then on), so a car that was put away and taken out again still blinks.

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
    void OnEnable() override;
    engine::Routine LightBlink();

  private:
    bool started_ = false;  // the first start belongs to Start; later enables restart it
};

}  // namespace game
