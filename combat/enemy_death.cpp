/*
 * Counts an enemy's death as a finished task and, for a drone, turns it into a falling wreck.
 * Awake hooks DeathSteps onto the EnemyAgent on the same object; when the agent dies those steps
 * run, and a drone then starts a routine that removes it in two stages. Other enemies get no
 * removal from here.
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

// The death steps, the wreck's routine and the contract check all find the collider here, so they
// agree on which child counts. Gives null when child 2 or its mesh collider is missing.
engine::MeshCollider* WreckCollider(const engine::Transform& drone) {
    engine::Transform* part = drone.GetChild(2);
    return part ? part->gameObject().GetComponent<engine::MeshCollider>() : nullptr;
}
}  // namespace

void EnemyDeath::Awake() {
    // A second Awake must not add the steps twice, or one death would count as two tasks. With no
    // agent the flag stays false, so a later Awake tries again.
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
    // Looked up again after the wait rather than kept across it, so a missing child is simply
    // skipped.
    if (engine::MeshCollider* wreck = WreckCollider(transform())) wreck->SetEnabled(false);
    co_await engine::Wait(kWreckSinks);
    engine::GameObject::Destroy(&gameObject());
}

// No fields, and no method by name: a death counted from a button or a timer would count twice.
// A drone is known by its name alone, and its wreck by its children.
TRIFORM_DEFINE_TYPE(EnemyDeath, t) {
    t.Contract([](const EnemyDeath& death, engine::ContractReport& report) {
        const engine::GameObject& o = death.gameObject();
        const engine::Transform& self = o.transform();
        if (o.name() == "Drone") {
            // Children count from 0, so child 3 exists only with at least four.
            if (o.GetComponent<engine::EnemyAgent>() && self.childCount() < 4)
                report.Add(o, "a drone needs children 2 (its wreck's collider) and 3");
        } else if (WreckCollider(self)) {
            report.Add(o,
                       "an enemy made as a drone (its child 2 is a wreck's collider) is named \"" +
                           o.name() + "\", not \"Drone\": it never turns into its wreck");
        }
    });
}

}  // namespace game
