// The nav library's registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"

namespace engine {

void RegisterNavTypes() {
    TypeRegistry::Add<NavMeshAgent>();
    TypeRegistry::Add<NavWalkable>();
    TypeRegistry::Add<NavMeshSettings>();
}

}  // namespace engine
