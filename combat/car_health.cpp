/*
 * Lowers the car's health and its bar together on each bullet hit, one point being 0.01 of the
 * bar, and ends the level when the car is destroyed. Death is reached either from a bullet that
 * arrives with health already used up or from DieImmediate, and both go through Die. From level 4
 * on, a repeating call started in Start gives health back until Die cancels it.
 */
#include "combat/car_health.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"

namespace game {

// Null when no object is assigned and also when that object has no Image, so callers check the
// result.
engine::Image* CarHealth::Bar() const {
    engine::GameObject* bar = healthBar.Get();
    return bar ? bar->GetComponent<engine::Image>() : nullptr;
}

void CarHealth::Start() {
    const std::string where = engine::ObjectPath(gameObject());
    if (!Bar())
        engine::Log::Warning("No health bar has been assigned to " + where + " in the inspector !");
    if (!GetComponent<engine::Rigidbody>())
        engine::Log::Warning("No Rigidbody on " + where + ": hits will not push it");
    if (GameManager::Instance().CurrentLevel > 3) InvokeRepeating("RegenerateHealth", 5.0f, 5.0f);
}

// Runs only on the object named "Car" and needs a bar, since the bar's fill decides when to stop.
// Adding 0.05 to the fill matches 5 points of health.
void CarHealth::RegenerateHealth() {
    if (gameObject().name() != "Car") return;
    engine::Image* bar = Bar();
    if (!bar || bar->fillAmount() >= 1.0f) return;
    bar->SetFillAmount(bar->fillAmount() + 0.05f);
    health += 5;
}

void CarHealth::Push(float amount) {
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->AddForce({amount, amount, amount}, engine::ForceMode::Impulse);
}

void CarHealth::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Bullet")) return;
    // Tested before the hit is applied: a hit that takes health from 3 to -3 still only pushes the
    // car, and the next bullet destroys it.
    if (health > 0) {
        damage = engine::Random::Range(5, 8);
        health -= damage;
        if (engine::Image* bar = Bar())
            bar->SetFillAmount(bar->fillAmount() - static_cast<float>(damage) / 100.0f);
        Push(1000.0f);
    } else if (!GameManager::Instance().IsLost()) {
        Die();
    }
}

void CarHealth::DieImmediate() {
    Die();
}

// The repeating call is cancelled first so that it can't raise health again after the zero. A
// missing explosion is only logged; the level still ends.
void CarHealth::Die() {
    CancelInvoke("RegenerateHealth");
    health = 0;
    Push(10000.0f);
    if (bombEffect)
        engine::Instantiate(bombEffect, transform().position(), engine::Quaternion::Identity());
    else
        engine::Log::Warning("No bombEffect has been assigned to " +
                             engine::ObjectPath(gameObject()) + " in the inspector !");
    // Code that looks for the "Player" tag, such as DestroyPlayer, now passes the wreck by.
    gameObject().SetTag("Enemy");
    GameManager::Instance().GameLoose(0);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarHealth, t) {
    TRIFORM_FIELDS(t, CarHealth, healthBar, bombEffect, health);
    TRIFORM_STATE_FIELDS(t, CarHealth, damage);
    // InvokeRepeating and CancelInvoke use the same string as the "RegenerateHealth" entry here,
    // so they must change together.
    t.Help("healthBar", "object with the fill image that shows health in hundredths")
        .Help("bombEffect", "explosion made where the car is destroyed")
        .Help("health", "current health; a form change copies it from the old form")
        .Help("damage", "the damage of the last hit taken")
        .Method("RegenerateHealth", &CarHealth::RegenerateHealth)
        .Method("DieImmediate", &CarHealth::DieImmediate);
}

}  // namespace game
