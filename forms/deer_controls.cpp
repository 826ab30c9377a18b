#include "forms/deer_controls.h"

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "forms/panel_instance.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<DeerControls> DeerControls::instance;

void DeerControls::Awake() {
    engine::Singletons::Register("DeerControls", [] { instance = nullptr; });
    RegisterPanel(*this, instance, "DeerControls");
}

void DeerControls::OnBringGun() {
    gunComing_ = true;
    StartRoutine(WaitForCompleteAnim());
    SwitchObject(gunBringButton, false);
    SwitchObject(runButton, true);
    SwitchObject(convertToRobot, false);
}

void DeerControls::OnBackGun() {
    gunComing_ = false;
    SwitchObject(fireButton, false);
    SwitchObject(gunBackButton, false);
    SwitchObject(gunBringButton, true);
    SwitchObject(runButton, false);
    SwitchObject(convertToRobot, GameManager::Instance().CurrentLevel >= 7);
}

void DeerControls::OnEnable() {
    if (gunComing_) StartRoutine(WaitForCompleteAnim());
}

engine::Routine DeerControls::WaitForCompleteAnim() {
    co_await engine::Wait(1.5f);
    gunComing_ = false;
    SwitchObject(fireButton, true);
    SwitchObject(gunBackButton, true);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(DeerControls, t) {
    TRIFORM_FIELDS(t, DeerControls, runButton, fireButton, gunBackButton, gunBringButton, jump,
                   convertToRobot, gatlingGun);
    t.Method("OnBringGun", &DeerControls::OnBringGun).Method("OnBackGun", &DeerControls::OnBackGun);
}

}  // namespace game
