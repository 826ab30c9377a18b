#include "forms/robot_controls.h"

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "forms/panel_instance.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

engine::Ref<RobotControls> RobotControls::instance;

void RobotControls::Awake() {
    engine::Singletons::Register("RobotControls", [] { instance = nullptr; });
    RegisterPanel(*this, instance, "RobotControls");
}

void RobotControls::OnBringGun() {
    gunComing_ = true;
    StartRoutine(WaitForCompleteAnim());
    SwitchObject(gunBringButton, false);
    SwitchObject(runButton, true);
    SwitchObject(jump, true);
    SwitchObject(convertToDeer, false);
    SwitchObject(convertToCar, false);
}

void RobotControls::OnBackGun() {
    gunComing_ = false;
    SwitchObject(fireButton, false);
    SwitchObject(gunBackButton, false);
    SwitchObject(gunBringButton, true);
    SwitchObject(runButton, false);
    SwitchObject(jump, false);
    const std::int32_t level = GameManager::Instance().CurrentLevel;
    SwitchObject(convertToDeer, level == 5 || level >= 7);
    SwitchObject(convertToCar, level == 6 || level >= 7);
}

void RobotControls::OnEnable() {
    if (gunComing_) StartRoutine(WaitForCompleteAnim());
}

engine::Routine RobotControls::WaitForCompleteAnim() {
    co_await engine::Wait(1.5f);
    gunComing_ = false;
    SwitchObject(fireButton, true);
    SwitchObject(gunBackButton, true);
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(RobotControls, t) {
    TRIFORM_FIELDS(t, RobotControls, runButton, fireButton, gunBackButton, gunBringButton, jump,
                   convertToDeer, convertToCar);
    t.Method("OnBringGun", &RobotControls::OnBringGun)
        .Method("OnBackGun", &RobotControls::OnBackGun);
}

}  // namespace game
