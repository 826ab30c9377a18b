#include "engine/packages/movement/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_mover.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

Vector3 Heading(const Transform& t) {
    Vector3 f = t.forward();
    f.y = 0;
    f = f.Normalized();
    return f.SqrMagnitude() > 0 ? f : Vector3::Forward();
}

}  // namespace

void CarController::Update() {
    CharacterMover* mover = Mover();
    if (!mover) return;
    const float dt = Time::deltaTime();
    if (!(dt > 0)) return;

    const Vector2 in = MoveInput();
    const float throttle = in.y;
    const float steer = in.x;

    float goal = 0.0f;
    float rate = coastDeceleration;
    if (throttle * speed_ < 0) {
        rate = brakeDeceleration * std::fabs(throttle);
    } else if (throttle != 0) {
        goal = throttle > 0 ? maxSpeed * throttle : reverseSpeed * throttle;
        // Easing off the throttle at speed rolls the car down; it does not brake it.
        rate = std::fabs(goal) >= std::fabs(speed_) ? acceleration : coastDeceleration;
    }
    speed_ = Mathf::MoveTowards(speed_, goal, std::max(rate, 0.0f) * dt);

    const float grip =
        turnFullSpeed > 0 ? std::min(std::fabs(speed_) / turnFullSpeed, 1.0f) : (speed_ != 0);
    const float yaw = steer * turnSpeed * grip * (speed_ < 0 ? -1.0f : 1.0f) * dt;
    if (yaw != 0) transform().Rotate(Vector3::Up(), yaw, Space::World);

    const Vector3 heading = Heading(transform());
    mover->SimpleMove(heading * speed_);
    if (!mover->registered()) return;

    // A wall (or a slope too steep) let the car make less than its speed: keep only what it made.
    // The slack keeps rounding in the mover from shaving the top speed on open ground.
    constexpr float kSlack = 0.05f;
    Vector3 made = mover->velocity();
    made.y = 0;
    const float along = Vector3::Dot(made, heading);
    if (speed_ > 0 && along < speed_ - kSlack)
        speed_ = std::max(along, 0.0f);
    else if (speed_ < 0 && along > speed_ + kSlack)
        speed_ = std::min(along, 0.0f);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE_BASE(CarController, MovementController, t) {
    TRIFORM_FIELDS(t, CarController, maxSpeed, reverseSpeed, acceleration, brakeDeceleration,
                   coastDeceleration, turnSpeed, turnFullSpeed)
        .Method("Stop", &CarController::Stop);
    t.Help("turnSpeed", "degrees a second at full turning")
        .Help("turnFullSpeed", "the speed from which the car turns fully");
}

}  // namespace engine
