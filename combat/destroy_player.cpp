/*
 * Kills a player form on contact by finding its health component and calling DieImmediate. The
 * form's object name decides which health class is looked up, so a form with another name, or
 * without the matching component, passes unharmed.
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
    // Both sides are checked: a "Player" collider entering a zone whose own tag is not "Building"
    // does nothing and logs nothing.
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

// No fields. It kills only from an object tagged "Building".
TRIFORM_DEFINE_TYPE(DestroyPlayer, t) {
    t.Contract([](const DestroyPlayer& zone, engine::ContractReport& report) {
        const engine::GameObject& o = zone.gameObject();
        if (o.tag() != "Building")
            report.Add(o, "a kill zone is tagged \"" + o.tag() + "\", not \"Building\"");
    });
}

}  // namespace game
