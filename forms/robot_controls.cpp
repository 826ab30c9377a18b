/*
 * Switches the robot's run, jump and change buttons as its gun comes out or goes away, and
 * registers the panel's fields and handlers by name. Each handler first calls a helper for its
 * side of the gun's change, then sets the buttons listed in it.
 */
#include "forms/robot_controls.h"

#include "engine/scene/field_traits.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<RobotControls> RobotControls::instance;

void RobotControls::OnBringGun() {
    BringGunButtons();
    SwitchObject(gunBringButton, false);
    SwitchObject(runButton, true);
    SwitchObject(jump, true);
    SwitchObject(convertToDeer, false);
    SwitchObject(convertToCar, false);
}

void RobotControls::OnBackGun() {
    ShowGunAway();
    SwitchObject(runButton, false);
    SwitchObject(jump, false);
    // The level decides which changes come back: 5 gives the deer alone, 6 the car alone, 7 and up
    // both, and anything below 5 neither.
    const std::int32_t level = GameManager::Instance().CurrentLevel;
    SwitchObject(convertToDeer, level == 5 || level >= 7);
    SwitchObject(convertToCar, level == 6 || level >= 7);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(RobotControls, t) {
    TRIFORM_FIELDS(t, RobotControls, runButton, fireButton, gunBackButton, gunBringButton, jump,
                   convertToDeer, convertToCar);
    t.Method("OnBringGun", &RobotControls::OnBringGun)
        .Method("OnBackGun", &RobotControls::OnBackGun);
    t.Contract([](const RobotControls& p, engine::ContractReport& report) {
        // Each button is paired with its field's name, so a button added to the class needs an
        // entry here too.
        CheckButtons(p,
                     {{"runButton", p.runButton},
                      {"fireButton", p.fireButton},
                      {"gunBackButton", p.gunBackButton},
                      {"gunBringButton", p.gunBringButton},
                      {"jump", p.jump},
                      {"convertToDeer", p.convertToDeer},
                      {"convertToCar", p.convertToCar}},
                     report);
    });
}

}  // namespace game
