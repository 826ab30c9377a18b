/*
 * Gives a form its reactions to damage: a hit plays "Hit" and pushes the form away from the
 * bullet, and death plays "Death" and spawns the explosion. Struck works out one horizontal
 * displacement and hands it to the routine Knock, which spreads it over the following frames.
 * FormHealth is a friend of the class so that it can reach these private hooks.
 */
#include "combat/health_script.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"

namespace game {

namespace {

// The form's own state machine; the gun below it has one of its own.
void PlayState(engine::GameObject& object, const char* state) {
    if (auto* animator = object.GetComponent<engine::Animator>()) animator->Play(state);
}

}  // namespace

// The match is exact and case-sensitive, so a renamed object stops regenerating.
bool HealthScript::Regenerates(const engine::GameObject& object) {
    return object.name() == "Robot" || object.name() == "Deer";
}

void HealthScript::Struck(const engine::Collider& bullet) {
    PlayState(gameObject(), "Hit");
    engine::Vector3 away = transform().position() - bullet.transform().position();
    // Height is dropped so that a bullet from above or below cannot lift the form or press it
    // down.
    away.y = 0;
    const float length = std::sqrt(away.x * away.x + away.z * away.z);
    // Bullet and form at nearly the same spot give no usable direction, and the division would
    // blow up. An offset of (3, 0, 4) has length 5 and is scaled by 0.4 / 5 to (0.24, 0, 0.32).
    if (length > 1e-4f && GetComponent<engine::CharacterMover>())
        StartRoutine(Knock(away * (kKnockDistance / length)));
}

// The vector is taken by value because the routine outlives the temporary that Struck passes in.
engine::Routine HealthScript::Knock(engine::Vector3 away) {
    // Moved in the routine step, never inside the physics step that reported the hit.
    for (int i = 0; i < kKnockFrames; ++i) {
        co_await engine::NextFrame();
        // Looked up again after each wait, since the mover may have gone in between. Each move is
        // a quarter of the whole, 0.1 m.
        if (auto* mover = GetComponent<engine::CharacterMover>())
            mover->Move(away * (1.0f / kKnockFrames));
    }
}

void HealthScript::Fall() {
    PlayState(gameObject(), "Death");
    if (deathEffect)
        engine::Instantiate(deathEffect, transform().position(), engine::Quaternion::Identity());
    else
        engine::Log::Warning("No deathEffect has been assigned to " +
                             engine::ObjectPath(gameObject()) + " in the inspector !");
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(HealthScript, t) {
    TRIFORM_FIELDS(t, HealthScript, health, healthBar, deathEffect);
    TRIFORM_STATE_FIELDS(t, HealthScript, damage);
    t.Help("health", "current health; a form change copies it from the old form")
        .Help("healthBar", "object with the fill image that shows health in hundredths")
        .Help("deathEffect", "explosion made where the form is destroyed")
        .Help("damage", "the damage of the last hit taken")
        .Method("RegenerateHealth", &HealthScript::RegenerateHealth)
        .Method("DieImmediate", &HealthScript::DieImmediate)
        .Contract(&HealthScript::CheckContract);
}

}  // namespace game
