#pragma once
// A follow-camera rig: keeps its object at an offset from a target and looks at it, catching up
// smoothly in LateUpdate, after everything has moved for the frame.
//
// Fields (scene names in quotes):
//   "target"        Ref<GameObject>  what to follow; empty: the rig holds still. SetTarget()
//                                    changes it from code.
//   "offset"        Vector3          where the rig sits relative to the target, default (0, 2, -4)
//   "offsetInTargetSpace" bool       true (default): the offset turns with the target (not scaled
//                                    by it), so the rig stays behind it; false: world axes
//   "lookOffset"    Vector3          the point looked at, relative to the target's position
//                                    (world axes), default (0, 0, 0)
//   "lookAtTarget"  bool             true (default): face that point; false: keep the rotation
//   "followSpeed"   float            how quickly the rig catches up, per second; 0 or less snaps
//                                    every frame. Default 10 (about 90 % of the gap per 0.23 s).
//   "levelOffset"   bool             false (default): a target-space offset turns with all of the
//                                    target's rotation; true: with its heading only, so a target
//                                    that tips up or down does not swing the rig over or under it
//   "lookAhead"     float            metres along the target's forward added to the point looked
//                                    at, so the rig looks where the target points (default 0)
//   "maxPitchDown"  float            degrees: the rig never looks further down than this below
//                                    the horizon (default 90: no limit)
//   "snapOnEnable"  bool             true (default): the first frame after the rig is switched
//                                    on, or after it gains a target when it had none, it jumps
//                                    to its place instead of sweeping in from wherever it was
//                                    left. A change from one target to another is followed
//                                    smoothly.
//
// Game time: while the time scale is 0 the rig does not move (except for a snap).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class FollowCameraRig : public Component {
    TRIFORM_COMPONENT(FollowCameraRig)
    Ref<GameObject> target;
    Vector3 offset{0, 2, -4};
    bool offsetInTargetSpace = true;
    Vector3 lookOffset{};
    bool lookAtTarget = true;
    float followSpeed = 10.0f;
    bool snapOnEnable = true;
    bool levelOffset = false;
    float lookAhead = 0.0f;
    float maxPitchDown = 90.0f;

    // nullptr clears the target.
    void SetTarget(Transform* newTarget);
    Transform* Target() const;

    // Puts the rig at its place for the current target now.
    void Snap();

    void OnEnable() override;
    void LateUpdate() override;

  private:
    Vector3 Goal(const Transform& t) const;
    void Face(const Transform& t);

    bool snapPending_ = true;
};

}  // namespace engine
