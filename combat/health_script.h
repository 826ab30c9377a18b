#pragma once
// The robot's and the deer's health (combat/form_health.h): a hit plays the form's "Hit" state
// and knocks the form a little away from the bullet, the death plays its "Death" state and its
// explosion.

#include <cstdint>

#include "combat/form_health.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/asset.h"

namespace game {

class HealthScript : public FormHealth<HealthScript> {
    TRIFORM_COMPONENT(HealthScript)

    std::int32_t health = 100;
    engine::Ref<engine::GameObject> healthBar;  // carries the fill image
    engine::Template deathEffect;               // made where the form is destroyed
    std::int32_t damage = 0;                    // the last hit taken

    // How far a hit knocks the form, in metres, over kKnockFrames frames.
    static constexpr float kKnockDistance = 0.4f;
    static constexpr int kKnockFrames = 4;

  private:
    friend class FormHealth<HealthScript>;
    // Only the objects named "Robot" and "Deer" fill back.
    static bool Regenerates(const engine::GameObject& object);
    void Struck(const engine::Collider& bullet);
    void Fall();
    engine::Routine Knock(engine::Vector3 away);
};

}  // namespace game
