#pragma once
// The robot's and the deer's health (combat/form_health.h): a hit plays the form's "Hit" state,
// the death its "Death" state.

#include <cstdint>

#include "combat/form_health.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class HealthScript : public FormHealth<HealthScript> {
    TRIFORM_COMPONENT(HealthScript)

    std::int32_t health = 100;
    engine::Ref<engine::GameObject> healthBar;  // carries the fill image
    std::int32_t damage = 0;                    // the last hit taken

  private:
    friend class FormHealth<HealthScript>;
    // Only the objects named "Robot" and "Deer" fill back.
    static bool Regenerates(const engine::GameObject& object);
    void Struck();
    void Fall();
};

}  // namespace game
