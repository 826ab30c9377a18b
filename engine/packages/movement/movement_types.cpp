// The movement package's registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/packages/movement/car_controller.h"
#include "engine/packages/movement/legged_controller.h"
#include "engine/packages/movement/movement.h"
#include "engine/packages/movement/movement_controller.h"
#include "engine/packages/movement/on_screen_joystick.h"

namespace engine {

void RegisterMovementTypes() {
    TypeRegistry::Add<OnScreenJoystick>();
    TypeRegistry::Add<RobotController>();
    TypeRegistry::Add<DeerController>();
    TypeRegistry::Add<CarController>();
}

}  // namespace engine
