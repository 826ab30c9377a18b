#include "game/object_rotator.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

// Scene files and the type reference call the enumeration plain "Axis".
TRIFORM_ENUM_NAMES_AS(game::ObjectRotator::Axis, "Axis", "X", "Y", "Z");

namespace game {

void ObjectRotator::Start() {
    OriginalRotate = transform().localEulerAngles();
}

void ObjectRotator::Update() {
    rotateDegree += RotarSpeed * engine::Time::deltaTime();
    // fmod truncates, so the angle keeps the sign of the speed: -370 gives -10, not 350.
    rotateDegree = std::fmod(rotateDegree, 360.0f);
    engine::Vector3 euler;
    switch (RotateAxis) {
        case Axis::Z:
            euler = {OriginalRotate.x, OriginalRotate.y, rotateDegree};
            break;
        case Axis::Y:
            euler = {OriginalRotate.x, rotateDegree, OriginalRotate.z};
            break;
        default:
            euler = {rotateDegree, OriginalRotate.y, OriginalRotate.z};
            break;
    }
    transform().SetLocalEulerAngles(euler);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(ObjectRotator, t) {
    TRIFORM_FIELDS(t, ObjectRotator, RotateAxis)
        .AnyInteger()
        .Help("local axis to turn about: 0 X, 1 Y, 2 Z; any other number turns about X");
    TRIFORM_FIELDS(t, ObjectRotator, RotarSpeed).Help("degrees a second; negative turns backwards");
    TRIFORM_STATE_FIELDS(t, ObjectRotator, rotateDegree, OriginalRotate);
}

}  // namespace game
