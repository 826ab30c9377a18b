/*
 * Lets a CapsuleMover stand in for an ordinary collider body, so PhysicsSystem creates, reshapes
 * and places a character through the same hooks as any other collider. MakeBody builds the mover,
 * whose body becomes the collider's, and DropBody destroys it. Move and SimpleMove first take up a
 * pose set by hand on the transform, then run the mover, and Finish writes the result back to the
 * transform and keeps the flags and velocity.
 */
#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/field_traits.h"

namespace engine {

CharacterMover::CharacterMover() {
    // PhysicsSystem tests this to make the body kinematic, ignore isTrigger and keep a Rigidbody
    // from taking the capsule as its body.
    isMover_ = true;
}

CharacterMover::~CharacterMover() {
    // The base destructor would call back into DropBody after this part is gone.
    if (system_) system_->Remove(*this, true);
}

// A capsule stays round, so the larger of X and Z scales the radius: scale (2, 3, 1) turns radius
// 0.5 and height 2 into 1 and 6.
ShapeDesc CharacterMover::WorldShape() const {
    const Vector3 s = transform().lossyScale();
    const float across = std::max(std::fabs(s.x), std::fabs(s.z));
    const float along = std::fabs(s.y);
    return ShapeDesc::Capsule(radius * across, height * along, 1, Vector3::Scale(center, s));
}

CapsuleMoverSettings CharacterMover::Settings(const ShapeDesc& shape) const {
    CapsuleMoverSettings m;
    m.radius = shape.radius;
    // Radius 1 with height 1.5 becomes height 2, a sphere.
    m.height = std::max(shape.height, 2 * shape.radius);
    m.center = shape.center;
    m.stepOffset = stepOffset;
    m.slopeLimit = slopeLimit;
    m.skinWidth = skinWidth;
    return m;
}

BodyId CharacterMover::MakeBody(PhysicsWorld& world, const BodyDesc& desc) {
    mover_ =
        std::make_unique<CapsuleMover>(world, Settings(desc.shape), desc.position, desc.userData);
    return mover_->body();
}

void CharacterMover::DropBody(PhysicsWorld&) {
    mover_.reset();
    body_ = {};
}

ShapeCheck CharacterMover::ApplyShape(PhysicsWorld&, const ShapeDesc& shape) {
    ShapeCheck check = CheckShape(shape);
    // A mover of no size cannot move; it keeps the last good capsule.
    if (check == ShapeCheck::Empty) check = ShapeCheck::Invalid;
    if (check == ShapeCheck::Ok && mover_) mover_->SetSettings(Settings(shape));
    return check;
}

void CharacterMover::ApplyPose(PhysicsWorld&, Vector3 position, Quaternion) {
    if (mover_) mover_->SetPosition(position);
}

// Recording the pose as synced keeps the next SyncPose from taking the mover's own step for a
// hand-made one and teleporting it.
unsigned CharacterMover::Finish(unsigned flags, float dt) {
    Transform& t = transform();
    t.SetPosition(mover_->position());
    // The body is where the mover put it; only note that the transform agrees.
    syncedPosition_ = t.position();
    syncedRotation_ = t.rotation();
    lastFlags_ = flags;
    lastVelocity_ = dt > 0 ? mover_->lastDisplacement() / dt : Vector3{};
    return flags;
}

unsigned CharacterMover::Move(Vector3 motion) {
    if (!registered() || !mover_) return kMoveNone;
    // Someone may have placed the object since the last move.
    if (system_) system_->SyncPose(*this);
    Engine* e = Engine::Current();
    return Finish(mover_->Move(motion), e ? e->deltaTime() : 0.0f);
}

unsigned CharacterMover::SimpleMove(Vector3 velocity) {
    if (!registered() || !mover_) return kMoveNone;
    if (system_) system_->SyncPose(*this);
    Engine* e = Engine::Current();
    const float dt = e ? e->deltaTime() : 0.0f;
    // Also catches NaN. The flags and velocity of the last move stay as they were.
    if (!(dt > 0)) return kMoveNone;
    return Finish(mover_->Simulate(velocity, dt), dt);
}

bool CharacterMover::Jump(float speed) {
    return registered() && mover_ && mover_->Jump(speed);
}

bool CharacterMover::isGrounded() const {
    return mover_ && mover_->isGrounded();
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE_BASE(CharacterMover, Collider, t) {
    TRIFORM_FIELDS(t, CharacterMover, radius, height, stepOffset, slopeLimit, skinWidth);
    t.Help("stepOffset", "the highest step it climbs without a jump")
        .Help("slopeLimit", "degrees; steeper ground is a wall");
}

}  // namespace engine
