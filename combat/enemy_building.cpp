#include "combat/enemy_building.h"

#include "combat/enemy_spwaner.h"
#include "combat/energy_house.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"
#include "game/game_manager.h"
#include "game/object_rotator.h"

namespace game {

namespace {
constexpr float kCountDelay = 2.0f;       // bar empty to task counted
constexpr float kTeleporterDelay = 0.5f;  // the teleporter falls sooner
constexpr float kRemoveDelay = 2.0f;      // task counted to object removed
constexpr const char* kCollapseState = "Collapse";
}  // namespace

void EnemyBuilding::Start() {
    if (!health)
        engine::Log::Warning("EnemyBuilding on '" + engine::ObjectPath(gameObject()) +
                             "' has no health bar in the inspector !");
}

// The flag is set before the animator is looked up, so the reaction is used up on the first entry
// even if there is nothing to play.
void EnemyBuilding::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player") || isEntered || other.gameObject().name() != "CommandBuilding")
        return;
    isEntered = true;
    if (auto* animator = GetComponent<engine::Animator>()) animator->Play("EnemyBuilding");
}

float EnemyBuilding::Fill() const {
    if (engine::Image* bar = health.Get()) return bar->fillAmount();
    return fallbackFill_;
}

// Damage is in hundredths of the bar: 25 points cut 0.25, so a full bar is empty after four such
// hits.
void EnemyBuilding::Damage(std::int32_t damage) {
    const float cut = static_cast<float>(damage) / 100.0f;
    if (engine::Image* bar = health.Get())
        bar->SetFillAmount(bar->fillAmount() - cut);
    else
        fallbackFill_ = engine::Mathf::Clamp01(fallbackFill_ - cut);
    if (gameObject().name() != "TelePorter") PlayHitEffect(true);
    if (Fill() <= 0.0f && !destroyBool) {
        // Set before the call, so damage that arrives during the wait before removal lowers the
        // bar but starts nothing again.
        destroyBool = true;
        DestroyBuilding();
    }
}

void EnemyBuilding::DestroyBuilding() {
    const bool teleporter = gameObject().name() == "TelePorter";
    if (!teleporter) PlayHitEffect(false);
    if (engine::GameObject* bomb = bombEffect.Get()) bomb->SetActive(true);
    // A building whose model can come down does so in the time it has left (the teleporter
    // falls instead).
    if (auto* animator = GetComponent<engine::Animator>();
        !teleporter && animator && animator->HasState(kCollapseState))
        animator->Play(kCollapseState);
    if (teleporter) {
        StartRoutine(WaitForTelePorter());
    } else {
        if (gameObject().name() == "PowerHouse")
            if (auto* house = GetComponent<EnergyHouse>()) house->StopMaterialDance();
        StartRoutine(WaitForColliderOff());
    }
    if (auto* marker = GetComponent<engine::MinimapMarker>()) marker->DestroyMarker(true);
    HideBar();
    if (auto* rotator = GetComponent<ObjectRotator>()) rotator->SetEnabled(false);
}

// The object must live until the task is counted, so Destroy comes last and is itself delayed: the
// building goes about 4 s after its bar empties.
engine::Routine EnemyBuilding::WaitForColliderOff() {
    co_await engine::Wait(kCountDelay);
    CollidersOff();
    GameManager::Instance().TaskComplete();
    engine::GameObject::Destroy(&gameObject(), kRemoveDelay);
}

engine::Routine EnemyBuilding::WaitForTelePorter() {
    co_await engine::Wait(kTeleporterDelay);
    // Hands the body over to physics so that it falls, and with its colliders off nothing stops
    // it. Removal follows 2 s later, 2.5 s after the bar empties.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = false;
    CollidersOff();
    GameManager::Instance().TaskComplete();
    engine::GameObject::Destroy(&gameObject(), kRemoveDelay);
}

// The hit effect sits on child 2 or somewhere below it; a building without one shows none.
void EnemyBuilding::PlayHitEffect(bool play) {
    // Buildings differ in their children, so a missing holder or effect simply ends the call.
    engine::Transform* holder = transform().GetChild(2);
    if (!holder) return;
    auto* effect = holder->gameObject().GetComponentInChildren<engine::ParticleSystem>(true);
    if (!effect) return;
    if (play)
        effect->Play();
    else
        effect->Stop();
}

// The empty bar has nothing left to say over the ruin: the part of the building that holds it
// goes off (the fill itself still takes what damage arrives).
void EnemyBuilding::HideBar() {
    engine::Image* bar = health.Get();
    if (!bar) return;
    engine::Transform* holder = &bar->transform();
    while (holder->parent() && holder->parent() != &transform()) holder = holder->parent();
    if (holder->parent() == &transform()) holder->gameObject().SetActive(false);
}

// Every collider of the building's own object: a kill-zone building has a solid body and a
// trigger, and neither may outlive the building's count.
void EnemyBuilding::CollidersOff() {
    gameObject().ForEachComponent<engine::Collider>(
        [](engine::Collider& c) { c.SetEnabled(false); });
}

TRIFORM_DEFINE_TYPE(EnemyBuilding, t) {
    TRIFORM_STATE_FIELDS(t, EnemyBuilding, isEntered, destroyBool);
    TRIFORM_FIELDS(t, EnemyBuilding, buildigHealth)
        .Help("the gun damages the building only while this is above 0");
    TRIFORM_FIELDS(t, EnemyBuilding, health).Help("health bar image: fill 1 is full health");
    TRIFORM_FIELDS(t, EnemyBuilding, bombEffect).Help("explosion object, shown when destroyed");
    t.Method("Damage", &EnemyBuilding::Damage)
        .Method("DestroyBuilding", &EnemyBuilding::DestroyBuilding);
    // The gun damages only what is tagged "Building"; the two buildings special by name carry
    // the components their destruction stops.
    t.Contract([](const EnemyBuilding& building, engine::ContractReport& report) {
        const engine::GameObject& o = building.gameObject();
        if (o.tag() != "Building")
            report.Add(o, "an enemy building is tagged \"" + o.tag() + "\", not \"Building\"");
        if (o.name() == "TelePorter") {
            if (!o.GetComponent<EnemySpwaner>())
                report.Add(o, "the teleporter has no EnemySpwaner");
            return;
        }
        const engine::Transform* holder = o.transform().GetChild(2);
        if (!holder || !holder->gameObject().GetComponentInChildren<engine::ParticleSystem>(true))
            report.Add(o,
                       "an enemy building needs a hit effect (a particle system) on its child 2");
        if (o.name() == "PowerHouse" && !o.GetComponent<EnergyHouse>())
            report.Add(o, "the power house has no EnergyHouse");
    });
}

}  // namespace game
