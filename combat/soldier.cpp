/*
 * Steers a soldier by distance: each frame Update picks a target, sets the nav destination and
 * writes the animator's "Shoot" and "Run". Awake caches the components and ties the enemy agent's
 * death to Die. Die switches the nav agent off, and Update checks that same switch, so a dead
 * soldier is no longer steered.
 */
#include "combat/soldier.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/scene/field_traits.h"

namespace game {

void Soldier::Awake() {
    _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    _animator = GetComponent<engine::Animator>();
    if (auto* agent = GetComponent<engine::EnemyAgent>()) {
        // The listener holds a Ref instead of a bare pointer, so a death reported after this
        // component is gone does nothing.
        engine::Ref<Soldier> self(this);
        agent->AddDeathListener([self](engine::EnemyAgent&) {
            if (Soldier* s = self.Get()) s->Die();
        });
    }
}

// A set Player wins even while it is inactive. Otherwise the last object found is kept only while
// it is active and still tagged, which saves a search each frame. The result is null when the
// search finds nobody.
engine::GameObject* Soldier::Target() {
    if (engine::GameObject* p = Player.Get()) return p;
    engine::GameObject* f = found_.Get();
    if (!f || !f->activeInHierarchy() || !f->CompareTag("Player")) {
        f = engine::GameObject::FindWithTag("Player");
        found_ = f;
    }
    return f;
}

void Soldier::Update() {
    engine::NavMeshAgent* nav = _navMeshAgent.Get();
    if (!nav || !nav->enabled()) return;
    engine::GameObject* player = Target();
    if (!player) return;
    engine::Animator* animator = _animator.Get();

    const engine::Vector3 own = transform().position();
    const engine::Vector3 goal = player->transform().position();
    const float d = engine::Vector3::Distance(goal, own);
    bool shoot = false;
    if (d < FollowDistance) {
        // The draw comes first, so one random number is used per frame inside FollowDistance, even
        // beyond AttackDistance; swapping the operands would change the random sequence. With the
        // defaults, a soldier 12 away runs but cannot shoot, and one 8 away shoots when the draw
        // exceeds 0.5.
        const bool attack =
            engine::Random::Value() > 1.0f - AttackProbability && d < AttackDistance;
        // An attacking soldier halts where it stands; only where that place is off the mesh
        // does it keep after the player.
        if (!attack || !nav->SetDestination(own)) nav->SetDestination(goal);
        shoot = attack;
    } else {
        // Its own position replaces the earlier goal, which it would otherwise keep walking to.
        nav->SetDestination(own);
    }
    if (animator) {
        animator->SetBool("Shoot", shoot);
        animator->SetBool("Run", d < FollowDistance);
    }
}

void Soldier::ShootEvent() {
    if (engine::AudioSource* audio = m_Audio.Get(); audio && GunSound) audio->PlayOneShot(GunSound);
    engine::Log::Info("ShootEventTrigger");
}

void Soldier::Die() {
    if (!enabled()) return;
    if (engine::AudioSource* audio = m_Audio.Get()) {
        // Slow motion slows the death cry with it.
        audio->pitch = engine::Time::timeScale();
        if (DeathSound) audio->PlayOneShot(DeathSound);
    }
    // Must be off before the next Update, which would otherwise set a new destination and write
    // "Run" and "Shoot" over the death.
    if (engine::NavMeshAgent* nav = _navMeshAgent.Get()) nav->SetEnabled(false);
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetBool("IsFollow", false);
        animator->SetBool("Attack", false);
        animator->SetTrigger("Die");
    }
}

TRIFORM_DEFINE_TYPE(Soldier, t) {
    TRIFORM_STATE_FIELDS(t, Soldier, _animator, _navMeshAgent);
    TRIFORM_FIELDS(t, Soldier, Player)
        .Help("whom it follows and shoots at; none: the active \"Player\"-tagged object");
    TRIFORM_FIELDS(t, Soldier, m_Audio).Help("plays the gun and death sounds; none: silent");
    TRIFORM_FIELDS(t, Soldier, AttackDistance, FollowDistance, AttackProbability)
        .Help("chance per frame that a soldier in range halts and shoots");
    TRIFORM_FIELDS(t, Soldier, HitAccuracy, DamagePoints, GunSound, DeathSound);
    // Listing ShootEvent by name is what lets an animation event call it.
    t.Method("ShootEvent", &Soldier::ShootEvent).Method("Die", &Soldier::Die);
}

}  // namespace game
