// Field tables of the physics components, as scene files name them.

#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(Collider, t) {
    t.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .Field("walkable", &Collider::walkable);
}

TRIFORM_DEFINE_TYPE_BASE(BoxCollider, Collider, t) {
    t.Field("size", &BoxCollider::size);
}

TRIFORM_DEFINE_TYPE_BASE(SphereCollider, Collider, t) {
    t.Field("radius", &SphereCollider::radius);
}

TRIFORM_DEFINE_TYPE_BASE(CapsuleCollider, Collider, t) {
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

TRIFORM_DEFINE_TYPE_BASE(MeshCollider, Collider, t) {
    t.Field("convex", &MeshCollider::convex);
}

TRIFORM_DEFINE_TYPE_BASE(CharacterMover, Collider, t) {
    t.Field("radius", &CharacterMover::radius)
        .Field("height", &CharacterMover::height)
        .Field("stepOffset", &CharacterMover::stepOffset)
        .Field("slopeLimit", &CharacterMover::slopeLimit)
        .Field("skinWidth", &CharacterMover::skinWidth);
}

TRIFORM_DEFINE_TYPE(Rigidbody, t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("freezeRotation", &Rigidbody::freezeRotation);
}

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
