#pragma once
// Keeps its object turning about one of its own local axes at a constant speed. The other two
// Euler angles stay as they were when the component started; the angle about the chosen axis
// starts at 0 on the first frame, replacing whatever the object had there. Switched off, the
// object freezes where it is and turns on from there when switched back on. The menus' display
// models carry it, and so do enemy buildings, which switch it off when they are destroyed.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class ObjectRotator : public engine::Component {
    TRIFORM_COMPONENT(ObjectRotator)

    // A scene may store any number here; anything but Y and Z turns about X.
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    Axis RotateAxis = Axis::X;
    float RotarSpeed = 0.0f;    // degrees a second; negative turns backwards
    float rotateDegree = 0.0f;  // kept within (-360, 360)
    engine::Vector3 OriginalRotate{};

    void Start() override;
    void Update() override;
};

}  // namespace game
