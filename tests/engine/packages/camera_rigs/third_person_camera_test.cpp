/*
 * Checks that the third person camera stands behind, above and beside its character and looks past
 * it at the configured height. Framing and LookPoint compute the expected place and aim from the
 * camera's own fields and a given heading, so changed fields move the expectation too. The tests
 * cover exact placement with smoothing off, gliding between framings, taking over a pose on being
 * switched on, and holding still when paused or without a character.
 */
#include "engine/packages/camera_rigs/third_person_camera.h"

#include "tests/engine/packages/camera_rigs/camera_test_support.h"

namespace engine::test {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::ThirdPersonCamera;
using engine::Vector3;

class ThirdPerson : public ::testing::Test {
  protected:
    ThirdPerson() {
        camera = GameObject::Create("RoboCamera")->AddComponent<ThirdPersonCamera>();
        robot = GameObject::Create("Robot");
        walker = robot->AddComponent<Walker>();
        camera->SetCharacter(&robot->transform());
    }
    // Where the fields put the camera, worked out from the robot's heading by hand.
    Vector3 Framing(float yawDegrees) const {
        const Quaternion q = Quaternion::Euler(0, yawDegrees, 0);
        return robot->transform().position() +
               q * Vector3{camera->sideOffset, camera->height, -camera->distance};
    }
    // Shares the side offset with Framing, so the camera looks along the heading and passes beside
    // the character instead of turning in towards it.
    Vector3 LookPoint(float yawDegrees) const {
        const Quaternion q = Quaternion::Euler(0, yawDegrees, 0);
        return robot->transform().position() +
               q * Vector3{camera->sideOffset, camera->lookHeight, 0};
    }

    engine::Engine engine_;
    ThirdPersonCamera* camera;
    GameObject* robot;
    Walker* walker;
};

TEST_F(ThirdPerson, SitsBehindAboveAndBesideItsCharacterAsTheFieldsSay) {
    // Turns smoothing off, so a single step has to reach the exact place in each case.
    camera->followSpeed = 0;
    walker->step = {0, 0, 0.1f};
    struct Case {
        Vector3 robotEuler;
        float side, distance, height;
        float yaw;  // the heading that counts
    };
    // At yaw 90 a distance of 5 and height of 2.5 put the camera at (-5, 2.5, 0) from the robot.
    // In the last case the robot's forward direction points straight down and has no horizontal
    // part, so a heading taken from it alone would be undefined.
    const Case cases[] = {
        {{0, 0, 0}, 0, 5, 2.5f, 0},
        {{0, 0, 0}, 0.18f, 1.5f, 3.4f, 0},  // over the shoulder for the gun
        {{0, 90, 0}, 0.18f, 1.5f, 3.4f, 90},
        {{0, 225, 0}, -1, 3, 1, 225},
        {{30, 90, 10}, 0, 5, 2.5f, 90},  // a tilted robot: only its heading counts
        {{90, 0, 0}, 0, 5, 2.5f, 0},     // nose straight down: still behind it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << " side " << c.side);
        robot->transform().SetEulerAngles(c.robotEuler);
        camera->sideOffset = c.side;
        camera->distance = c.distance;
        camera->height = c.height;
        engine_.Step();
        // Framing is evaluated after the step, so it includes the 0.1 the robot has just walked. A
        // camera placed before that move would miss by this much.
        ExpectNear(camera->transform().position(), Framing(c.yaw));
        EXPECT_TRUE(LooksAt(camera->transform(), LookPoint(c.yaw)));
    }
}

TEST_F(ThirdPerson, GlidesToANewFramingAndStartsFromAHandedOverPose) {
    // The flag has to be set before the object is switched on again. The next step then puts the
    // camera straight into its framing.
    camera->snapOnEnable = true;
    camera->gameObject().SetActive(false);
    camera->gameObject().SetActive(true);
    engine_.Step();
    ExpectNear(camera->transform().position(), Framing(0));

    camera->sideOffset = 0.18f;
    camera->distance = 1.5f;
    camera->height = 3.4f;
    // The fields have changed but the camera has not moved yet, so this is the whole way to the
    // new framing. One step must close more than 5 and less than 50 percent of it.
    const float gap = Vector3::Distance(camera->transform().position(), Framing(0));
    engine_.Step();
    const float left = Vector3::Distance(camera->transform().position(), Framing(0));
    EXPECT_LT(left, gap * 0.95f);
    EXPECT_GT(left, gap * 0.5f) << "jumped to the new framing";
    engine_.StepSeconds(1.0);
    ExpectNear(camera->transform().position(), Framing(0), 1e-2f);

    // Switched on with the pose of the camera it replaces, it carries on from there.
    camera->snapOnEnable = false;
    camera->gameObject().SetActive(false);
    const Vector3 handed{8, 4, -8};
    camera->transform().SetPosition(handed);
    camera->transform().LookAt(robot->transform());
    camera->gameObject().SetActive(true);
    engine_.Step();
    const Vector3 at = camera->transform().position();
    // The handed over place is about 10.2 units from the framing, so the first step may cover up
    // to about 5.1. The next check makes sure that it moves at all.
    EXPECT_LT(Vector3::Distance(at, handed), 0.5f * Vector3::Distance(handed, Framing(0)));
    EXPECT_GT(Vector3::Distance(at, handed), 0.0f);
    engine_.StepSeconds(1.5);
    ExpectNear(camera->transform().position(), Framing(0), 1e-2f);

    // Paused, it stays put whatever the fields say.
    engine_.SetTimeScale(0);
    // Moves the wanted place back by 3.5 units while time stands still, so any movement in the ten
    // frames would show.
    camera->distance = 5;
    const Vector3 paused = camera->transform().position();
    engine_.StepFrames(10);
    EXPECT_EQ(camera->transform().position(), paused);
}

TEST_F(ThirdPerson, WithoutACharacterItWarnsAndHoldsStill) {
    engine::ScopedLogCapture logs;
    camera->SetCharacter(nullptr);
    camera->transform().SetPosition({1, 2, 3});
    engine_.StepFrames(5);
    EXPECT_EQ(camera->transform().position(), (Vector3{1, 2, 3}));
    // Five frames pass without a character, yet the warning must appear exactly once and not once
    // per frame.
    EXPECT_EQ(logs->Count(engine::LogLevel::Warning,
                          "ThirdPersonCamera on RoboCamera has no character to follow"),
              1);

    GameObject* deer = GameObject::Create("Deer");
    // Sets the field directly instead of calling SetCharacter, which must work as well.
    camera->character = deer;
    camera->followSpeed = 0;
    engine_.Step();
    // The deer stands at the origin unturned, so the camera's z is simply minus the distance.
    EXPECT_NEAR(camera->transform().position().z, -camera->distance, 1e-3f);
    GameObject::Destroy(deer);
    engine_.Step();
    // Recorded after the step that follows the destruction, so it is the place where the camera
    // must stay.
    const Vector3 left = camera->transform().position();
    engine_.StepFrames(5);
    EXPECT_EQ(camera->transform().position(), left);
}

}  // namespace
}  // namespace engine::test
