/*
 * Places the camera from the character's flattened heading and turns it toward a point beside the
 * character. LateUpdate either performs a pending Snap or moves part of the way to GoalPosition,
 * then aims from where it has arrived. Both framing methods recompute from the public fields on
 * each call, so nothing needs refreshing after a field changes.
 */
#include "engine/packages/camera_rigs/third_person_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/packages/camera_rigs/follow_blend.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// The character's heading on the ground plane.
Vector3 GroundHeading(const Transform& t) {
    Vector3 f = t.forward();
    f.y = 0;
    if (f.SqrMagnitude() < 1e-8f) {
        // Pitched straight up or down: its up (or down) points where it was heading.
        f = t.up() * (t.forward().y > 0 ? -1.0f : 1.0f);
        f.y = 0;
    }
    f = f.Normalized();
    // Falls back to world forward so that callers get a unit vector.
    return f.SqrMagnitude() > 0 ? f : Vector3::Forward();
}

}  // namespace

void ThirdPersonCamera::SetCharacter(Transform* newCharacter) {
    // Leaves snapPending_ alone, so a switch between characters glides unless a snap is already
    // waiting.
    character.Reset(newCharacter ? &newCharacter->gameObject() : nullptr);
}

Vector3 ThirdPersonCamera::GoalPosition() const {
    const GameObject* c = character.Get();
    if (!c) return transform().position();
    const Vector3 f = GroundHeading(c->transform());
    // Up x heading points right: heading (0,0,1) gives (1,0,0). With the character at the origin,
    // sideOffset 1 and the other defaults, the goal is (1, 2.5, -5).
    const Vector3 right = Vector3::Cross(Vector3::Up(), f);
    return c->transform().position() + right * sideOffset + Vector3::Up() * height - f * distance;
}

Vector3 ThirdPersonCamera::LookPoint() const {
    const GameObject* c = character.Get();
    if (!c) return transform().position() + transform().forward();
    const Vector3 f = GroundHeading(c->transform());
    const Vector3 right = Vector3::Cross(Vector3::Up(), f);
    return c->transform().position() + right * sideOffset + Vector3::Up() * lookHeight;
}

void ThirdPersonCamera::Snap() {
    if (!character) return;
    transform().SetPosition(GoalPosition());
    const Vector3 look = LookPoint();
    // Within about 0.00001 units there is no usable direction, so the rotation is kept.
    if ((look - transform().position()).SqrMagnitude() > 1e-10f) transform().LookAt(look);
    snapPending_ = false;
}

void ThirdPersonCamera::Start() {
    if (!character) Log::Warning("ThirdPersonCamera on " + name() + " has no character to follow");
}

void ThirdPersonCamera::OnEnable() {
    snapPending_ = snapOnEnable;
}

void ThirdPersonCamera::LateUpdate() {
    // Returning before the snap check keeps a pending snap waiting until a character is set.
    if (!character) return;
    if (snapPending_) {
        Snap();
        return;
    }
    // At speed 8 and a 1/60 s frame, this closes about 12.5% of the gap.
    const float blend = camera_detail::FollowBlend(followSpeed, Time::deltaTime());
    transform().SetPosition(Vector3::Lerp(transform().position(), GoalPosition(), blend));
    // Only the position is eased; the aim is exact each frame, so it must follow the move.
    const Vector3 look = LookPoint();
    if ((look - transform().position()).SqrMagnitude() > 1e-10f) transform().LookAt(look);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(ThirdPersonCamera, t) {
    TRIFORM_FIELDS(t, ThirdPersonCamera, character, sideOffset, distance, height, lookHeight,
                   followSpeed, snapOnEnable)
        .Method("Snap", &ThirdPersonCamera::Snap);
    t.Help("character", "the object the camera stays behind")
        .Help("sideOffset", "sideways shift, to look past the character's shoulder")
        .Help("distance", "behind the character")
        .Help("lookHeight", "the point above the character the camera looks at");
}

}  // namespace engine
