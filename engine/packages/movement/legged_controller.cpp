/*
 * Turns stick, keys and button requests into calls on the object's CharacterMover, then turns the
 * object toward its direction of travel. SetRun, ToggleRun and Jump only record a wish; Update
 * acts on it, taking the stick from MoveDirection and the mover from the base class. The robot and
 * the deer share all of this code.
 */
#include "engine/packages/movement/legged_controller.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/physics/character_mover.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// A heading on the ground plane, or world forward when `v` has none.
Vector3 Flat(Vector3 v) {
    // Flattening a vertical vector leaves nothing to normalize, hence the fallback, which
    // guarantees callers a usable direction.
    v.y = 0;
    v = v.Normalized();
    return v.SqrMagnitude() > 0 ? v : Vector3::Forward();
}

}  // namespace

// The deer differs from the robot only in these starting values.
DeerController::DeerController() {
    walkSpeed = 4.0f;
    runSpeed = 9.0f;
    jumpSpeed = 6.5f;
    turnSpeed = 720.0f;
}

void LeggedController::SetRun(bool run) {
    if (!isActiveAndEnabled()) return;
    runButton_ = run;
}

void LeggedController::ToggleRun() {
    // Goes through SetRun so that the switched-off check applies here too.
    SetRun(!runButton_);
}

void LeggedController::Jump() {
    if (!isActiveAndEnabled()) return;
    jumpRequested_ = true;
}

void LeggedController::ResetState() {
    runButton_ = false;
    jumpRequested_ = false;
    running_ = false;
}

Vector3 LeggedController::MoveDirection() const {
    Vector2 in = MoveInput();
    // Pushed into a corner the stick is no faster than pushed straight.
    if (const float length = in.Length(); length > 1.0f) in = in * (1.0f / length);
    Vector3 forward = Vector3::Forward();
    if (const GameObject* view = viewpoint.Get()) {
        const Transform& t = view->transform();
        // A view looking straight down still has a heading: where its top edge points.
        Vector3 f = t.forward();
        f.y = 0;
        forward = Flat(f.SqrMagnitude() > 1e-8f ? f : t.up());
    }
    // Up cross forward gives the right-hand side: for forward +Z it is +X.
    const Vector3 right = Vector3::Cross(Vector3::Up(), forward);
    return right * in.x + forward * in.y;
}

void LeggedController::Update() {
    CharacterMover* mover = Mover();
    if (!mover) return;
    const float dt = Time::deltaTime();
    const bool jumpAsked = jumpRequested_ || (!jumpKey.empty() && Input::GetKeyDown(jumpKey));
    // Cleared before the grounded and time checks, so a request lasts for one Update whether or
    // not it leads to a jump.
    jumpRequested_ = false;
    // Only the reported running state is reset while time stands still; runButton_ keeps its
    // value, so running resumes with the clock.
    if (!(dt > 0)) {
        running_ = false;
        return;
    }

    running_ = runButton_ || (!runKey.empty() && Input::GetKey(runKey));
    const Vector3 direction = MoveDirection();
    if (jumpAsked && mover->isGrounded()) mover->Jump(jumpSpeed);
    // direction keeps the stick's length, so a half-pushed stick at walkSpeed 4 asks for 2 units
    // per second.
    mover->SimpleMove(direction * (running_ ? runSpeed : walkSpeed));

    // With the stick centred the last facing is kept; without this test Flat would turn the
    // character to world +Z.
    if (direction.SqrMagnitude() > 1e-6f) {
        const Quaternion facing = Quaternion::LookRotation(Flat(direction));
        // At 540 degrees per second and a 0.02 s frame the turn is at most 10.8 degrees.
        transform().SetRotation(turnSpeed > 0 ? Quaternion::RotateTowards(transform().rotation(),
                                                                          facing, turnSpeed * dt)
                                              : facing);
    }
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE_BASE(LeggedController, MovementController, t) {
    TRIFORM_FIELDS(t, LeggedController, walkSpeed, runSpeed, jumpSpeed, turnSpeed, runKey, jumpKey,
                   viewpoint)
        .Method("SetRun", &LeggedController::SetRun)
        .Method("ToggleRun", &LeggedController::ToggleRun)
        .Method("Jump", &LeggedController::Jump);
    t.Help("turnSpeed", "degrees a second").Help("viewpoint", "moves go by where it looks");
}

TRIFORM_DEFINE_TYPE_BASE(RobotController, LeggedController, t) {}

TRIFORM_DEFINE_TYPE_BASE(DeerController, LeggedController, t) {}

}  // namespace engine
