#include "engine/packages/camera_rigs/follow_camera_rig.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/packages/camera_rigs/follow_blend.h"
#include "engine/scene/field_traits.h"

namespace engine {

void FollowCameraRig::SetTarget(Transform* newTarget) {
    const bool hadTarget = static_cast<bool>(target);
    target.Reset(newTarget ? &newTarget->gameObject() : nullptr);
    // hadTarget was read before the Reset, so swapping one live target for another leaves the
    // glide running.
    if (!hadTarget && snapOnEnable) snapPending_ = true;
}

Transform* FollowCameraRig::Target() const {
    GameObject* t = target.Get();
    return t ? &t->transform() : nullptr;
}

namespace {
// The target's heading alone: its forward laid flat (the world's forward when it points
// straight up or down).
Quaternion Heading(const Transform& t) {
    Vector3 ahead = t.forward();
    ahead.y = 0;
    if (ahead.SqrMagnitude() < 1e-8f) return Quaternion::Identity();
    return Quaternion::LookRotation(ahead.Normalized(), Vector3::Up());
}
}  // namespace

Vector3 FollowCameraRig::Goal(const Transform& t) const {
    // Turned with the target but never scaled by it: a model imported at 1/100 scale should not
    // pull the camera into its chest.
    if (!offsetInTargetSpace) return t.position() + offset;
    return t.position() + (levelOffset ? Heading(t) : t.rotation()) * offset;
}

void FollowCameraRig::Face(const Transform& t) {
    if (!lookAtTarget) return;
    const Vector3 look = t.position() + lookOffset + t.forward() * lookAhead;
    Vector3 dir = look - transform().position();
    if (dir.SqrMagnitude() <= 1e-10f) return;
    // Held up to the steepest look down allowed, keeping the heading.
    const float limit = std::clamp(maxPitchDown, 0.0f, 90.0f) * kPi / 180.0f;
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (limit >= kPi * 0.5f || std::atan2(-dir.y, flat) <= limit) {
        transform().LookAt(look);
        return;
    }
    Vector3 heading =
        flat > 1e-6f ? Vector3(dir.x / flat, 0, dir.z / flat) : Heading(t) * Vector3::Forward();
    heading.y = 0;
    heading = heading.Normalized();
    dir = Vector3(heading.x * std::cos(limit), -std::sin(limit), heading.z * std::cos(limit));
    transform().LookAt(transform().position() + dir);
}

void FollowCameraRig::Snap() {
    Transform* t = Target();
    if (!t) return;
    transform().SetPosition(Goal(*t));
    Face(*t);
    snapPending_ = false;
}

void FollowCameraRig::OnEnable() {
    snapPending_ = snapOnEnable;
}

void FollowCameraRig::LateUpdate() {
    Transform* t = Target();
    if (!t) {
        // Lost the target: the next one is a fresh start, not a sweep from here.
        if (snapOnEnable) snapPending_ = true;
        return;
    }
    if (snapPending_) {
        Snap();
        return;
    }
    const float blend = camera_detail::FollowBlend(followSpeed, Time::deltaTime());
    // Position comes first because Face measures its direction from where the rig now stands.
    transform().SetPosition(Vector3::Lerp(transform().position(), Goal(*t), blend));
    Face(*t);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(FollowCameraRig, t) {
    TRIFORM_FIELDS(t, FollowCameraRig, target, offset, offsetInTargetSpace, lookOffset,
                   lookAtTarget, followSpeed, snapOnEnable, levelOffset, lookAhead, maxPitchDown)
        .Method("Snap", &FollowCameraRig::Snap);
    t.Help("target", "the object the camera follows")
        .Help("levelOffset", "the offset turns with the target's heading only, not its tilt")
        .Help("lookAhead", "metres along the target's forward added to the point looked at")
        .Help("maxPitchDown", "degrees below the horizon the camera may look at most")
        .Help("offsetInTargetSpace", "whether the offset turns with the target")
        .Help("snapOnEnable", "jumps to its place when switched on instead of gliding there");
}

}  // namespace engine
