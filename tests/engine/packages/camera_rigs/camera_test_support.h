#pragma once
// A thing that walks on its own in Update, made after the camera so that a camera following in
// Update instead of LateUpdate would be a frame behind it.

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::test {

class Walker : public engine::Component {
    TRIFORM_COMPONENT(Walker)
    engine::Vector3 step{};  // per frame
    void Update() override { transform().SetPosition(transform().position() + step); }
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_LT(engine::Vector3::Distance(actual, expected), tolerance)
        << "at (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// True when `camera` looks straight at `point`.
inline bool LooksAt(const engine::Transform& camera, engine::Vector3 point) {
    const engine::Vector3 to = (point - camera.position()).Normalized();
    return engine::Vector3::Dot(camera.forward(), to) > 0.9999f;
}

}  // namespace engine::test
