/*
 * Flies a shot in a straight line until it touches something solid or its time runs out. Launch
 * sets the flight values, Update ages and moves the shot, and OnTriggerEnter records what was hit.
 * Both endings go through Spend, whose spent_ flag makes the other methods ignore the shot from
 * then on.
 */
#include "engine/packages/enemy_ai/enemy_projectile.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"

namespace engine {

void EnemyProjectile::Launch(Vector3 dir, float newSpeed, float newLifetime, int newDamage,
                             GameObject* from) {
    direction = dir.SqrMagnitude() > 1e-8f ? dir.Normalized() : Vector3::Forward();
    speed = newSpeed;
    lifetime = newLifetime;
    damage = newDamage;
    shooter = from;
    // Restarts the clock but leaves spent_ alone, so a spent shot cannot be launched again.
    age_ = 0.0f;
}

void EnemyProjectile::Update() {
    if (spent_) return;
    const float dt = Time::deltaTime();
    age_ += dt;
    // Tested before the move, so a lifetime of 0 ends the shot where it started.
    if (age_ >= lifetime) {
        Spend();
        return;
    }
    transform().SetPosition(transform().position() + direction * (speed * dt));
}

void EnemyProjectile::OnTriggerEnter(Collider& other) {
    if (spent_ || other.isTrigger) return;
    GameObject& hit = other.gameObject();
    // With no shooter, or one that is gone, nothing is exempt.
    if (GameObject* from = shooter.Get(); from && hit.transform().IsChildOf(from->transform()))
        return;
    hit_ = &hit;
    Spend();
}

void EnemyProjectile::Spend() {
    spent_ = true;
    GameObject::Destroy(&gameObject());
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(EnemyProjectile, t) {
    TRIFORM_FIELDS(t, EnemyProjectile, direction, speed, lifetime, damage, shooter);
    t.Help("lifetime", "seconds before an unspent shot vanishes");
}

}  // namespace engine
