#pragma once
// The robot's control panel. Which buttons show follows the robot's gun: while it is away, the
// bring-gun button and the change buttons the level allows; while it comes out, run and jump;
// once it is out, fire and put-back as well. The gun reaches the panel through `instance`.

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "forms/control_panel.h"

namespace game {

class RobotControls : public ControlPanel<RobotControls> {
    TRIFORM_COMPONENT(RobotControls)

    // The one live robot panel; empty while there is none.
    static engine::Ref<RobotControls> instance;

    engine::Ref<engine::GameObject> runButton;
    engine::Ref<engine::GameObject> fireButton;
    engine::Ref<engine::GameObject> gunBackButton;
    engine::Ref<engine::GameObject> gunBringButton;
    engine::Ref<engine::GameObject> jump;
    engine::Ref<engine::GameObject> convertToDeer;
    engine::Ref<engine::GameObject> convertToCar;

    void OnBringGun();
    void OnBackGun();
};

}  // namespace game
