// The camera rigs' registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/packages/camera_rigs/camera_rigs.h"
#include "engine/packages/camera_rigs/follow_camera_rig.h"
#include "engine/packages/camera_rigs/third_person_camera.h"

namespace engine {

void RegisterCameraRigTypes() {
    TypeRegistry::Add<FollowCameraRig>();
    TypeRegistry::Add<ThirdPersonCamera>();
}

}  // namespace engine
