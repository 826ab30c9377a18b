#pragma once
// A third-person camera: sits behind and above a character, a little to one side, and looks
// past it. The framing numbers are plain public fields that may be written at any time (the
// robot's gun moves the camera in over the shoulder and back out again); the camera glides to
// the new framing in the following frames. It follows in LateUpdate, after the character moved.
//
// Fields (scene names in quotes):
//   "character"   Ref<GameObject>  who is followed; empty: the camera holds still
//   "sideOffset"  float            to the character's right (negative: left), default 0
//   "distance"    float            behind the character, default 5
//   "height"      float            above the character's position (its feet), default 2.5
//   "lookHeight"  float            height of the point looked at, above the feet, default 1.5;
//                                  the point is shifted sideways by sideOffset as well, so the
//                                  view stays parallel to the character's heading
//   "followSpeed" float            how quickly the camera catches up, per second; 0 or less
//                                  snaps every frame. Default 8.
//   "snapOnEnable" bool            false (default): a camera switched on starts from wherever it
//                                  stands — a form change hands the old camera's pose to the new
//                                  one, and the view should carry on from there; true: it jumps
//                                  to its framing on the first frame
//
// "Behind" follows the character's heading (its yaw only; pitch and roll are ignored).
// Game time: while the time scale is 0 the camera does not move (except for a snap).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class ThirdPersonCamera : public Component {
    TRIFORM_COMPONENT(ThirdPersonCamera)
    Ref<GameObject> character;
    float sideOffset = 0.0f;
    float distance = 5.0f;
    float height = 2.5f;
    float lookHeight = 1.5f;
    float followSpeed = 8.0f;
    bool snapOnEnable = false;

    void SetCharacter(Transform* newCharacter);
    // Puts the camera at its framing now.
    void Snap();

    // Where the camera is heading for, and the point it looks at, for the current fields.
    Vector3 GoalPosition() const;
    Vector3 LookPoint() const;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

  private:
    bool snapPending_ = false;
};

}  // namespace engine
