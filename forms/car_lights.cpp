/*
 * Blinks two lights from one endless routine, which Start begins the first time and OnEnable on
 * later switch-ons.
 */
#include "forms/car_lights.h"

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "game/switch_object.h"

namespace game {

void CarLights::Start() {
    started_ = true;
    StartRoutine(LightBlink());
}

void CarLights::OnEnable() {
    // At the first switch-on started_ is still false, so only Start begins the routine; otherwise
    // two would drive the same lights.
    if (started_) StartRoutine(LightBlink());
}

engine::Routine CarLights::LightBlink() {
    co_await engine::Wait(0.2f);
    while (true) {
        SwitchObject(light1, true);
        SwitchObject(light2, true);
        co_await engine::Wait(0.2f);
        SwitchObject(light1, false);
        SwitchObject(light2, false);
        co_await engine::Wait(0.2f);
    }
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarLights, t) {
    TRIFORM_FIELDS(t, CarLights, light1, light2);
}

}  // namespace game
