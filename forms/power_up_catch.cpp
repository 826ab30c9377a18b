/*
 * Runs a pickup's sequence when the player touches it. The trigger marks it as taken, picks a
 * routine by the current level and hides the visible part. The routines act through gc: they ask
 * for a form change or the texture effect, switch off the form's panel, and report the task
 * complete after a last wait. The contract checks the scene's wiring beforehand, including whether
 * level 3's pickup is held back.
 */
#include "forms/power_up_catch.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"
#include "forms/last_task_pickup.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

using engine::GameObject;

void PowerUpCatch::OnTriggerEnter(engine::Collider& other) {
    // A form can enter the trigger more than once; isEntered lets only the first entry through.
    // LastTaskPickup reads the same flag and then leaves the colliders and the hidden part alone.
    if (!other.CompareTag("Player") || isEntered) return;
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
        // On other levels no sequence starts and no task is reported from here; the pickup is only
        // marked and its part hidden.
        default:
            break;
    }
    // Only the first child is switched off. Switching off the pickup's own object would end the
    // routine just started on it.
    if (engine::Transform* part = transform().GetChild(0)) part->gameObject().SetActive(false);
}

// Gives a form's entry in the controller's list, or null after logging the reason. The index must
// not be negative, as only the upper end is checked. The pointer leads into Players, so use it
// before the next wait and do not keep it.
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

// Takes about 4 s in all: 0.5 + 1.51 + 2.0. Without a controller the form change is skipped and
// Form logs an error, but the task is still reported.
engine::Routine PowerUpCatch::WaitForMyDeer() {
    co_await engine::Wait(0.5f);
    if (GameController* controller = gc.Get()) controller->RobotToDeer();
    // Slightly longer than the 1.5 s change, because Convertor switches the deer's panel on at its
    // end. Switched off any earlier, the panel would come back on.
    co_await engine::Wait(1.51f);
    if (const Player_Attributes* deer = Form(1)) {
        SwitchObject(deer->PlayerControls, false);
        // The glow is the second child of the deer's body; with fewer children nothing is lit.
        if (GameObject* body = deer->PlayerObject.Get())
            if (engine::Transform* glow = body->transform().GetChild(1))
                glow->gameObject().SetActive(true);
    }
    co_await engine::Wait(2.0f);
    GameManager::Instance().TaskComplete();
}

engine::Routine PowerUpCatch::WaitForMyCar() {
    co_await engine::Wait(0.5f);
    if (GameController* controller = gc.Get()) controller->RobotToCar();
    co_await engine::Wait(1.667f);
    if (const Player_Attributes* car = Form(2)) {
        SwitchObject(car->PlayerControls, false);
        if (GameObject* body = car->PlayerObject.Get()) MakeEffect(body->transform().position());
    }
    co_await engine::Wait(2.0f);
    // RunFormChange reports robot to car only on level 6, so on level 2 the task is reported here
    // alone.
    GameManager::Instance().TaskComplete();
}

// Changes no form: the robot stays, its texture dances for about 2 s during the last wait, and the
// effect appears one unit above it.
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

namespace {

// Whether `o` is part of what the level sets out: its content or one of its items.
bool InLevel(const GameObject& o, const Level_Data& level) {
    // An unset part matches nothing; otherwise the object may be the part itself or lie at any
    // depth below it.
    const auto within = [&o](const engine::Ref<GameObject>& part) {
        const GameObject* top = part.Get();
        return top && (top == &o || o.transform().IsChildOf(top->transform()));
    };
    if (within(level.LevelObject)) return true;
    for (const ItemSpawner& item : level.Items)
        if (within(item.Item)) return true;
    return false;
}

// Level 3's pickup runs the protection sequence, which takes the robot's panel (the gun, the
// pause button) away for good. It is safe only as the level's last open task: when it is the
// level's one task, or held back by a LastTaskPickup until it is.
bool ProtectionGuarded(const GameObject& o, const GameController& gc) {
    constexpr std::size_t kProtectionLevel = 3;
    // Levels counts from zero, so level 3 is Levels[2]; with only two entries there is nothing to
    // guard.
    if (gc.Levels.size() < kProtectionLevel) return true;
    const Level_Data& level = gc.Levels[kProtectionLevel - 1];
    // A pickup outside level 3 passes, and so does one in a level with a single objective. With
    // two or more it needs a LastTaskPickup on the same object.
    if (!InLevel(o, level) || level.Objectives.size() <= 1) return true;
    return o.GetComponent<LastTaskPickup>() != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(PowerUpCatch, t) {
    TRIFORM_FIELDS(t, PowerUpCatch, gc);
    TRIFORM_STATE_FIELDS(t, PowerUpCatch, isEntered);
    TRIFORM_FIELDS(t, PowerUpCatch, parSys);
    t.Help("gc", "the scene's GameController")
        .Help("parSys", "effect made at the car, or above the robot, when the sequence runs");
    t.Contract([](const PowerUpCatch& pickup, engine::ContractReport& report) {
        const GameObject& o = pickup.gameObject();
        if (o.transform().childCount() < 1)
            report.Add(o, "a pickup needs a first child, the part hidden when it is taken");
        const GameController* controller = pickup.gc.Get();
        // Reported and left here, because ProtectionGuarded takes the controller by reference and
        // needs a real one.
        if (!controller) {
            report.Add(o,
                       "a pickup needs its controller (gc): without it its sequence changes "
                       "no form");
            return;
        }
        if (ProtectionGuarded(o, *controller)) return;
        report.Add(o,
                   "the protection pickup of level 3 can be taken while the level's other tasks "
                   "are open, and its sequence puts the robot's panel away for good (a "
                   "LastTaskPickup beside it holds it back)");
    });
}

}  // namespace game
