// GameController's form changes: these are methods of the class in game/game_controller.h,
// kept here beside the forms they move (its other methods are in game/game_controller*.cpp).
// A change hides the source form, shows the transformation model in its place for the length of
// the model's animation, and then hands position, heading, camera view, panel, minimap target
// and health over to the target form. The source form is parked far away, switched off.

#include <cstddef>
#include <string>

#include "combat/car_health.h"
#include "combat/health_script.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

using engine::GameObject;
using engine::Log;

namespace {

// These are indexes into Players, so the scene's list must hold robot, deer and car in this order.
constexpr std::int32_t kRobot = 0;
constexpr std::int32_t kDeer = 1;
constexpr std::int32_t kCar = 2;

const engine::Vector3 kParkingSpot{10000.0f, 10000.0f, 10000.0f};

// The health number of a form object, whichever of the two health components it carries.
std::int32_t* HealthOf(GameObject* form) {
    // A null form, or one with neither component, gives null, and the caller then copies no
    // health. HealthScript wins if both are present.
    if (!form) return nullptr;
    if (auto* legs = form->GetComponent<HealthScript>()) return &legs->health;
    if (auto* car = form->GetComponent<CarHealth>()) return &car->health;
    return nullptr;
}

void SetAttackDistance(float distance) {
    for (engine::EnemyAgent* agent : engine::EnemyAgent::FindAll())
        agent->attackDistance = distance;
}

}  // namespace

namespace {

// One row describes a whole change, so that RequestFormChange and RunFormChange can serve all four
// without code of their own for each.
struct FormChange {
    const char* name;  // of the request, for the log
    std::int32_t source;
    std::int32_t target;
    bool joystickOn;
    bool toCar;  // robot to car: the enemies hold fire while it plays
    engine::Ref<GameObject> GameController::*model;
    const char* state;
    float seconds;
    std::int32_t taskLevel;  // the level on which the change counts as a task, or 0
};

// The values index kChanges, so both lists must keep the same order.
enum Row { kRobotToCarRow, kRobotToDeerRow, kCarToRobotRow, kDeerToRobotRow };

// Each model serves both directions and only the animator state differs. The state strings are
// passed to Animator::Play as they stand, "Dear" included, and must match the states in the
// animator.
const FormChange kChanges[] = {
    {"RobotToCar", kRobot, kCar, true, true, &GameController::robotToCar, "RobotToCar", 1.667f, 6},
    {"RobotToDeer", kRobot, kDeer, true, false, &GameController::robotToDeer, "RobotToDear", 1.5f,
     5},
    {"CarToRobot", kCar, kRobot, false, false, &GameController::robotToCar, "CarToRobot", 1.667f,
     0},
    {"DeerToRobot", kDeer, kRobot, false, false, &GameController::robotToDeer, "DearToRobot", 1.5f,
     0},
};

}  // namespace

// Checks everything before it changes anything: a refused request leaves joystick, health and
// forms as they were. It returns true once the routine has been started, not when the change is
// complete.
bool GameController::RequestFormChange(int row) {
    const FormChange& change = kChanges[row];
    if (formChange_.Running()) {
        // Two changes at once would hand over twice and leave two forms on.
        Log::Warning(std::string(change.name) + " being called while a form change is running !");
        return false;
    }
    for (std::int32_t index : {change.source, change.target})
        if (index >= static_cast<std::int32_t>(Players.size())) {
            Log::Error("Player at index-> " + std::to_string(index) + " does not exist !");
            return false;
        }
    if (change.joystickOn) SwitchObject(joystickControl, true);
    std::int32_t* from =
        HealthOf(Players[static_cast<std::size_t>(change.source)].PlayerObject.Get());
    std::int32_t* to =
        HealthOf(Players[static_cast<std::size_t>(change.target)].PlayerObject.Get());
    // Health is copied at the request, before the animation, and Convertor does not touch it. If
    // either form has no health number, the target keeps its own.
    if (from && to) *to = *from;
    // formChange_ keeps the started routine, which is how the next request notices a change in
    // progress.
    switch (row) {
        case kRobotToCarRow:
            formChange_ = StartRoutine(WaitForRobotToCar());
            break;
        case kRobotToDeerRow:
            formChange_ = StartRoutine(WaitForRobotToDeer());
            break;
        case kCarToRobotRow:
            formChange_ = StartRoutine(WaitForCarToRobot());
            break;
        default:
            formChange_ = StartRoutine(WaitForDeerToRobot());
            break;
    }
    return true;
}

// Plays one row of kChanges: hide the source, show the model, wait, then let Convertor bring in
// the target. During the wait neither form is switched on by this routine. Row must be valid,
// since it is not checked here.
engine::Routine GameController::RunFormChange(int row) {
    const FormChange& change = kChanges[row];
    // The distance stays 0 through the animation, until Convertor sets it to 20.
    if (change.toCar) SetAttackDistance(0.0f);
    const Player_Attributes& source = Players[static_cast<std::size_t>(change.source)];
    SwitchObject(source.PlayerObject, false);
    SwitchObject(source.PlayerControls, false);

    // A handle, not a raw pointer, is kept across the wait, because the model may be destroyed
    // before the routine resumes.
    const engine::Ref<GameObject> model = this->*change.model;
    if (GameObject* m = model.Get()) {
        // The model is placed before it is activated, so it never shows at the spot of an earlier
        // change. The source is only switched off by now; Convertor moves it away later.
        if (GameObject* from = source.PlayerObject.Get()) {
            m->transform().SetRotation(from->transform().rotation());
            m->transform().SetPosition(from->transform().position());
        }
        m->SetActive(true);
        if (auto* animator = m->GetComponent<engine::Animator>()) animator->Play(change.state);
    }

    co_await engine::Wait(change.seconds);

    SwitchObject(model, false);
    Convertor(change.source, change.target);
    // Started without being awaited, so formChange_ can finish, and a new change be accepted,
    // before the car's collider is enabled.
    if (change.toCar) StartRoutine(WaitForCollider());
    // Robot to car counts on level 6 and robot to deer on level 5. On levels 1 and 2 PowerUpCatch
    // requests these same changes and reports the task itself, so it is not counted twice.
    if (change.taskLevel != 0 && GameManager::Instance().CurrentLevel == change.taskLevel)
        GameManager::Instance().TaskComplete();
}

void GameController::RobotToCar() {
    RequestFormChange(kRobotToCarRow);
}

void GameController::RobotToDeer() {
    RequestFormChange(kRobotToDeerRow);
}

void GameController::CarToRobot() {
    RequestFormChange(kCarToRobotRow);
}

void GameController::DeerToRobot() {
    RequestFormChange(kDeerToRobotRow);
}

void GameController::CarToDeer() {
    StartRoutine(WaitForCarToDeer());
}

void GameController::DeerToCar() {
    StartRoutine(WaitForDeerToCar());
}

// Not a coroutine itself: it passes on RunFormChange's routine, so formChange_ follows the change
// to its end.
engine::Routine GameController::WaitForRobotToCar() {
    return RunFormChange(kRobotToCarRow);
}

engine::Routine GameController::WaitForRobotToDeer() {
    return RunFormChange(kRobotToDeerRow);
}

engine::Routine GameController::WaitForCarToRobot() {
    return RunFormChange(kCarToRobotRow);
}

engine::Routine GameController::WaitForDeerToRobot() {
    return RunFormChange(kDeerToRobotRow);
}

engine::Routine GameController::WaitForCarToDeer() {
    co_await engine::Wait(2.0f);
}

engine::Routine GameController::WaitForDeerToCar() {
    co_await engine::Wait(2.0f);
}

// Hands over from form i to form j at once, with no animation. A missing object, camera or minimap
// skips only the steps that need it.
void GameController::Convertor(std::int32_t i, std::int32_t j) {
    const auto count = static_cast<std::int32_t>(Players.size());
    if (i < 0 || j < 0 || i >= count || j >= count) {
        // Names the first bad index: with three players, (0, 5) logs 5 and (7, 9) logs 7.
        Log::Error("Player at index-> " + std::to_string(i >= 0 && i < count ? j : i) +
                   " does not exist !");
        return;
    }
    Player_Attributes& from = Players[static_cast<std::size_t>(i)];
    Player_Attributes& to = Players[static_cast<std::size_t>(j)];

    GameObject* source = from.PlayerObject.Get();
    GameObject* target = to.PlayerObject.Get();
    if (source && target) {
        // The car is set down one unit above the source's position; the other forms take that
        // position exactly.
        const engine::Vector3 lift = j == kCar ? engine::Vector3{0, 1, 0} : engine::Vector3{};
        target->transform().SetPosition(source->transform().position() + lift);
        target->transform().SetRotation(source->transform().rotation());
        // Parked only now, because the target's position and rotation are read from the source
        // above.
        source->transform().SetPosition(kParkingSpot);
    }
    // The view is copied before the cameras are switched, so the new camera starts where the old
    // one was.
    if (GameObject* oldCamera = from.playerCamera.Get())
        if (GameObject* newCamera = to.playerCamera.Get()) {
            newCamera->transform().SetPosition(oldCamera->transform().position());
            newCamera->transform().SetRotation(oldCamera->transform().rotation());
        }
    SwitchObject(from.playerCamera, false);
    SwitchObject(to.playerCamera, true);
    SwitchObject(to.PlayerObject, true);
    SwitchObject(to.PlayerControls, true);
    if (GameObject* map = miniMap.Get())
        if (auto* minimap = map->GetComponent<engine::Minimap>()) minimap->SetTarget(target);
    // Runs after every valid handover, so it also ends the distance of 0 set for robot to car.
    SetAttackDistance(20.0f);
}

engine::Routine GameController::WaitForCollider() {
    co_await engine::Wait(1.0f);
    // Players is looked up again after the wait, so a list that has become too short ends the
    // routine quietly.
    if (Players.size() <= static_cast<std::size_t>(kCar)) co_return;
    if (GameObject* car = Players[kCar].PlayerObject.Get())
        if (auto* box = car->GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
}

void GameController::GetExtraHealth() {
    StartRoutine(TextureDance());
}

// Shifts the robot's texture at random every 0.1 s for about 2 s, some 20 passes. Without a
// material the loop still runs its time and changes nothing.
engine::Routine GameController::TextureDance() {
    danceTime = 2.0f;
    addTime = 0.0f;
    while (true) {
        co_await engine::Wait(0.1f);
        addTime += 0.1f;
        const engine::Vector2 offset{engine::Random::Range(1.0f, 50.0f),
                                     engine::Random::Range(1.0f, -50.0f)};
        if (robotMaterail) robotMaterail->mainTextureOffset = offset;
        if (addTime < danceTime) continue;
        // The last pass puts the offset back to zero, so the texture does not stay shifted.
        if (robotMaterail) robotMaterail->mainTextureOffset = {0.0f, 0.0f};
        break;
    }
}

}  // namespace game
