#include "engine/core/reflect.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(EnemyAgent, t) {
    t.Field("health", &EnemyAgent::health)
        .Field("attackDistance", &EnemyAgent::attackDistance)
        .Field("detectionRadius", &EnemyAgent::detectionRadius)
        .Field("fireInterval", &EnemyAgent::fireInterval)
        .Field("turnSpeed", &EnemyAgent::turnSpeed)
        .Field("muzzle", &EnemyAgent::muzzle)
        .Field("muzzleOffset", &EnemyAgent::muzzleOffset)
        .Field("aimHeight", &EnemyAgent::aimHeight)
        .Field("projectile", &EnemyAgent::projectile)
        .Field("projectileSpeed", &EnemyAgent::projectileSpeed)
        .Field("projectileLifetime", &EnemyAgent::projectileLifetime)
        .Field("projectileDamage", &EnemyAgent::projectileDamage)
        .Field("projectileRadius", &EnemyAgent::projectileRadius)
        .Field("deathState", &EnemyAgent::deathState)
        .Field("friendlyFire", &EnemyAgent::friendlyFire);
}

TRIFORM_DEFINE_TYPE(EnemyProjectile, t) {
    t.Field("direction", &EnemyProjectile::direction)
        .Field("speed", &EnemyProjectile::speed)
        .Field("lifetime", &EnemyProjectile::lifetime)
        .Field("damage", &EnemyProjectile::damage)
        .Field("shooter", &EnemyProjectile::shooter);
}

void RegisterEnemyAiTypes() {
    TypeRegistry::Add<EnemyAgent>();
    TypeRegistry::Add<EnemyProjectile>();
}

}  // namespace engine
