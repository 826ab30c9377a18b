/*
 * Switches the car panel's buttons as the gun comes and goes. Bringing it out hides the change to
 * the robot and the bring button and starts the delayed showing of fire and put-back; putting it
 * away reverses this at once. The contract reports each of the four buttons that is unset.
 */
#include "forms/car_controls.h"

#include "engine/scene/field_traits.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<CarControls> CarControls::instance;

void CarControls::OnBringGun() {
    SwitchObject(carToRobot, false);
    SwitchObject(gunBringButton, false);
    BringGunButtons();
}

void CarControls::OnBackGun() {
    ShowGunAway();
    SwitchObject(carToRobot, true);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarControls, t) {
    TRIFORM_FIELDS(t, CarControls, fireButton, gunBackButton, gunBringButton, carToRobot);
    t.Method("OnBringGun", &CarControls::OnBringGun).Method("OnBackGun", &CarControls::OnBackGun);
    t.Contract([](const CarControls& p, engine::ContractReport& report) {
        CheckButtons(p,
                     {{"fireButton", p.fireButton},
                      {"gunBackButton", p.gunBackButton},
                      {"gunBringButton", p.gunBringButton},
                      {"carToRobot", p.carToRobot}},
                     report);
    });
}

}  // namespace game
