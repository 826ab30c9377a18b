/*
 * Turns a shoot event into a projectile flying at the soldier's target. The target comes from the
 * Soldier on the same object. A template copy and a bare object made here are brought to the same
 * state before launch: tagged, with trigger colliders and an EnemyProjectile. HealthScript reacts
 * only to trigger entries tagged "Bullet", so both matter.
 */
#include "combat/soldier_gun.h"

#include "combat/soldier.h"
#include "engine/core/game_object.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"

namespace game {

void SoldierGun::ShootEvent() {
    auto* soldier = GetComponent<Soldier>();
    engine::GameObject* target = soldier ? soldier->Target() : nullptr;
    if (!target) return;
    // The offset turns with the soldier, so {0, 0, 1} starts the shot one unit ahead whichever way
    // it faces.
    const engine::Vector3 from = transform().position() + transform().rotation() * muzzleOffset;
    engine::Vector3 dir = target->transform().position() + engine::Vector3::Up() * aimHeight - from;
    // A length under 0.0001, squared 1e-8, gives no usable direction, so the shot goes straight
    // ahead.
    dir = dir.SqrMagnitude() > 1e-8f ? dir.Normalized() : transform().forward();
    const engine::Quaternion facing = engine::Quaternion::LookRotation(dir);

    engine::GameObject* shot = projectile ? engine::Instantiate(projectile, from, facing) : nullptr;
    // Reached with no template set and also when instantiating one yields nothing.
    if (!shot) {
        shot = engine::GameObject::Create("Bullet");
        shot->transform().SetPosition(from);
        shot->transform().SetRotation(facing);
    }
    shot->SetTag("Bullet");
    auto colliders = shot->GetComponents<engine::Collider>();
    for (engine::Collider* c : colliders) c->isTrigger = true;
    if (colliders.empty()) {
        auto* sphere = shot->AddComponent<engine::SphereCollider>();
        sphere->radius = projectileRadius;
        sphere->isTrigger = true;
    }
    auto* flight = shot->GetComponent<engine::EnemyProjectile>();
    if (!flight) flight = shot->AddComponent<engine::EnemyProjectile>();
    // Passes the projectile's own damage back in, so a template's value survives the launch.
    flight->Launch(dir, projectileSpeed, projectileLifetime, flight->damage, &gameObject());
    ++shots_;
}

TRIFORM_DEFINE_TYPE(SoldierGun, t) {
    TRIFORM_FIELDS(t, SoldierGun, projectile).Help("template of a shot; none: a bare sphere");
    TRIFORM_FIELDS(t, SoldierGun, muzzleOffset).Help("where shots start, in the soldier's axes");
    TRIFORM_FIELDS(t, SoldierGun, aimHeight, projectileSpeed, projectileLifetime, projectileRadius);
    t.Method("ShootEvent", &SoldierGun::ShootEvent);
}

}  // namespace game
