/*
 * Switches the deer panel's buttons with the gun: run appears while it is out, and the change to
 * the robot is hidden. Fire and put-back follow through the wait that BringGunButtons starts, and
 * ShowGunAway takes them back. The contract checks just the five buttons that these methods
 * switch.
 */
#include "forms/deer_controls.h"

#include "engine/scene/field_traits.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<DeerControls> DeerControls::instance;

void DeerControls::OnBringGun() {
    BringGunButtons();
    SwitchObject(gunBringButton, false);
    SwitchObject(runButton, true);
    SwitchObject(convertToRobot, false);
}

void DeerControls::OnBackGun() {
    ShowGunAway();
    SwitchObject(runButton, false);
    // Putting the gun away can also hide this button: on level 6 it ends up off, on level 7 on.
    SwitchObject(convertToRobot, GameManager::Instance().CurrentLevel >= 7);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(DeerControls, t) {
    TRIFORM_FIELDS(t, DeerControls, runButton, fireButton, gunBackButton, gunBringButton, jump,
                   convertToRobot, gatlingGun);
    t.Method("OnBringGun", &DeerControls::OnBringGun).Method("OnBackGun", &DeerControls::OnBackGun);
    // jump and gatlingGun are left as the scene has them, set or not.
    t.Contract([](const DeerControls& p, engine::ContractReport& report) {
        CheckButtons(p,
                     {{"runButton", p.runButton},
                      {"fireButton", p.fireButton},
                      {"gunBackButton", p.gunBackButton},
                      {"gunBringButton", p.gunBringButton},
                      {"convertToRobot", p.convertToRobot}},
                     report);
    });
}

}  // namespace game
