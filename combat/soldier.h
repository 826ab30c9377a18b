#pragma once
// A foot soldier on the nav mesh. Within `FollowDistance` of its player it runs toward it;
// within `AttackDistance` it halts and shoots on a share `AttackProbability` of the frames
// (a fresh draw each frame), so "Shoot" flickers while it closes in. `Die` plays its death.
//
// The soldier is also an enemy agent of the enemy-AI package, switched off so that the package
// only keeps its health: the gun's hits land there, the agent's death counts the soldier's
// task (EnemyDeath) and calls `Die`. A soldier with no `Player` set (every copy of a template)
// follows the active "Player"-tagged object, looked up again whenever that one is gone.

#include <memory>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_agent.h"

namespace game {

class Soldier : public engine::Component {
    TRIFORM_COMPONENT(Soldier)

    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::NavMeshAgent> _navMeshAgent;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::AudioSource> m_Audio;
    float AttackDistance = 10.0f;
    float FollowDistance = 20.0f;
    float AttackProbability = 0.5f;
    float HitAccuracy = 0.5f;
    float DamagePoints = 2.0f;
    std::shared_ptr<engine::AudioClip> GunSound;
    std::shared_ptr<engine::AudioClip> DeathSound;

    void Awake() override;
    void Update() override;

    void ShootEvent();
    void Die();

    // Whom the soldier follows this frame: `Player`, or the active form when none is set.
    engine::GameObject* Target();

  private:
    engine::Ref<engine::GameObject> found_;
};

}  // namespace game
