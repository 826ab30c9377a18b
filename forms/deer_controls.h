#pragma once
// The deer's control panel: as the robot's, with run but no jump switching, and one change
// button back to the robot, which only from level 7 on comes back when the gun is put away.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class DeerControls : public engine::Component {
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

    void Awake() override;

    void OnBringGun();
    void OnBackGun();
    // Fire and put-back show once the gun's bring animation has played (1.5 s).
    engine::Routine WaitForCompleteAnim();
    // The wait stops when the panel is hidden (the game paused meanwhile): shown again with the
    // gun still coming out, the panel waits afresh, so fire and put-back always appear.
    void OnEnable() override;

  private:
    bool gunComing_ = false;
};

}  // namespace game
