/*
 * Keeps a form's hit points and its fill bar in step as bullets strike and time heals. The two are
 * changed side by side, health in points and the bar in fractions, with one point worth 0.01 of
 * fill. OnTriggerEnter and DieImmediate both end in Die, which reports the lost level.
 */
#include "combat/health_script.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"

namespace game {

namespace {

// Limits regeneration to objects with exactly these names; damage is taken under any name.
bool IsLegged(const engine::GameObject& object) {
    return object.name() == "Robot" || object.name() == "Deer";
}

// The form's own state machine; the gun below it has one of its own.
void PlayState(engine::GameObject& object, const char* state) {
    if (auto* animator = object.GetComponent<engine::Animator>()) animator->Play(state);
}

}  // namespace

engine::Image* HealthScript::Bar() const {
    engine::GameObject* bar = healthBar.Get();
    return bar ? bar->GetComponent<engine::Image>() : nullptr;
}

void HealthScript::Start() {
    if (!Bar())
        engine::Log::Warning("No health bar has been assigned to " +
                             engine::ObjectPath(gameObject()) + " in the inspector !");
    if (GameManager::Instance().CurrentLevel > 3) InvokeRepeating("RegenerateHealth", 5.0f, 5.0f);
}

void HealthScript::RegenerateHealth() {
    if (!IsLegged(gameObject())) return;
    engine::Image* bar = Bar();
    // The bar decides when healing stops: if it is full or missing, health gains nothing either.
    if (!bar || bar->fillAmount() >= 1.0f) return;
    bar->SetFillAmount(bar->fillAmount() + 0.05f);
    health += 5;
}

void HealthScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Bullet")) return;
    if (health > 0) {
        // The upper bound is exclusive, so this draws 5, 6 or 7; a 7 takes 0.07 off the bar.
        damage = engine::Random::Range(5, 8);
        health -= damage;
        if (engine::Image* bar = Bar())
            bar->SetFillAmount(bar->fillAmount() - static_cast<float>(damage) / 100.0f);
        PlayState(gameObject(), "Hit");
    } else if (!GameManager::Instance().IsLost()) {
        Die();
    }
}

void HealthScript::DieImmediate() {
    Die();
}

void HealthScript::Die() {
    // Without this the timer would go on adding 5 points to a dead form.
    CancelInvoke("RegenerateHealth");
    health = 0;
    PlayState(gameObject(), "Death");
    // Soldier::Target drops a found object that is no longer tagged "Player", so soldiers that
    // found this form by its tag look for another.
    gameObject().SetTag("Enemy");
    GameManager::Instance().GameLoose(0);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(HealthScript, t) {
    TRIFORM_FIELDS(t, HealthScript, health, healthBar);
    TRIFORM_STATE_FIELDS(t, HealthScript, damage);
    t.Help("health", "current health; a form change copies it from the old form")
        .Help("healthBar", "object with the fill image that shows health in hundredths")
        .Help("damage", "the damage of the last hit taken")
        .Method("RegenerateHealth", &HealthScript::RegenerateHealth)
        .Method("DieImmediate", &HealthScript::DieImmediate);
}

}  // namespace game
