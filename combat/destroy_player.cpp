/*
 * Kills a player form that enters the trigger by calling DieImmediate on its health component. The
 * form's object name picks the component: "Car" has CarHealth, "Robot" and "Deer" share
 * HealthScript, and other names are left alone.
 */
#include "combat/destroy_player.h"

#include "combat/car_health.h"
#include "combat/health_script.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"

namespace game {

void DestroyPlayer::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player") || !CompareTag("Building")) return;
    engine::Log::Info("Here I am in destroyer");
    engine::GameObject& form = other.gameObject();
    if (form.name() == "Car") {
        if (auto* health = form.GetComponent<CarHealth>()) health->DieImmediate();
    } else if (form.name() == "Robot" || form.name() == "Deer") {
        if (auto* health = form.GetComponent<HealthScript>()) health->DieImmediate();
    }
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(DestroyPlayer, t) {}

}  // namespace game
