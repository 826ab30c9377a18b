// Field tables of the movement package, as scene files name them.

#include "engine/packages/movement/car_controller.h"
#include "engine/packages/movement/legged_controller.h"
#include "engine/packages/movement/movement.h"
#include "engine/packages/movement/movement_controller.h"
#include "engine/packages/movement/on_screen_joystick.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(OnScreenJoystick, t) {
    t.Field("horizontalAxis", &OnScreenJoystick::horizontalAxis)
        .Field("verticalAxis", &OnScreenJoystick::verticalAxis)
        .Field("handleRange", &OnScreenJoystick::handleRange)
        .Field("deadZone", &OnScreenJoystick::deadZone)
        .Field("handle", &OnScreenJoystick::handle)
        .Method("Release", &OnScreenJoystick::Release);
}

TRIFORM_DEFINE_TYPE(MovementController, t) {
    t.Field("joystick", &MovementController::joystick)
        .Field("horizontalAxis", &MovementController::horizontalAxis)
        .Field("verticalAxis", &MovementController::verticalAxis);
}

TRIFORM_DEFINE_TYPE_BASE(LeggedController, MovementController, t) {
    t.Field("walkSpeed", &LeggedController::walkSpeed)
        .Field("runSpeed", &LeggedController::runSpeed)
        .Field("jumpSpeed", &LeggedController::jumpSpeed)
        .Field("turnSpeed", &LeggedController::turnSpeed)
        .Field("runKey", &LeggedController::runKey)
        .Field("jumpKey", &LeggedController::jumpKey)
        .Field("viewpoint", &LeggedController::viewpoint)
        .Method("SetRun", &LeggedController::SetRun)
        .Method("ToggleRun", &LeggedController::ToggleRun)
        .Method("Jump", &LeggedController::Jump);
}

TRIFORM_DEFINE_TYPE_BASE(RobotController, LeggedController, t) {}

TRIFORM_DEFINE_TYPE_BASE(DeerController, LeggedController, t) {}

TRIFORM_DEFINE_TYPE_BASE(CarController, MovementController, t) {
    t.Field("maxSpeed", &CarController::maxSpeed)
        .Field("reverseSpeed", &CarController::reverseSpeed)
        .Field("acceleration", &CarController::acceleration)
        .Field("brakeDeceleration", &CarController::brakeDeceleration)
        .Field("coastDeceleration", &CarController::coastDeceleration)
        .Field("turnSpeed", &CarController::turnSpeed)
        .Field("turnFullSpeed", &CarController::turnFullSpeed)
        .Method("Stop", &CarController::Stop);
}

void RegisterMovementTypes() {
    TypeRegistry::Add<OnScreenJoystick>();
    TypeRegistry::Add<RobotController>();
    TypeRegistry::Add<DeerController>();
    TypeRegistry::Add<CarController>();
}

}  // namespace engine
