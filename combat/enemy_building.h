#pragma once
// A destructible enemy building: one task of the level. The gun's damage lowers its health bar;
// once the bar is empty the explosion shows, the minimap marker goes, and a little later the
// collider goes off, the task is counted and the object is removed. The latch `destroyBool`
// keeps it from being destroyed or counted twice, whatever damage keeps arriving.
//
// Two buildings are special by name: "TelePorter" (carries the enemy spawner, shows no hit
// effect, drops under physics 0.5 s after its bar empties) and "PowerHouse" (its EnergyHouse
// flickers until it is destroyed). Child 2 holds the hit effect. A building whose state machine
// has a "Collapse" state plays it as it is destroyed.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

namespace game {

class EnemyBuilding : public engine::Component {
    TRIFORM_COMPONENT(EnemyBuilding)

    bool isEntered = false;    // the "CommandBuilding" reaction has happened
    bool destroyBool = false;  // destruction has begun
    std::int32_t buildigHealth = 100;
    engine::Ref<engine::Image> health;  // the bar: fill 1 is full health, a point takes 0.01
    engine::Ref<engine::GameObject> bombEffect;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Damage(std::int32_t damage);
    void DestroyBuilding();
    engine::Routine WaitForColliderOff();
    engine::Routine WaitForTelePorter();

    // The bar's fill now (the fallback's when the scene gave the building no bar).
    float Fill() const;

  private:
    void PlayHitEffect(bool play);
    void CollidersOff();
    void HideBar();
    // A building left without a bar still takes damage, so it can be destroyed and counted.
    float fallbackFill_ = 1.0f;
};

}  // namespace game
