#include "forms/car_grip.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"

namespace game {

void CarGrip::Update() {
    auto* body = GetComponent<engine::Rigidbody>();
    const float dt = engine::Time::deltaTime();
    if (!body || body->isKinematic || !(dt > 0)) return;
    const engine::Vector3 v = body->velocity();
    if (v.SqrMagnitude() == 0.0f) return;
    // Below a hundredth of a unit a second it is standing still.
    const engine::Vector3 left = v * std::exp(-grip * dt);
    body->SetVelocity(left.SqrMagnitude() < 1e-4f ? engine::Vector3{} : left);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarGrip, t) {
    TRIFORM_FIELDS(t, CarGrip, grip).Help("share of a push lost per second");
}

}  // namespace game
