#pragma once
// The deer's control panel: as the robot's, with run but no jump switching, and one change
// button back to the robot, which only from level 7 on comes back when the gun is put away.

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "forms/control_panel.h"

namespace game {

class DeerControls : public ControlPanel<DeerControls> {
    TRIFORM_COMPONENT(DeerControls)

    // The one live deer panel; empty while there is none.
    static engine::Ref<DeerControls> instance;

    engine::Ref<engine::GameObject> runButton;
    engine::Ref<engine::GameObject> fireButton;
    engine::Ref<engine::GameObject> gunBackButton;
    engine::Ref<engine::GameObject> gunBringButton;
    engine::Ref<engine::GameObject> jump;  // left as the scene has it
    engine::Ref<engine::GameObject> convertToRobot;
    engine::Ref<engine::GameObject> gatlingGun;  // left as the scene has it

    void OnBringGun();
    void OnBackGun();
};

}  // namespace game
