#pragma once
// A power-up pickup. The first time a form drives into its trigger it hides its visible part
// (its first child) and, on the first three levels, runs a short scripted sequence that ends
// with one task of the level done: level 1 turns the robot into the deer, level 2 into the car,
// level 3 gives the robot a protection flicker.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/asset.h"
#include "game/game_controller.h"

namespace game {

class PowerUpCatch : public engine::Component {
    TRIFORM_COMPONENT(PowerUpCatch)

    engine::Ref<GameController> gc;
    bool isEntered = false;   // taken; never cleared
    engine::Template parSys;  // effect made by the car and protection sequences

    void OnTriggerEnter(engine::Collider& other) override;

    engine::Routine WaitForMyDeer();
    engine::Routine WaitForMyCar();
    engine::Routine WaitForProtectionLayer();

  private:
    // Form `index` of the controller's Players, or nullptr (with an error) when there is none.
    const Player_Attributes* Form(int index) const;
    void MakeEffect(engine::Vector3 at);
};

}  // namespace game
