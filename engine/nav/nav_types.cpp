// Field tables of the nav components, as scene files name them.

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(NavMeshAgent, t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("avoidOthers", &NavMeshAgent::avoidOthers)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

TRIFORM_DEFINE_TYPE(NavWalkable, t) {}

void RegisterNavTypes() {
    TypeRegistry::Add<NavMeshAgent>();
    TypeRegistry::Add<NavWalkable>();
}

}  // namespace engine
