#pragma once
// The movement package: RobotController and DeerController (legged_controller.h),
// CarController (car_controller.h) and OnScreenJoystick (on_screen_joystick.h).

#include "engine/packages/movement/car_controller.h"
#include "engine/packages/movement/legged_controller.h"
#include "engine/packages/movement/on_screen_joystick.h"

namespace engine {

// Lists the controller and joystick classes with the type registry (scene files name them).
void RegisterMovementTypes();

}  // namespace engine
