/*
 * Reacts to the first player collider in its trigger by starting one of three timed routines,
 * picked by the session's current level. Each routine waits, asks the controller for a change,
 * switches off the affected form's control panel, shows an effect and at the end reports the task
 * to the GameManager. The forms are found by fixed positions in the controller's Players: 0 robot,
 * 1 deer, 2 car.
 */
#include "forms/power_up_catch.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

using engine::GameObject;

void PowerUpCatch::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player") || isEntered) return;
    // Set before the routine starts, because the routine runs for seconds and a second collider
    // arriving meanwhile would otherwise start it again and complete the task twice.
    isEntered = true;
    switch (GameManager::Instance().CurrentLevel) {
        case 1:
            StartRoutine(WaitForMyDeer());
            break;
        case 2:
            StartRoutine(WaitForMyCar());
            break;
        case 3:
            StartRoutine(WaitForProtectionLayer());
            break;
        // On other levels the pickup still vanishes, but no routine runs and no task is completed.
        default:
            break;
    }
    if (engine::Transform* part = transform().GetChild(0)) part->gameObject().SetActive(false);
}

// The result points into the controller's vector, so callers use it at once and do not hold it
// across a co_await. They pass the constants 0, 1 and 2; only the upper bound is checked here.
const Player_Attributes* PowerUpCatch::Form(int index) const {
    GameController* controller = gc.Get();
    if (!controller) {
        engine::Log::Error("No GameController has been assigned to " +
                           engine::ObjectPath(gameObject()) + " in the inspector !");
        return nullptr;
    }
    if (index >= static_cast<int>(controller->Players.size())) {
        engine::Log::Error("Player at index-> " + std::to_string(index) + " does not exist !");
        return nullptr;
    }
    return &controller->Players[static_cast<std::size_t>(index)];
}

void PowerUpCatch::MakeEffect(engine::Vector3 at) {
    if (parSys)
        engine::Instantiate(parSys, at, engine::Quaternion::Identity());
    else
        engine::Log::Warning("No parSys has been assigned to " + engine::ObjectPath(gameObject()) +
                             " in the inspector !");
}

// The task is reported about 4 s after the catch: 0.5 + 1.51 + 2.0. A missing controller or form
// skips its own step only, so the level can still go on.
engine::Routine PowerUpCatch::WaitForMyDeer() {
    co_await engine::Wait(0.5f);
    if (GameController* controller = gc.Get()) controller->RobotToDeer();
    co_await engine::Wait(1.51f);
    // Looked up after the wait, once the change has had its 1.51 s. The deer's effect is the
    // second child of its body, not parSys.
    if (const Player_Attributes* deer = Form(1)) {
        SwitchObject(deer->PlayerControls, false);
        if (GameObject* body = deer->PlayerObject.Get())
            if (engine::Transform* glow = body->transform().GetChild(1))
                glow->gameObject().SetActive(true);
    }
    co_await engine::Wait(2.0f);
    GameManager::Instance().TaskComplete();
}

// Same course as the deer's with a longer change, 0.5 + 1.667 + 2.0, so about 4.17 s in all.
engine::Routine PowerUpCatch::WaitForMyCar() {
    co_await engine::Wait(0.5f);
    if (GameController* controller = gc.Get()) controller->RobotToCar();
    co_await engine::Wait(1.667f);
    if (const Player_Attributes* car = Form(2)) {
        SwitchObject(car->PlayerControls, false);
        if (GameObject* body = car->PlayerObject.Get()) MakeEffect(body->transform().position());
    }
    co_await engine::Wait(2.0f);
    GameManager::Instance().TaskComplete();
}

// No form change to wait for here, so the effect follows the extra health at once and the task is
// reported after about 2.5 s.
engine::Routine PowerUpCatch::WaitForProtectionLayer() {
    co_await engine::Wait(0.5f);
    if (GameController* controller = gc.Get()) controller->GetExtraHealth();
    if (const Player_Attributes* robot = Form(0)) {
        SwitchObject(robot->PlayerControls, false);
        if (GameObject* body = robot->PlayerObject.Get())
            MakeEffect(body->transform().position() + engine::Vector3{0, 1, 0});
    }
    co_await engine::Wait(2.0f);
    GameManager::Instance().TaskComplete();
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(PowerUpCatch, t) {
    TRIFORM_FIELDS(t, PowerUpCatch, gc);
    TRIFORM_STATE_FIELDS(t, PowerUpCatch, isEntered);
    TRIFORM_FIELDS(t, PowerUpCatch, parSys);
    t.Help("gc", "the scene's GameController")
        .Help("parSys", "effect made at the car, or above the robot, when the sequence runs");
}

}  // namespace game
