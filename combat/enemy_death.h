#pragma once
// The game's part of an enemy agent's death. Put beside the agent (EnemyAgent) on every enemy
// that counts as a task; its steps run before the package's own death handling:
//   "DeadState" in the log, one task done, the minimap marker gone at once, and for a "Drone"
//   its wreck: child 2's mesh collider on, child 3 shown, its body handed to physics and the
//   object of its first particle effect switched off.
// A drone's wreck lies 6 s, loses child 2's collider, and is removed 2 s after that.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class EnemyDeath : public engine::Component {
    TRIFORM_COMPONENT(EnemyDeath)

    void Awake() override;

    void DeathSteps();
    engine::Routine WaitForDroneWreck();

  private:
    bool registered_ = false;
};

}  // namespace game
