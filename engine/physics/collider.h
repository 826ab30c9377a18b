#pragma once
// Colliders: the shapes scene objects have in the physics world.
//
// A collider takes part while it is enabled on an object that is active in the hierarchy. On
// an object with an enabled Rigidbody, the first such collider (solid ones before triggers) is
// the body the simulation moves; every other collider is level geometry that follows its
// object's transform: it may be moved by hand each frame, as characters and agents are.
// Sizes are in the object's own units; the object's scale applies. Fields may be changed at any
// time (the gun's range sphere grows from radius 0 to 50 and back); the change takes effect at
// the next physics step. The fields that shape a collider tell it when they are written (see
// ColliderField), as transforms tell their watchers, so a step visits only the colliders that
// changed, not every one in the level.
//
// Triggers. After each physics step, every trigger overlap that began gets OnTriggerEnter and
// every one that ended gets OnTriggerExit, on each enabled component of both objects: first the
// object whose collider is older, then the other, and the pairs in a fixed order (older pairs,
// by their colliders' creation, first; all exits before all enters). A trigger sees any other
// enabled collider, with or without a rigid body, trigger or not.
//
// A collider that is disabled, whose object is switched off, or that is destroyed while inside
// a trigger gets no exit: the overlap is forgotten on both sides. Enabled again while still
// inside, it gets a new enter after the next step. A collider whose size shrinks out of the
// trigger (a sphere going to radius 0) does get its exit.
//
// Bad sizes (a box size of zero or less on any axis, a negative radius, a mesh collider with no
// renderer) are logged once, naming the object, and the collider touches nothing until they are
// fixed; the object is otherwise unharmed. A sphere or capsule of radius 0 is legal and touches
// nothing.
//
// Nav: `walkable` marks a collider's top surfaces as ground for the nav mesh. Solid colliders of
// level geometry that are not walkable (no Rigidbody, CharacterMover or NavMeshAgent on their
// object or its parents) are cut out of it as obstacles.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/primitive_mesh.h"

namespace engine {

class Collider;
class PhysicsSystem;
class Rigidbody;

// A field of a collider: reads as the value it holds, and tells its collider when a write
// changes that value, whoever writes it (game code, a scene file through the field table, a
// copy). Written as a whole: `box->size = {2, 1, 2}`, not `box->size.x = 2`.
template <class T>
class ColliderField {
  public:
    using value_type = T;
    static constexpr bool kTellsOwner = true;  // for the field tables
    ColliderField(Collider* owner, T value) : value_(value), owner_(owner) {}
    ColliderField(const ColliderField&) = delete;
    ColliderField& operator=(const ColliderField& other) { return *this = other.value_; }
    ColliderField& operator=(const T& value);
    operator const T&() const { return value_; }
    const T& get() const { return value_; }

  private:
    T value_;
    Collider* owner_;
};

class Collider : public Component {
    TRIFORM_COMPONENT(Collider)
  private:
    friend class PhysicsSystem;
    friend class CharacterMover;
    // What a physics step reads of a collider that moved, first in the object and together, so
    // that it takes few cache lines of the many colliders a step may visit.
    PhysicsSystem* system_ = nullptr;
    BodyId body_;
    std::uint32_t slot_ = 0;
    bool live_ = false;  // enabled in the world
    bool isMover_ = false;
    bool appliedTrigger_ = false;
    BodyType appliedType_ = BodyType::Static;
    bool shapeBad_ = false;
    // A field changed since the shape was last built; with the scale it was built at, this
    // tells whether a step needs to build it again.
    bool fieldsChanged_ = true;
    bool followsOthers_ = false;  // ShapeFollowsOthers(), kept while it takes part
    Rigidbody* owner_ = nullptr;  // set while this collider is its Rigidbody's body
    Vector3 appliedScale_{};
    Vector3 syncedPosition_{};
    Quaternion syncedRotation_{};

  public:
    ColliderField<bool> isTrigger{this, false};
    ColliderField<Vector3> center{this, {}};
    ColliderField<bool> walkable{this, false};

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The shape in world units (the object's scale applied), in the object's own frame.
    virtual ShapeDesc WorldShape() const = 0;
    // A box around the shape in the object's frame: centre (world), half extents, rotation.
    void WorldBox(Vector3* center, Vector3* halfExtents, Quaternion* rotation) const;
    // Triangles of the shape in world space, for the nav mesh.
    virtual PrimitiveMesh WorldMesh() const;

    // The Rigidbody that moves this collider, or nullptr when it is level geometry.
    Rigidbody* attachedRigidbody() const;
    // True while it takes part in the physics world.
    bool registered() const { return system_ != nullptr && live_; }
    BodyId body() const { return body_; }

  protected:
    // Hooks for colliders whose body is owned by something else (the character mover). The
    // physics step places the body of any other collider itself, without ApplyPose.
    virtual BodyId MakeBody(PhysicsWorld& world, const BodyDesc& desc);
    virtual void DropBody(PhysicsWorld& world);
    virtual ShapeCheck ApplyShape(PhysicsWorld& world, const ShapeDesc& shape);
    virtual void ApplyPose(PhysicsWorld& world, Vector3 position, Quaternion rotation);
    // What is wrong with a shape that does not pass CheckShape, for the log.
    virtual std::string BrokenReason(const ShapeDesc& shape) const;

    // Whether the shape hangs on more than the collider's own fields and transform (another
    // component): such a collider is looked at every step.
    virtual bool ShapeFollowsOthers() const { return false; }

  private:
    template <class T>
    friend class ColliderField;
    // A field changed: the next step takes it up.
    void FieldChanged() {
        if (system_) NoteChange();
    }
    void NoteChange();

    ShapeDesc applied_;  // what the body was last given
};

template <class T>
ColliderField<T>& ColliderField<T>::operator=(const T& value) {
    // Equal values (0 and -0) build the same shape: only a different one is news.
    const bool changed = !(value_ == value);
    value_ = value;
    if (changed) owner_->FieldChanged();
    return *this;
}

class BoxCollider : public Collider {
    TRIFORM_COMPONENT(BoxCollider)
    ColliderField<Vector3> size{this, {1, 1, 1}};
    ShapeDesc WorldShape() const override;
};

class SphereCollider : public Collider {
    TRIFORM_COMPONENT(SphereCollider)
    ColliderField<float> radius{this, 0.5f};
    ShapeDesc WorldShape() const override;
};

class CapsuleCollider : public Collider {
    TRIFORM_COMPONENT(CapsuleCollider)
    ColliderField<float> radius{this, 0.5f};
    ColliderField<float> height{this, 2.0f};
    ColliderField<int> direction{this, 1};  // 0 X, 1 Y, 2 Z
    ShapeDesc WorldShape() const override;
};

// The convex hull of the object's MeshRenderer primitive (its size and the object's scale
// applied). Without a renderer it is broken: logged, and it touches nothing.
class MeshCollider : public Collider {
    TRIFORM_COMPONENT(MeshCollider)
    bool convex = true;  // always a hull; listed so scenes may say so
    ShapeDesc WorldShape() const override;
    PrimitiveMesh WorldMesh() const override;
    bool ShapeFollowsOthers() const override { return true; }

  private:
    std::string BrokenReason(const ShapeDesc& shape) const override;
    mutable RendererShape cachedFor_{};
    mutable Vector3 cachedScale_{};
    mutable bool cached_ = false;
    mutable ShapeDesc cachedShape_;
};

}  // namespace engine
