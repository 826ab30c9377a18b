// The packages as a scene file sets them up: every field by its scene name, the references
// between forms, joystick and cameras, and the whole chain working together.

#include <string>
#include <vector>

#include "engine/packages/camera_rigs/camera_rigs.h"
#include "engine/packages/movement/movement.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/packages/movement/movement_test_support.h"

namespace engine::test {
namespace {

using engine::GameObject;
using engine::Input;
using engine::LogLevel;
using engine::Vector3;
using Lines = std::vector<std::string>;

class FormsFromScene : public ::testing::Test {
  protected:
    FormsFromScene() {
        engine::RegisterPhysicsTypes();
        engine::RegisterUiTypes();
        engine::RegisterMovementTypes();
        engine::RegisterCameraRigTypes();
        engine::ContentPaths::SetScenesDirectory(TRIFORM_SOURCE_DIR
                                                 "/tests/engine/packages/movement/scenes");
    }
    ~FormsFromScene() override { engine::ContentPaths::Reset(); }

    // Warnings and errors, leaving out the missing scene index (only loads by number need it).
    Lines Complaints() {
        Lines out;
        for (LogLevel level : {LogLevel::Warning, LogLevel::Error})
            for (const auto& line : logs_->Messages(level))
                if (line.rfind("No scene index", 0) != 0) out.push_back(line);
        return out;
    }

    engine::Engine engine_;
    engine::ScopedLogCapture logs_;
};

TEST_F(FormsFromScene, FieldsLoadByTheirNamesAndTheFormsCamerasAndJoystickWorkTogether) {
    ASSERT_TRUE(engine::SceneManager::LoadScene("FormsFromScene"));
    engine_.StepFrames(10);
    EXPECT_EQ(Complaints(), Lines{});

    auto* robot = GameObject::Find("Robot")->GetComponent<engine::RobotController>();
    auto* stick = GameObject::Find("Canvas/Joystick")->GetComponent<engine::OnScreenJoystick>();
    auto* follow = GameObject::Find("GunCamera")->GetComponent<engine::FollowCameraRig>();
    auto* third = GameObject::Find("RobotCamera")->GetComponent<engine::ThirdPersonCamera>();
    ASSERT_TRUE(robot && stick && follow && third);
    EXPECT_EQ(robot->joystick.Get(), stick);
    EXPECT_EQ(robot->viewpoint.Get(), GameObject::Find("RobotCamera"));
    EXPECT_EQ(stick->handle.Get(),
              GameObject::Find("Canvas/Joystick/Knob")->GetComponent<engine::RectTransform>());
    EXPECT_EQ(follow->Target(), &robot->transform());
    EXPECT_FLOAT_EQ(stick->deadZone, 0.2f);
    EXPECT_FLOAT_EQ(third->lookHeight, 1.0f);

    // The scene's own axis names work the stick; the robot's emptied ones are not read.
    Input::QueueAxis("Horizontal", 1);
    Input::QueueAxis("PadY", 1);
    Input::QueueKey("R", true);
    const Vector3 start = robot->transform().position();
    engine_.StepSeconds(1.0);
    const Vector3 at = robot->transform().position();
    EXPECT_NEAR(at.z - start.z, robot->runSpeed, 0.1f);
    EXPECT_NEAR(at.x - start.x, 0.0f, 0.01f);
    EXPECT_EQ(stick->handle->anchoredPosition, (engine::Vector2{0, 80}));

    // Both cameras sit where their scene values put them, this frame.
    const engine::Vector3 thirdAt = third->transform().position();
    EXPECT_NEAR(thirdAt.x, at.x + 0.5f, 1e-3f);
    EXPECT_NEAR(thirdAt.y, at.y + 2.0f, 1e-3f);
    EXPECT_NEAR(thirdAt.z, at.z - 4.0f, 1e-3f);
    const engine::Vector3 followAt = follow->transform().position();
    EXPECT_NEAR(Vector3::Distance(followAt, at + Vector3{0, 1, -2}), 0.0f, 1e-3f);

    // The jump key from the scene.
    Input::QueueKey("J", true);
    engine_.StepSeconds(0.2);
    EXPECT_GT(robot->transform().position().y, at.y + 0.2f);

    // The car, switched on in place of the robot, drives from the same stick.
    robot->gameObject().SetActive(false);
    Input::QueueAxis("Horizontal", 0);
    GameObject* carObject = GameObject::Find("Car");
    EXPECT_EQ(carObject, nullptr) << "switched off in the scene";
    carObject = engine::UiSystem::FindIncludingInactive("Car");
    ASSERT_NE(carObject, nullptr);
    carObject->SetActive(true);
    auto* car = carObject->GetComponent<engine::CarController>();
    engine_.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(car->speed(), 6.0f) << "its scene top speed";
    EXPECT_GT(carObject->transform().position().z, 2.0f);
}

}  // namespace
}  // namespace engine::test
