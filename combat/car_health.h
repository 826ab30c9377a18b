#pragma once
// The car's health (combat/form_health.h): a hit knocks the car with a fixed world-space impulse
// instead of playing an animation, and the car dies in an explosion.

#include <cstdint>

#include "combat/form_health.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/scene/asset.h"

namespace game {

class CarHealth : public FormHealth<CarHealth> {
    TRIFORM_COMPONENT(CarHealth)

    engine::Ref<engine::GameObject> healthBar;  // carries the fill image
    engine::Template bombEffect;                // made where the car dies
    std::int32_t health = 100;
    std::int32_t damage = 0;  // the last hit taken

    void Start() override;

  private:
    friend class FormHealth<CarHealth>;
    // Only the object named "Car" fills back.
    static bool Regenerates(const engine::GameObject& object);
    void Struck(const engine::Collider& bullet);
    void Fall();
    void Push(float amount);
};

}  // namespace game
