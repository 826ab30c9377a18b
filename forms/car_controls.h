#pragma once
// The car's control panel: the gun's buttons and the change back to the robot, which returns
// on every level once the gun is put away.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class CarControls : public engine::Component {
    TRIFORM_COMPONENT(CarControls)

    // The one live car panel; empty while there is none.
    static engine::Ref<CarControls> instance;

    engine::Ref<engine::GameObject> fireButton;
    engine::Ref<engine::GameObject> gunBackButton;
    engine::Ref<engine::GameObject> gunBringButton;
    engine::Ref<engine::GameObject> carToRobot;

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
