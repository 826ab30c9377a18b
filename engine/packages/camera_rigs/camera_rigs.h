#pragma once
// The camera rigs package: FollowCameraRig (follow_camera_rig.h) and ThirdPersonCamera
// (third_person_camera.h).

#include "engine/packages/camera_rigs/follow_camera_rig.h"
#include "engine/packages/camera_rigs/third_person_camera.h"

namespace engine {

// Lists the rig classes with the type registry (scene files name them).
void RegisterCameraRigTypes();

}  // namespace engine
