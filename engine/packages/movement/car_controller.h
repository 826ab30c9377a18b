#pragma once
// The car's controller: the vertical stick is the throttle, the horizontal one the steering.
//
// Throttle forward speeds the car up at `acceleration` toward maxSpeed (times how far the stick
// is pushed); throttle back brakes at `brakeDeceleration` while it still rolls forward, then
// reverses up to reverseSpeed. With no throttle it rolls out at `coastDeceleration`. Steering
// turns the car only while it moves: at turnSpeed degrees per second of yaw at full steer once
// it rolls at turnFullSpeed or faster, proportionally less below that, none at a standstill;
// rolling backwards the nose swings the other way, as a car's does. Something in the way (a
// wall) takes the speed off: the car never keeps more speed than it actually made.
//
// Fields (scene names in quotes), besides MovementController's:
//   "maxSpeed"          float  units per second, default 14
//   "reverseSpeed"      float  units per second, default 5
//   "acceleration"      float  units per second per second, default 8
//   "brakeDeceleration" float  default 20
//   "coastDeceleration" float  default 4
//   "turnSpeed"         float  degrees per second, default 90
//   "turnFullSpeed"     float  units per second, default 4
// Methods by name: "Stop" (speed to 0 at once, e.g. after placing the car by hand).

#include "engine/packages/movement/movement_controller.h"

namespace engine {

class CarController : public MovementController {
    TRIFORM_COMPONENT(CarController)
    float maxSpeed = 14.0f;
    float reverseSpeed = 5.0f;
    float acceleration = 8.0f;
    float brakeDeceleration = 20.0f;
    float coastDeceleration = 4.0f;
    float turnSpeed = 90.0f;
    float turnFullSpeed = 4.0f;

    // Signed: forward is positive.
    float speed() const { return speed_; }
    void Stop() { speed_ = 0.0f; }

    void Update() override;

  protected:
    void ResetState() override { speed_ = 0.0f; }

  private:
    float speed_ = 0.0f;
};

}  // namespace engine
