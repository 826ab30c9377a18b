#pragma once
// The robot's and the deer's health. Bullets take 5 to 7 points a hit off `health` and off the
// bar; a hit that finds the health already spent kills the form and loses the level. From
// level 4 on, the bar fills back by 5 points every 5 s. Form changes copy `health` from one
// form to the next; the bar is each form's own and keeps its fill.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Image;
}

namespace game {

class HealthScript : public engine::Component {
    TRIFORM_COMPONENT(HealthScript)

    std::int32_t health = 100;
    engine::Ref<engine::GameObject> healthBar;  // carries the fill image
    std::int32_t damage = 0;                    // the last hit taken

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Timed call, every 5 s from level 4 on.
    void RegenerateHealth();
    // The kill zones' way: the death steps at once, lost level or not.
    void DieImmediate();

  private:
    void Die();
    engine::Image* Bar() const;
};

}  // namespace game
