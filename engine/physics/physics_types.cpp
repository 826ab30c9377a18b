// The physics library's registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    TypeRegistry::Add<Collider>();
    TypeRegistry::Add<BoxCollider>();
    TypeRegistry::Add<SphereCollider>();
    TypeRegistry::Add<CapsuleCollider>();
    TypeRegistry::Add<MeshCollider>();
    TypeRegistry::Add<CharacterMover>();
    TypeRegistry::Add<Rigidbody>();
}

}  // namespace engine
