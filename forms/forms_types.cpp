/*
 * Adds the three panel classes and five other form components to the type registry. The
 * ControlPanel template has no entry of its own. A further component needs both its header and its
 * Add line here.
 */
#include "forms/forms_types.h"

#include "engine/scene/field_traits.h"
#include "forms/car_controls.h"
#include "forms/car_grip.h"
#include "forms/car_lights.h"
#include "forms/deer_controls.h"
#include "forms/last_task_pickup.h"
#include "forms/level_start_view.h"
#include "forms/power_up_catch.h"
#include "forms/robot_controls.h"

namespace game {

void RegisterFormsTypes() {
    engine::TypeRegistry::Add<RobotControls>();
    engine::TypeRegistry::Add<DeerControls>();
    engine::TypeRegistry::Add<CarControls>();
    engine::TypeRegistry::Add<CarLights>();
    engine::TypeRegistry::Add<CarGrip>();
    engine::TypeRegistry::Add<LevelStartView>();
    engine::TypeRegistry::Add<PowerUpCatch>();
    engine::TypeRegistry::Add<LastTaskPickup>();
}

}  // namespace game
