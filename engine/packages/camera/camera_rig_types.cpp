// Field tables of the camera rigs, as scene files name them.

#include "engine/packages/camera/camera_rigs.h"
#include "engine/packages/camera/follow_camera_rig.h"
#include "engine/packages/camera/third_person_camera.h"
#include "engine/scene/field_traits.h"

namespace engine {

// The quoted names are what scene data refers to, so renaming one breaks scenes that use it even
// though the code still compiles. The member itself can be renamed freely if its string stays.
TRIFORM_DEFINE_TYPE(FollowCameraRig, t) {
    t.Field("target", &FollowCameraRig::target)
        .Field("offset", &FollowCameraRig::offset)
        .Field("offsetInTargetSpace", &FollowCameraRig::offsetInTargetSpace)
        .Field("lookOffset", &FollowCameraRig::lookOffset)
        .Field("lookAtTarget", &FollowCameraRig::lookAtTarget)
        .Field("followSpeed", &FollowCameraRig::followSpeed)
        .Field("snapOnEnable", &FollowCameraRig::snapOnEnable)
        .Method("Snap", &FollowCameraRig::Snap);
}

// Shares the names followSpeed, snapOnEnable and Snap with the table above, but each is bound to
// this class's own member.
TRIFORM_DEFINE_TYPE(ThirdPersonCamera, t) {
    t.Field("character", &ThirdPersonCamera::character)
        .Field("sideOffset", &ThirdPersonCamera::sideOffset)
        .Field("distance", &ThirdPersonCamera::distance)
        .Field("height", &ThirdPersonCamera::height)
        .Field("lookHeight", &ThirdPersonCamera::lookHeight)
        .Field("followSpeed", &ThirdPersonCamera::followSpeed)
        .Field("snapOnEnable", &ThirdPersonCamera::snapOnEnable)
        .Method("Snap", &ThirdPersonCamera::Snap);
}

// Adds the two types whose tables stand above; another rig described here would need its own line
// too.
void RegisterCameraRigTypes() {
    TypeRegistry::Add<FollowCameraRig>();
    TypeRegistry::Add<ThirdPersonCamera>();
}

}  // namespace engine
