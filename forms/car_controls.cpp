#include "forms/car_controls.h"

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "forms/panel_instance.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<CarControls> CarControls::instance;

void CarControls::Awake() {
    engine::Singletons::Register("CarControls", [] { instance = nullptr; });
    RegisterPanel(*this, instance, "CarControls");
}

void CarControls::OnBringGun() {
    SwitchObject(carToRobot, false);
    SwitchObject(gunBringButton, false);
    gunComing_ = true;
    StartRoutine(WaitForCompleteAnim());
}

void CarControls::OnBackGun() {
    gunComing_ = false;
    SwitchObject(fireButton, false);
    SwitchObject(gunBackButton, false);
    SwitchObject(gunBringButton, true);
    SwitchObject(carToRobot, true);
}

void CarControls::OnEnable() {
    if (gunComing_) StartRoutine(WaitForCompleteAnim());
}

engine::Routine CarControls::WaitForCompleteAnim() {
    co_await engine::Wait(1.5f);
    gunComing_ = false;
    SwitchObject(fireButton, true);
    SwitchObject(gunBackButton, true);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(CarControls, t) {
    TRIFORM_FIELDS(t, CarControls, fireButton, gunBackButton, gunBringButton, carToRobot);
    t.Method("OnBringGun", &CarControls::OnBringGun).Method("OnBackGun", &CarControls::OnBackGun);
}

}  // namespace game
