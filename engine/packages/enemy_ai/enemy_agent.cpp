/*
 * Runs an enemy from idling through chase and attack to death. Each Update counts down the shot
 * timer, picks a target and passes control to Idle, Chase or Attack, which set the nav agent, the
 * animator bools and state_ to match. Attack calls Fire, which builds a shot and hands it to
 * EnemyProjectile::Launch. Damage comes from outside: it records the hit's direction and force,
 * may set provoker_ for PickTarget, and calls Die when health runs out. Die sets dying_, which
 * stops both Update and further Damage for good.
 */
#include "engine/packages/enemy_ai/enemy_agent.h"

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"

namespace engine {
namespace {

// Re-planning a path every frame is wasted work while the target creeps about; a plan is
// renewed when the target has moved this far, and in any case this often, so a nav agent that
// someone else switched off and on (which forgets its path) picks the chase up again.
constexpr float kRepathDistance = 0.25f;
constexpr float kRepathSeconds = 1.0f;

// Degrees about the up axis, measured from +Z toward +X, hence x as the first argument: (1, 0, 0)
// gives 90.
float Yaw(Vector3 dir) {
    return std::atan2(dir.x, dir.z) * kRad2Deg;
}

}  // namespace

void EnemyAgent::Awake() {
    nav_ = GetComponent<NavMeshAgent>();
    animator_ = GetComponent<Animator>();
}

// A switched-off nav agent forgets its path.
void EnemyAgent::OnDisable() {
    // With this cleared, the next Chase asks for a path at once instead of trusting the old plan.
    hasDestination_ = false;
}

// Code may add the nav agent or animator after this component; look again once it starts.
void EnemyAgent::Start() {
    if (!nav_) nav_ = GetComponent<NavMeshAgent>();
    if (!animator_) animator_ = GetComponent<Animator>();
}

std::vector<EnemyAgent*> EnemyAgent::FindAll() {
    std::vector<EnemyAgent*> out;
    for (EnemyAgent* a : Engine::Get().FindObjectsOfType<EnemyAgent>())
        if (a->enabled()) out.push_back(a);
    return out;
}

void EnemyAgent::AddDeathStep(std::function<void()> step, const Object* owner) {
    if (!step) return;
    DeathStep s;
    s.run = std::move(step);
    // An empty owner ref alone could not tell a step that never had an owner, which must run, from
    // one whose owner is gone, which must be skipped.
    s.owned = owner != nullptr;
    s.owner.Reset(const_cast<Object*>(owner));
    deathSteps_.push_back(std::move(s));
}

void EnemyAgent::AddDeathListener(std::function<void(EnemyAgent&)> listener, const Object* owner) {
    if (!listener) return;
    DeathListener l;
    l.tell = std::move(listener);
    l.owned = owner != nullptr;
    l.owner.Reset(const_cast<Object*>(owner));
    deathListeners_.push_back(std::move(l));
}

void EnemyAgent::Update() {
    if (dying_) return;
    if (!nav_ && !warnedNoNav_) {
        warnedNoNav_ = true;
        Log::Warning("EnemyAgent on '" + gameObject().name() +
                     "' has no NavMeshAgent: it will not move");
    }
    // The gun reloads whatever the agent does, so one that comes back into range fires at once
    // if it has been out of it for a full interval.
    cooldown_ -= Time::deltaTime();
    // Time past zero is not credited to the next shot: with an interval of 0.5 s and frames of 0.2
    // s, the agent fires every third frame, 0.6 s apart.
    if (cooldown_ < 0.0f) cooldown_ = 0.0f;

    GameObject* target = PickTarget();
    target_ = target;
    if (!target) {
        Idle();
        return;
    }
    // Height counts too: a target 3 units across and 4 up is at distance 5.
    const float d = Vector3::Distance(target->transform().position(), transform().position());
    if (d < attackDistance)
        Attack(*target);
    else
        Chase(*target);
}

GameObject* EnemyAgent::PickTarget() {
    const Vector3 here = transform().position();
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (GameObject* p : GameObject::FindGameObjectsWithTag("Player")) {
        const float d = Vector3::Distance(p->transform().position(), here);
        // The strict comparison keeps the first one found when two players are equally near.
        if (d < detectionRadius && d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    // A player in range goes before the provoker, but provoker_ is kept, so the agent can return
    // to it once nobody is in range.
    if (best) return best;
    GameObject* provoker = provoker_.Get();
    if (provoker && provoker->activeInHierarchy() && !provoker->IsDestroying() &&
        provoker->CompareTag("Player"))
        return provoker;
    // Forgotten for good: a provoker that was inactive or untagged at this point must hurt the
    // agent again to be pursued beyond detectionRadius.
    provoker_.Reset();
    return nullptr;
}

void EnemyAgent::Idle() {
    if (NavMeshAgent* nav = nav_.Get()) {
        // Undoes the halt that Attack may have left on the nav agent.
        nav->isStopped = false;
        if (hasDestination_) nav->ResetPath();
    }
    hasDestination_ = false;
    state_ = EnemyAgentState::Idle;
    SetAnim(false, false);
}

void EnemyAgent::Chase(GameObject& target) {
    const Vector3 goal = target.transform().position();
    if (NavMeshAgent* nav = nav_.Get()) {
        nav->isStopped = false;
        const float now = Time::time();
        // destination_ is the goal of the last plan, not last frame's target position, so small
        // steps add up: moves of 0.1 each in one direction trigger a new plan on the third, at
        // 0.3.
        if (!hasDestination_ || Vector3::Distance(goal, destination_) > kRepathDistance ||
            now - repathTime_ >= kRepathSeconds) {
            // When SetDestination returns false the flag stays false, and the next frame tries
            // again without waiting for the repath time.
            hasDestination_ = nav->SetDestination(goal);
            destination_ = goal;
            repathTime_ = now;
        }
    }
    state_ = EnemyAgentState::Chasing;
    SetAnim(true, false);
}

void EnemyAgent::Attack(GameObject& target) {
    // Only halts. The plan's fields stay as they are, so a Chase that follows soon, with the
    // target hardly moved, carries on without a new plan.
    if (NavMeshAgent* nav = nav_.Get()) nav->isStopped = true;
    state_ = EnemyAgentState::Attacking;
    SetAnim(false, true);

    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;  // the clock stands: no turning, no shots

    Vector3 toTarget = target.transform().position() - transform().position();
    toTarget.y = 0.0f;
    // A target straight above or below gives no yaw to turn to, so the agent keeps its rotation.
    if (toTarget.SqrMagnitude() > 1e-6f) {
        const Quaternion facing = Quaternion::AngleAxis(Yaw(toTarget), Vector3::Up());
        // The step is capped per frame: 360 degrees a second over 0.02 s allows 7.2 degrees.
        transform().SetRotation(
            Quaternion::RotateTowards(transform().rotation(), facing, turnSpeed * dt));
    }

    // Firing does not wait for the turn to finish; Fire aims from the muzzle at the target
    // whichever way the agent faces.
    if (cooldown_ > 0.0f) return;
    Fire(target);
    // An interval of 0 or less means one shot per attacking frame.
    cooldown_ = fireInterval > 0.0f ? fireInterval : 0.0f;
}

void EnemyAgent::Fire(GameObject& target) {
    const Vector3 from = muzzle ? muzzle->transform().position()
                                : transform().position() + transform().rotation() * muzzleOffset;
    Vector3 dir = target.transform().position() + Vector3::Up() * aimHeight - from;
    // A muzzle right at the aim point leaves no direction to normalise, so the shot goes along the
    // agent's forward.
    dir = dir.SqrMagnitude() > 1e-8f ? dir.Normalized() : transform().forward();
    const Quaternion facing = Quaternion::LookRotation(dir);

    // A failed copy ends up the same way as no template: shot is null and the bare object below
    // takes its place.
    GameObject* shot = projectile ? Instantiate(projectile, from, facing) : nullptr;
    if (!shot) {
        shot = GameObject::Create("Bullet");
        shot->transform().SetPosition(from);
        shot->transform().SetRotation(facing);
    }
    shot->SetTag("Bullet");
    // Whatever the template gives it, a shot only ever overlaps: a solid one would shove players.
    auto colliders = shot->GetComponents<Collider>();
    for (Collider* c : colliders) c->isTrigger = true;
    // Without a collider the shot would never get OnTriggerEnter and would fly on until its
    // lifetime ended.
    if (colliders.empty()) {
        auto* sphere = shot->AddComponent<SphereCollider>();
        sphere->radius = projectileRadius;
        sphere->isTrigger = true;
    }
    // A template may bring its own EnemyProjectile. Reusing it avoids two of them moving one shot,
    // and Launch overwrites its values.
    auto* p = shot->GetComponent<EnemyProjectile>();
    if (!p) p = shot->AddComponent<EnemyProjectile>();
    p->Launch(dir, projectileSpeed, projectileLifetime, projectileDamage, &gameObject());
    ++shotsFired_;
}

void EnemyAgent::Damage(float amount, std::optional<AttackerKind> kind, const Transform* attacker,
                        float ragdollForce) {
    // Written as a negated comparison so that a NaN amount is turned away as well and never
    // reaches health.
    if (dying_ || !(amount > 0.0f)) return;
    // An empty kind does not equal Enemy, so a hit from an unknown source counts.
    if (kind == AttackerKind::Enemy && !friendlyFire) return;

    Vector3 away{};
    if (attacker) {
        away = transform().position() - attacker->position();
        if (attacker->gameObject().CompareTag("Player")) provoker_ = &attacker->gameObject();
    }
    away.y = 0.0f;
    // Reached with no attacker, or with one directly above or below: the horizontal part is then
    // zero and the agent's backward direction stands in.
    if (away.SqrMagnitude() < 1e-6f) {
        away = -transform().forward();
        away.y = 0.0f;
    }
    // The added half unit of up tilts the push about 27 degrees: (0, 0, 1) becomes roughly (0,
    // 0.45, 0.89).
    lastHitDirection_ = (away.Normalized() + Vector3::Up() * 0.5f).Normalized();
    // Both hit values are stored before health is tested because Die reads them for the ragdoll
    // impulse.
    lastRagdollForce_ = ragdollForce;

    health -= amount;
    if (health <= 0.0f) Die();
}

void EnemyAgent::Die() {
    // Set before any step runs, so a step that calls Damage returns early there and cannot start a
    // second death.
    dying_ = true;
    target_.Reset();

    // The game's steps come first and see the agent as it was when the hit landed. A step
    // may add steps or listeners; only those present now run, from a copy.
    const std::vector<DeathStep> steps = deathSteps_;
    // The owner is tested right before each call, not when the copy is made.
    for (const DeathStep& s : steps)
        if (!s.owned || s.owner) s.run();

    dead_ = true;
    state_ = EnemyAgentState::Dead;
    // This copy is made after the steps have run, so a listener added by a step is told too, while
    // one added by another listener is not.
    const std::vector<DeathListener> listeners = deathListeners_;
    for (const DeathListener& l : listeners)
        if (!l.owned || l.owner) l.tell(*this);

    if (NavMeshAgent* nav = nav_.Get()) {
        // The path is dropped while the nav agent is still switched on.
        nav->ResetPath();
        nav->SetEnabled(false);
    }
    hasDestination_ = false;

    if (Animator* animator = animator_.Get()) {
        animator->SetBool("Chase", false);
        animator->SetBool("Attack", false);
        if (!deathState.empty() && animator->HasState(deathState)) animator->Play(deathState);
    }

    for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(true)) {
        // Forces do not move a kinematic body, so the switch has to come before the impulse. Each
        // body gets the full impulse, not a share of it.
        body->isKinematic = false;
        if (lastRagdollForce_ != 0.0f)
            body->AddForce(lastHitDirection_ * lastRagdollForce_, ForceMode::Impulse);
    }
}

void EnemyAgent::SetAnim(bool chase, bool attack) {
    Animator* animator = animator_.Get();
    if (!animator) return;
    animator->SetBool("Chase", chase);
    animator->SetBool("Attack", attack);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(EnemyAgent, t) {
    // Only scene values are listed; running state such as cooldown_ and the death flags stays out
    // of the table.
    TRIFORM_FIELDS(t, EnemyAgent, health, attackDistance, detectionRadius, fireInterval, turnSpeed,
                   muzzle, muzzleOffset, aimHeight, projectile, projectileSpeed, projectileLifetime,
                   projectileDamage, projectileRadius, deathState, friendlyFire);
    t.Help("attackDistance", "how near a target it stops and shoots")
        .Help("detectionRadius", "how near a target must come to be noticed")
        .Help("fireInterval", "seconds between shots")
        .Help("turnSpeed", "degrees a second while attacking")
        .Help("muzzle", "where shots start; none: muzzleOffset from the agent")
        .Help("aimHeight", "shots aim this far above the target's position")
        .Help("projectile", "the look of a shot; none: a bare trigger sphere")
        .Help("deathState", "the animator state played when it dies")
        .Help("friendlyFire", "whether hits of kind Enemy count");
}

}  // namespace engine
