/*
 * Hooks the game's own bookkeeping onto the death of an enemy agent. Awake hands the agent a
 * callback; when the agent runs it, DeathSteps does the work shared by all enemies and then, for a
 * drone alone, starts the routine that finally destroys the object.
 */
#include "combat/enemy_death.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"
#include "game/game_manager.h"

namespace game {

namespace {
constexpr float kWreckLies = 6.0f;
constexpr float kWreckSinks = 2.0f;

engine::MeshCollider* WreckCollider(engine::Transform& drone) {
    // The index is the child order of the drone's hierarchy, so inserting or moving a child there
    // redirects the collider switch.
    engine::Transform* part = drone.GetChild(2);
    return part ? part->gameObject().GetComponent<engine::MeshCollider>() : nullptr;
}
}  // namespace

void EnemyDeath::Awake() {
    // A second Awake must not add the step twice, or one death would complete two tasks. The flag
    // rises only once an agent is found.
    if (registered_) return;
    auto* agent = GetComponent<engine::EnemyAgent>();
    if (!agent) {
        engine::Log::Warning("EnemyDeath on '" + engine::ObjectPath(gameObject()) +
                             "' has no EnemyAgent beside it; its death will not count");
        return;
    }
    registered_ = true;
    agent->AddDeathStep([this] { DeathSteps(); }, this);
}

void EnemyDeath::DeathSteps() {
    engine::Log::Info("DeadState");
    GameManager::Instance().TaskComplete();
    if (auto* marker = GetComponent<engine::MinimapMarker>()) marker->DestroyMarker(true);
    // The name is compared exactly, so for an object called anything else this class neither shows
    // a wreck nor destroys it.
    if (gameObject().name() != "Drone") return;

    if (engine::MeshCollider* wreck = WreckCollider(transform())) wreck->SetEnabled(true);
    if (engine::Transform* debris = transform().GetChild(3)) debris->gameObject().SetActive(true);
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = false;
    if (auto* effect = gameObject().GetComponentInChildren<engine::ParticleSystem>())
        effect->gameObject().SetActive(false);
    StartRoutine(WaitForDroneWreck());
}

engine::Routine EnemyDeath::WaitForDroneWreck() {
    co_await engine::Wait(kWreckLies);
    // Looked up again after the wait, since the child may have gone during those seconds.
    if (engine::MeshCollider* wreck = WreckCollider(transform())) wreck->SetEnabled(false);
    co_await engine::Wait(kWreckSinks);
    engine::GameObject::Destroy(&gameObject());
}

// No fields, and no method by name: a death counted from a button or a timer would count twice.
TRIFORM_DEFINE_TYPE(EnemyDeath, t) {}

}  // namespace game
