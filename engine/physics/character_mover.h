#pragma once
// A character's capsule: moves only when told, slides along walls, walks up steps and slopes,
// stays on the ground going down, and jumps. It is a collider (triggers report it as the other
// collider) but never a trigger, and no Rigidbody moves it. The capsule stands upright on the
// object's position plus `center`; the object's scale applies to its size.

#include <memory>

#include "engine/physics/capsule_mover.h"
#include "engine/physics/collider.h"

namespace engine {

class CharacterMover : public Collider {
    TRIFORM_COMPONENT(CharacterMover)
    ColliderField<float> radius{this, 0.5f};
    ColliderField<float> height{this, 2.0f};
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.02f;

    CharacterMover();
    ~CharacterMover() override;

    ShapeDesc WorldShape() const override;

    // Moves the object by `motion` now, sliding along what is in the way. Returns MoveFlags.
    // Does nothing while the mover is disabled or its object is switched off.
    unsigned Move(Vector3 motion);
    // Walks at `velocity` (its vertical part ignored) for this frame's time, with gravity and
    // any jump under way. Returns MoveFlags.
    unsigned SimpleMove(Vector3 velocity);
    // Leaves the ground at `speed` upward; false in the air.
    bool Jump(float speed);

    bool isGrounded() const;
    // Of the last move: what it touched, and how fast it went.
    unsigned collisionFlags() const { return lastFlags_; }
    Vector3 velocity() const { return lastVelocity_; }

  private:
    BodyId MakeBody(PhysicsWorld& world, const BodyDesc& desc) override;
    void DropBody(PhysicsWorld& world) override;
    ShapeCheck ApplyShape(PhysicsWorld& world, const ShapeDesc& shape) override;
    void ApplyPose(PhysicsWorld& world, Vector3 position, Quaternion rotation) override;
    CapsuleMoverSettings Settings(const ShapeDesc& shape) const;
    unsigned Finish(unsigned flags, float dt);

    std::unique_ptr<CapsuleMover> mover_;
    unsigned lastFlags_ = 0;
    Vector3 lastVelocity_{};
};

}  // namespace engine
