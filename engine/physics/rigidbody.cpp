/*
 * Routes a body's requests by whether it has both a system and a collider. With both, velocities
 * are read from and written to the body in the physics world; without them, linear velocity lives
 * in freeVelocity_ and spin reads as zero. Forces and move targets are only stored here, and an
 * impulse is stored too unless a simulated dynamic body can take it at once.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {
bool AllFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (system_) system_->Disable(*this, true);
}

void Rigidbody::OnEnable() {
    PhysicsSystem::Get().Enable(*this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Disable(*this);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!AllFinite(force)) return;
    // A mass of zero, below zero or NaN counts as 1, so an acceleration of 10 then adds a force of
    // 10.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingForce_ += force * m;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingImpulse_ += force * m;
            break;
    }
    // An impulse shows in the velocity at once, as game code expects when it reads it back.
    if (system_ && collider_ && pendingImpulse_ != Vector3{} &&
        system_->world().GetType(collider_->body()) == BodyType::Dynamic &&
        system_->world().InSimulation(collider_->body())) {
        // This hands over the whole stored sum, including impulses from earlier calls that found
        // no simulated body. Clearing it afterwards keeps the same push from being given twice.
        system_->world().AddImpulse(collider_->body(), pendingImpulse_);
        pendingImpulse_ = {};
    }
}

Vector3 Rigidbody::velocity() const {
    if (system_ && collider_) return system_->world().LinearVelocity(collider_->body());
    return freeVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!AllFinite(v)) return;
    if (system_ && collider_)
        system_->world().SetLinearVelocity(collider_->body(), v);
    else
        freeVelocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
    if (system_ && collider_) return system_->world().AngularVelocity(collider_->body());
    return {};
}

// Without a collider the call has no effect, since no field here holds a spin.
void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (system_ && collider_) system_->world().SetAngularVelocity(collider_->body(), v);
}

// Only the last target set before it is used counts, as each call overwrites the one before.
void Rigidbody::MovePosition(Vector3 position) {
    if (!AllFinite(position)) return;
    hasMoveTarget_ = true;
    movePosition_ = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    hasMoveRotation_ = true;
    moveRotation_ = rotation.Normalized();
}

bool Rigidbody::IsSleeping() const {
    return system_ && collider_ && system_->world().IsSleeping(collider_->body());
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(Rigidbody, t) {
    TRIFORM_FIELDS(t, Rigidbody, mass, isKinematic, useGravity, freezeRotation);
    t.Help("isKinematic", "moved by the code, not by forces");
}

}  // namespace engine
