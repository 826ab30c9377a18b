#pragma once
// A rigid body: makes its object move under gravity, impulses and collisions. It uses the first
// enabled collider of its own object as its shape (solid ones before triggers); colliders on
// child objects are not part of it and follow the transform like level geometry. With no
// collider it still falls and takes impulses, but touches nothing. A kinematic body is moved by its
// transform (or MovePosition) and pushes others; switched back to non-kinematic it starts from
// rest and falls. Changes to the fields take effect at the next physics step.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class PhysicsSystem;

enum class ForceMode {
    Force,           // mass x distance / s^2, spread over the next step
    Acceleration,    // distance / s^2, spread over the next step, whatever the mass
    Impulse,         // mass x distance / s, at once
    VelocityChange,  // distance / s, at once, whatever the mass
};

class Rigidbody : public Component {
    TRIFORM_COMPONENT(Rigidbody)
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;

    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;

    // World axes.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);
    // Kinematic bodies: where to be after the next step (pushing what is in the way).
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    bool IsSleeping() const;

    // The collider the body uses, or nullptr.
    Collider* shapeCollider() const { return collider_; }

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    Collider* collider_ = nullptr;
    // Without a collider the body is integrated here.
    Vector3 freeVelocity_{};
    Vector3 pendingImpulse_{};  // world impulse waiting for the next step
    Vector3 pendingForce_{};    // world force over the next step
    bool hasMoveTarget_ = false;
    Vector3 movePosition_{};
    bool hasMoveRotation_ = false;
    Quaternion moveRotation_{};
    Vector3 syncedPosition_{};
    Quaternion syncedRotation_{};
};

}  // namespace engine
