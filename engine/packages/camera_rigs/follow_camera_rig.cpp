/*
 * Moves its object toward an offset from a target and turns it to face a point by that target.
 * LateUpdate drives it: without a target it holds still, with a jump pending it goes through Snap,
 * and otherwise it closes the share of the gap that FollowBlend gives. Both routes use Goal and
 * Face, so a jump and a glide aim for the same place. snapPending_ carries the request for a jump
 * until a LateUpdate finds a target.
 */
#include "engine/packages/camera_rigs/follow_camera_rig.h"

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

Vector3 FollowCameraRig::Goal(const Transform& t) const {
    // Turned with the target but never scaled by it: a model imported at 1/100 scale should not
    // pull the camera into its chest.
    return t.position() + (offsetInTargetSpace ? t.rotation() * offset : offset);
}

void FollowCameraRig::Face(const Transform& t) {
    if (!lookAtTarget) return;
    const Vector3 look = t.position() + lookOffset;
    // Within 0.00001 units of the look point there is no usable direction, so the old rotation
    // stays.
    if ((look - transform().position()).SqrMagnitude() > 1e-10f) transform().LookAt(look);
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
                   lookAtTarget, followSpeed, snapOnEnable)
        .Method("Snap", &FollowCameraRig::Snap);
    t.Help("target", "the object the camera follows")
        .Help("offsetInTargetSpace", "whether the offset turns with the target")
        .Help("snapOnEnable", "jumps to its place when switched on instead of gliding there");
}

}  // namespace engine
