/*
 * Supplies the car's own reactions for FormHealth, which reaches the private hooks as a friend. A
 * hit and the final fall both go through Push, the fall with ten times the impulse, and the fall
 * then leaves an explosion behind. The table at the end exposes the fields and the methods that
 * can be called by name.
 */
#include "combat/car_health.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"

namespace game {

void CarHealth::Start() {
    FormHealth::Start();
    if (!GetComponent<engine::Rigidbody>())
        engine::Log::Warning("No Rigidbody on " + engine::ObjectPath(gameObject()) +
                             ": hits will not push it");
}

bool CarHealth::Regenerates(const engine::GameObject& object) {
    return object.name() == "Car";
}

// The amount goes on all three world axes, so 1000 gives an impulse about 1732 long, in the same
// direction wherever the bullet came from. Without a Rigidbody nothing happens.
void CarHealth::Push(float amount) {
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->AddForce({amount, amount, amount}, engine::ForceMode::Impulse);
}

void CarHealth::Struck(const engine::Collider& /*bullet*/) {
    Push(1000.0f);
}

void CarHealth::Fall() {
    Push(10000.0f);
    if (bombEffect)
        engine::Instantiate(bombEffect, transform().position(), engine::Quaternion::Identity());
    else
        engine::Log::Warning("No bombEffect has been assigned to " +
                             engine::ObjectPath(gameObject()) + " in the inspector !");
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarHealth, t) {
    TRIFORM_FIELDS(t, CarHealth, healthBar, bombEffect, health);
    TRIFORM_STATE_FIELDS(t, CarHealth, damage);
    t.Help("healthBar", "object with the fill image that shows health in hundredths")
        .Help("bombEffect", "explosion made where the car is destroyed")
        .Help("health", "current health; a form change copies it from the old form")
        .Help("damage", "the damage of the last hit taken")
        .Method("RegenerateHealth", &CarHealth::RegenerateHealth)
        .Method("DieImmediate", &CarHealth::DieImmediate)
        .Contract(&CarHealth::CheckContract);
}

}  // namespace game
