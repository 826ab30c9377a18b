#include "combat/health_script.h"

#include "engine/anim/animator.h"
#include "engine/scene/field_traits.h"

namespace game {

namespace {

// The form's own state machine; the gun below it has one of its own.
void PlayState(engine::GameObject& object, const char* state) {
    if (auto* animator = object.GetComponent<engine::Animator>()) animator->Play(state);
}

}  // namespace

bool HealthScript::Regenerates(const engine::GameObject& object) {
    return object.name() == "Robot" || object.name() == "Deer";
}

void HealthScript::Struck() {
    PlayState(gameObject(), "Hit");
}

void HealthScript::Fall() {
    PlayState(gameObject(), "Death");
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(HealthScript, t) {
    TRIFORM_FIELDS(t, HealthScript, health, healthBar);
    TRIFORM_STATE_FIELDS(t, HealthScript, damage);
    t.Help("health", "current health; a form change copies it from the old form")
        .Help("healthBar", "object with the fill image that shows health in hundredths")
        .Help("damage", "the damage of the last hit taken")
        .Method("RegenerateHealth", &HealthScript::RegenerateHealth)
        .Method("DieImmediate", &HealthScript::DieImmediate)
        .Contract(&HealthScript::CheckContract);
}

}  // namespace game
