#pragma once
// Enemy agents: characters that stand idle until a "Player"-tagged object comes within their
// detection radius, chase it on their nav agent, and halt and shoot at it once it is nearer than
// their attack distance. Each shot is an EnemyProjectile tagged "Bullet" (enemy_projectile.h).
//
// On the agent's object: EnemyAgent, a NavMeshAgent (without one the agent stands where it is
// and still shoots) and a collider, so that guns and triggers find it. Optionally an Animator,
// and rigid bodies kept kinematic while it lives: they become its ragdoll when it dies.
//
// Every frame (Update), while the agent is alive:
//  - Target: the nearest active "Player"-tagged object strictly within detectionRadius. When
//    there is none, a player that hurt it (see Damage) stays its target, wherever it is, for as
//    long as that object is active and still tagged "Player".
//  - No target: Idle. The nav agent drops its path; Animator bools "Chase" and "Attack" false.
//  - Target at distance d >= attackDistance: Chasing. The nav agent heads for the target ("Chase").
//  - d < attackDistance: Attacking. The nav agent halts (isStopped), the agent turns toward the
//    target at turnSpeed and fires one shot every fireInterval seconds of game time, the first
//    at once ("Attack"). attackDistance is read anew every frame and may be set at any time; at
//    0 no agent attacks. Distances are between the objects' positions.
//  - Nothing is fired while the game clock stands (time scale 0).
//
// Damage(amount, kind, attacker, ragdollForce) lowers health by amount; an amount that is not
// positive does nothing. It is ignored once the agent is dying or dead, and for kind Enemy
// unless friendlyFire is set; it works whether or not the agent is switched on. An attacker
// transform whose object is tagged "Player" provokes the agent (above). A hit from an unknown
// source is Damage(2, std::nullopt, nullptr, 100). When health comes to 0 or below, the agent
// dies, exactly once:
//  1. the death steps (AddDeathStep) run in the order they were added. Damage that arrives while
//     they run is ignored; steps added meanwhile do not run; a step whose owner is gone is
//     skipped. These are the game's own steps: they see the agent not yet dead.
//  2. the dead flag (isDead) turns true;
//  3. the death listeners (AddDeathListener) are told, in order; one whose owner is gone is
//     skipped;
//  4. the nav agent drops its path and is switched off;
//  5. the Animator, if any, plays deathState (when it has that state); "Chase"/"Attack" false;
//  6. every rigid body on the object and below it is handed to physics (made non-kinematic) and
//     gets an impulse (ForceMode::Impulse) of the killing hit's ragdollForce: away from the
//     attacker when one was given, else backward from the agent's facing, tilted upward.
// The object itself stays; removing it is for the game's steps.
//
// Shots: a copy of `projectile` when set (its look), else a bare object named "Bullet". Either
// way it is tagged "Bullet", its colliders are made triggers (a sphere of projectileRadius is
// added when it has none), and it flies with the agent's projectile values.
//
// FindAll() lists every agent that is enabled on an active object, in creation order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/asset.h"

namespace engine {

class NavMeshAgent;
class Animator;

// Who dealt a hit, when the caller knows.
enum class AttackerKind { Player, Enemy, Environment };

enum class EnemyAgentState { Idle, Chasing, Attacking, Dead };

class EnemyAgent : public Component {
    TRIFORM_COMPONENT(EnemyAgent)
    // --- scene values ---
    float health = 100.0f;
    float attackDistance = 20.0f;
    float detectionRadius = 30.0f;
    float fireInterval = 0.5f;  // seconds between shots
    float turnSpeed = 360.0f;   // degrees a second while attacking
    Ref<GameObject> muzzle;     // where shots start; none: muzzleOffset from the agent
    Vector3 muzzleOffset{0.0f, 1.0f, 0.6f};
    float aimHeight = 1.0f;  // shots aim this far above the target's position
    Template projectile;     // optional look of a shot; none: a bare trigger sphere
    float projectileSpeed = 20.0f;
    float projectileLifetime = 3.0f;
    int projectileDamage = 5;
    float projectileRadius = 0.15f;
    std::string deathState = "Death";
    bool friendlyFire = false;  // whether hits of kind Enemy count

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void Damage(float amount, std::optional<AttackerKind> kind = std::nullopt,
                const Transform* attacker = nullptr, float ragdollForce = 0.0f);

    // The game's death steps. With an owner, the step is skipped once the owner is destroyed.
    void AddDeathStep(std::function<void()> step, const Object* owner = nullptr);
    // Told after the dead flag is set (the package's own death notification). With an owner,
    // the listener is skipped once the owner is destroyed.
    void AddDeathListener(std::function<void(EnemyAgent&)> listener, const Object* owner = nullptr);

    bool isDead() const { return dead_; }
    EnemyAgentState state() const { return state_; }
    // The object it chases or shoots at this frame, or nullptr.
    GameObject* target() const { return target_.Get(); }
    int shotsFired() const { return shotsFired_; }

    static std::vector<EnemyAgent*> FindAll();

  private:
    struct DeathStep {
        std::function<void()> run;
        bool owned = false;
        Ref<Object> owner;
    };
    GameObject* PickTarget();
    void Idle();
    void Chase(GameObject& target);
    void Attack(GameObject& target);
    void Fire(GameObject& target);
    void Die();
    void SetAnim(bool chase, bool attack);

    Ref<NavMeshAgent> nav_;
    Ref<Animator> animator_;
    Ref<GameObject> target_;
    Ref<GameObject> provoker_;
    std::vector<DeathStep> deathSteps_;
    struct DeathListener {
        std::function<void(EnemyAgent&)> tell;
        bool owned = false;
        Ref<Object> owner;
    };
    std::vector<DeathListener> deathListeners_;
    EnemyAgentState state_ = EnemyAgentState::Idle;
    bool dying_ = false;
    bool dead_ = false;
    bool warnedNoNav_ = false;
    bool hasDestination_ = false;
    Vector3 destination_{};
    float repathTime_ = 0.0f;
    float cooldown_ = 0.0f;
    int shotsFired_ = 0;
    Vector3 lastHitDirection_{};
    float lastRagdollForce_ = 0.0f;
};

void RegisterEnemyAiTypes();

}  // namespace engine
