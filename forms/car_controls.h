#pragma once
// The car's control panel: the gun's buttons and the change back to the robot, which returns
// on every level once the gun is put away.

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "forms/control_panel.h"

namespace game {

class CarControls : public ControlPanel<CarControls> {
    TRIFORM_COMPONENT(CarControls)

    // The one live car panel; empty while there is none.
    static engine::Ref<CarControls> instance;

    engine::Ref<engine::GameObject> fireButton;
    engine::Ref<engine::GameObject> gunBackButton;
    engine::Ref<engine::GameObject> gunBringButton;
    engine::Ref<engine::GameObject> carToRobot;

    void OnBringGun();
    void OnBackGun();
};

}  // namespace game
