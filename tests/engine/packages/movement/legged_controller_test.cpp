/*
 * Drives the two legged controllers through queued input and the engine's frame loop, then
 * measures where the object ended up, so speed, facing, jump height and switching off are checked
 * from outside. A typed fixture runs the walking, running and jumping tests once for each
 * controller, and a plain fixture holds those written for RobotController alone. The usual order
 * is to settle a form on the support header's floor, queue axes or keys, then step. An axis keeps
 * its queued value until another is queued, so tests put it back to zero when they want the form
 * to stand still.
 */
#include <cmath>

#include "engine/packages/movement/legged_controller.h"
#include "tests/engine/packages/movement/movement_test_support.h"

namespace engine::test {
namespace {

using engine::DeerController;
using engine::GameObject;
using engine::Input;
using engine::RobotController;
using engine::Vector3;

// Used to work out expected jump heights and flight times, so it has to match the gravity the
// mover falls with. A jump speed of 5 would give a rise of 25 / 19.62, about 1.27.
constexpr float kGravity = 9.81f;

template <class C>
class LeggedForm : public FormTest {
  protected:
    // Ground speed over `seconds` with whatever input is queued.
    float SpeedOver(C* form, double seconds) {
        // This is net displacement over time, not path length, so it equals the ground speed only
        // while the form keeps one heading.
        const Vector3 start = form->transform().position();
        engine_.StepSeconds(seconds);
        return Flat(form->transform().position() - start).Magnitude() / static_cast<float>(seconds);
    }
    // Steps until the form is back on the ground (at most 3 s); returns the highest point.
    float JumpApex(C* form, bool askAgainInTheAir) {
        const float ground = form->transform().position().y;
        auto* mover = form->template GetComponent<engine::CharacterMover>();
        float apex = ground;
        bool airborne = false;
        for (int i = 0; i < 180; ++i) {
            engine_.Step();
            apex = std::max(apex, form->transform().position().y);
            airborne |= !mover->isGrounded();
            // The form still counts as grounded until the jump is taken, so landing is only looked
            // for after it has been seen in the air. Without that the loop could stop on the first
            // step with no height at all.
            if (airborne && mover->isGrounded()) break;
            if (airborne && askAgainInTheAir) form->Jump();
        }
        // A fatal assertion can't be used in a function that returns a value, so these report the
        // failure and the caller still gets a height.
        EXPECT_TRUE(airborne) << "never left the ground";
        EXPECT_TRUE(mover->isGrounded()) << "never came back down";
        EXPECT_NEAR(form->transform().position().y, ground, 0.05f) << "landed off the floor";
        return apex - ground;
    }
};

using Forms = ::testing::Types<RobotController, DeerController>;
TYPED_TEST_SUITE(LeggedForm, Forms);

TYPED_TEST(LeggedForm, TheStickSetsDirectionAndShareOfWalkSpeedAndTheFormTurnsToFaceIt) {
    struct Case {
        float h, v;
        Vector3 direction;  // length = share of walk speed
    };
    // About 0.707, which makes the diagonal one unit long: a stick at (1, 1) has length 1.41 but
    // must give plain walk speed, not 41% more. The half push in the last case is expected to give
    // half of it.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {0, 1, {0, 0, 1}},   {1, 0, {1, 0, 0}}, {0, -1, {0, 0, -1}},
        {-1, 0, {-1, 0, 0}}, {1, 1, {d, 0, d}}, {0, 0.5f, {0, 0, 0.5f}},
    };
    TypeParam* form = this->template MakeForm<TypeParam>("Form");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stick " << c.h << ", " << c.v);
        form->transform().SetPosition({0, 0.05f, 0});
        this->Axes(c.h, c.v);
        const Vector3 start = form->transform().position();
        this->engine_.StepSeconds(1.0);
        const Vector3 moved = this->Flat(form->transform().position() - start);
        const Vector3 expected = c.direction * form->walkSpeed;
        EXPECT_NEAR(moved.x, expected.x, 0.05f * form->walkSpeed);
        EXPECT_NEAR(moved.z, expected.z, 0.05f * form->walkSpeed);
        // The direction is normalized because the half push would otherwise give a dot product of
        // 0.5. A dot of 0.999 allows the facing to be about 2.5 degrees off.
        const Vector3 facing = form->transform().forward();
        EXPECT_NEAR(Vector3::Dot(facing, c.direction.Normalized()), 1.0f, 1e-3f);
    }
    this->Axes(0, 0);
    // Taken before any frame has seen the released stick, so coasting to a stop would count as
    // drift.
    const Vector3 rest = form->transform().position();
    this->engine_.StepSeconds(0.5);
    EXPECT_LT(this->Flat(form->transform().position() - rest).Magnitude(), 1e-3f)
        << "drifts at rest";
}

TYPED_TEST(LeggedForm, RunsFasterThanItWalksByButtonOrKey) {
    TypeParam* form = this->template MakeForm<TypeParam>("Form");
    // If the two speeds were equal, the comparisons below could not tell running from walking.
    ASSERT_GT(form->runSpeed, form->walkSpeed);
    this->Axes(0, 1);
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->walkSpeed, 0.1f);
    EXPECT_FALSE(form->isRunning());

    // Each way of running is switched off again and the walk speed measured before the next is
    // tried, so one left on can't pass for another.
    form->SetRun(true);
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->runSpeed, 0.15f);
    EXPECT_TRUE(form->isRunning());
    form->SetRun(false);
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->walkSpeed, 0.1f);

    form->ToggleRun();
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->runSpeed, 0.15f);
    form->ToggleRun();
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->walkSpeed, 0.1f);

    Input::QueueKey("LeftShift", true);
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->runSpeed, 0.15f);
    Input::QueueKey("LeftShift", false);
    EXPECT_NEAR(this->SpeedOver(form, 0.5), form->walkSpeed, 0.1f);
}

TYPED_TEST(LeggedForm, JumpLeavesTheGroundOnceAndLandsOnTheFloor) {
    TypeParam* form = this->template MakeForm<TypeParam>("Form");
    // The height at which the starting speed is used up, v^2 / 2g. The check allows 10% because
    // the flight is made of separate steps.
    const float expected = form->jumpSpeed * form->jumpSpeed / (2 * kGravity);

    form->Jump();
    const float apex = this->JumpApex(form, false);
    EXPECT_NEAR(apex, expected, 0.1f * expected);

    // Asking again while in the air gives no second push.
    form->Jump();
    // Compared with the measured first jump rather than the formula, so the stepping error is the
    // same on both sides and the tolerance can be much tighter.
    EXPECT_NEAR(this->JumpApex(form, true), apex, 0.02f);

    Input::QueueKey("Space", true);
    EXPECT_NEAR(this->JumpApex(form, false), apex, 0.02f);
    Input::QueueKey("Space", false);

    // A jump while walking carries on forward through the air.
    this->Axes(0, 1);
    // A flight lasts 2v / g, so the whole distance would be walkSpeed times that, and half of it
    // is enough to pass. The stick stays pushed throughout, so this tests moving in the air, not
    // momentum kept after letting go.
    const float z = form->transform().position().z;
    form->Jump();
    this->JumpApex(form, false);
    EXPECT_GT(form->transform().position().z - z,
              0.5f * form->walkSpeed * 2 * form->jumpSpeed / kGravity);
}

class RobotForm : public FormTest {};

TEST_F(RobotForm, TheViewpointTurnsTheStickWithTheView) {
    auto* robot = MakeForm<RobotController>("Robot");
    GameObject* view = GameObject::Create("RobotCamera");
    robot->viewpoint = view;
    struct Case {
        Vector3 viewEuler;
        float h, v;
        Vector3 direction;
    };
    // In the last case the view's forward points straight down and has no level part to steer by,
    // so its up direction, +Z here, has to stand in.
    const Case cases[] = {
        {{0, 90, 0}, 0, 1, {1, 0, 0}},     // looking along +X: up on the stick goes +X
        {{0, 90, 0}, 1, 0, {0, 0, -1}},    // and right goes -Z
        {{20, 180, 0}, 0, 1, {0, 0, -1}},  // pitched down a little: only the heading counts
        {{90, 0, 0}, 0, 1, {0, 0, 1}},     // straight down: the top of the view is its heading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.viewEuler.x << "," << c.viewEuler.y);
        view->transform().SetEulerAngles(c.viewEuler);
        Axes(c.h, c.v);
        const Vector3 start = robot->transform().position();
        engine_.StepSeconds(0.5);
        // Normalized, so only the direction is checked and not the speed. The robot is not put
        // back between cases, hence a fresh start position in each.
        const Vector3 moved = Flat(robot->transform().position() - start).Normalized();
        EXPECT_NEAR(Vector3::Dot(moved, c.direction), 1.0f, 1e-3f);
    }
}

TEST_F(RobotForm, ASwitchedOffControllerDoesNotMoveAndComesBackFromRest) {
    auto* robot = MakeForm<RobotController>("Robot");
    GameObject& object = robot->gameObject();
    const Vector3 start = object.transform().position();

    object.SetActive(false);
    Axes(0, 1);
    robot->SetRun(true);
    robot->Jump();
    Input::QueueKey("Space", true);
    engine_.StepSeconds(0.5);
    Input::QueueKey("Space", false);
    EXPECT_EQ(object.transform().position(), start);

    // A run pressed and a jump asked for before it went off are gone too.
    object.SetActive(true);
    // No frame runs between these calls, so no step can use up the requests: switching off and on
    // must itself clear them.
    robot->SetRun(true);
    robot->Jump();
    object.SetActive(false);
    object.SetActive(true);
    Axes(0, 1);
    const float speed = [&] {
        const Vector3 from = object.transform().position();
        engine_.StepSeconds(0.5);
        return Flat(object.transform().position() - from).Magnitude() / 0.5f;
    }();
    EXPECT_NEAR(speed, robot->walkSpeed, 0.1f);
    EXPECT_FALSE(robot->runButton());
    EXPECT_NEAR(object.transform().position().y, start.y, 0.02f) << "an old jump was taken";

    // A disabled controller on a live object stands still too.
    robot->SetEnabled(false);
    const Vector3 here = object.transform().position();
    engine_.StepSeconds(0.5);
    EXPECT_EQ(object.transform().position(), here);
}

TEST_F(RobotForm, NothingMovesWhilePausedAndPressesAreDropped) {
    auto* robot = MakeForm<RobotController>("Robot");
    const Vector3 start = robot->transform().position();
    engine_.SetTimeScale(0);
    Axes(1, 0);
    robot->Jump();
    engine_.StepFrames(30);
    EXPECT_EQ(robot->transform().position(), start);

    // The stick is centred before time runs again, which leaves a remembered jump as the one thing
    // that could still lift the robot.
    Axes(0, 0);
    engine_.SetTimeScale(1);
    engine_.StepSeconds(0.5);
    EXPECT_NEAR(robot->transform().position().y, start.y, 0.02f) << "the paused jump was kept";
}

TEST_F(RobotForm, WithoutAMoverItWarnsOnceAndDoesNothing) {
    GameObject* robot = GameObject::Create("Robot");
    robot->AddComponent<RobotController>();
    Axes(0, 1);
    engine_.StepFrames(30);
    EXPECT_EQ(robot->transform().position(), Vector3{});
    // Thirty frames with the stick pushed must still leave a single line, so the warning may not
    // repeat each frame.
    EXPECT_EQ(logs_->Count(engine::LogLevel::Warning,
                           "RobotController on Robot has no CharacterMover to move it"),
              1);
}

}  // namespace
}  // namespace engine::test
