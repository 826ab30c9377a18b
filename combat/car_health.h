#pragma once
// The car's health: as the robot's and the deer's, but a hit knocks the car with a fixed
// world-space impulse instead of playing an animation, and the car dies in an explosion.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/scene/asset.h"

namespace engine {
class Image;
}

namespace game {

class CarHealth : public engine::Component {
    TRIFORM_COMPONENT(CarHealth)

    engine::Ref<engine::GameObject> healthBar;  // carries the fill image
    engine::Template bombEffect;                // made where the car dies
    std::int32_t health = 100;
    std::int32_t damage = 0;  // the last hit taken

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Timed call, every 5 s from level 4 on.
    void RegenerateHealth();
    // The kill zones' way: the death steps at once, lost level or not.
    void DieImmediate();

  private:
    void Die();
    void Push(float amount);
    engine::Image* Bar() const;
};

}  // namespace game
