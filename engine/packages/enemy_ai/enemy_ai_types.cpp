// The enemy AI package's registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"

namespace engine {

void RegisterEnemyAiTypes() {
    TypeRegistry::Add<EnemyAgent>();
    TypeRegistry::Add<EnemyProjectile>();
}

}  // namespace engine
