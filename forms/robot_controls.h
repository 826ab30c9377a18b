#pragma once
// The robot's control panel. Which buttons show follows the robot's gun: while it is away, the
// bring-gun button and the change buttons the level allows; while it comes out, run and jump;
// once it is out, fire and put-back as well. The gun reaches the panel through `instance`.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class RobotControls : public engine::Component {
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
