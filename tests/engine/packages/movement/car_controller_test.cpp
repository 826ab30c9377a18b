/*
 * Drives the car form with throttle and steering input and checks speed, heading and position
 * after set stretches of time. Expected values are worked out from the controller's own fields,
 * such as acceleration and turn speed, so most checks follow when the tuning changes. The first
 * axis steers and the second is the throttle; input stays in force until Axes is called again, so
 * a test sets it before stepping. Speed is signed, negative in reverse, and steering works only in
 * proportion to it.
 */
#include <cmath>

#include "engine/packages/movement/car_controller.h"
#include "tests/engine/packages/movement/movement_test_support.h"

namespace engine::test {
namespace {

using engine::CarController;
using engine::GameObject;
using engine::Vector3;

class CarForm : public FormTest {
  protected:
    CarForm() : car(MakeForm<CarController>("Car")) {}
    float Yaw() const { return car->transform().eulerAngles().y; }
    // Signed change of heading in degrees, positive toward the right.
    static float Turned(float from, float to) {
        // Wraps the difference into -180 up to 180. From 350 to 10: -340 + 540 = 200, minus 180 is
        // +20, a right turn across north; from 10 to 350 it gives -20.
        float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
        return d;
    }
    CarController* car;
};

TEST_F(CarForm, ThrottleDrivesAlongTheHeadingUpToMaxSpeed) {
    car->transform().SetEulerAngles({0, 90, 0});  // heading +X
    Axes(0, 1);
    engine_.StepSeconds(1.0);
    EXPECT_NEAR(car->speed(), car->acceleration * 1.0f, 0.2f) << "speeds up at its acceleration";
    engine_.StepSeconds(2.0);
    // Compared as equal rather than near: the speed has to stop exactly at the limit, not swing
    // around it.
    EXPECT_FLOAT_EQ(car->speed(), car->maxSpeed);

    const Vector3 start = car->transform().position();
    engine_.StepSeconds(1.0);
    const Vector3 moved = Flat(car->transform().position() - start);
    EXPECT_NEAR(moved.x, car->maxSpeed, 0.3f);
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);

    // Half throttle rolls down to half speed; it does not brake hard.
    Axes(0, 0.5f);
    engine_.StepSeconds(0.5);
    // Throttle sets a speed to aim for. Above it the car loses speed at the coasting rate, not the
    // braking rate.
    EXPECT_NEAR(car->speed(), car->maxSpeed - car->coastDeceleration * 0.5f, 0.2f);
    engine_.StepSeconds(2.0);
    EXPECT_NEAR(car->speed(), car->maxSpeed * 0.5f, 0.01f);
}

TEST_F(CarForm, ThrottleBackBrakesThenReversesAndNoThrottleRollsOut) {
    Axes(0, 1);
    engine_.StepSeconds(3.0);
    ASSERT_FLOAT_EQ(car->speed(), car->maxSpeed);

    Axes(0, -1);
    engine_.StepSeconds(0.5);
    EXPECT_NEAR(car->speed(), car->maxSpeed - car->brakeDeceleration * 0.5f, 0.4f);
    engine_.StepSeconds(2.0);
    // The same input first brakes to zero and then speeds up backward, until it is held at the
    // reverse limit.
    EXPECT_FLOAT_EQ(car->speed(), -car->reverseSpeed);
    const float zBefore = car->transform().position().z;
    engine_.StepSeconds(0.5);
    EXPECT_LT(car->transform().position().z, zBefore - 0.4f * car->reverseSpeed * 0.5f);

    Axes(0, 0);
    // Time to roll out from full reverse at the coasting rate, plus 0.1 s of slack. The speed must
    // then be exactly zero, without creeping past it.
    engine_.StepSeconds(car->reverseSpeed / car->coastDeceleration + 0.1);
    EXPECT_EQ(car->speed(), 0.0f);
    const Vector3 rest = car->transform().position();
    engine_.StepSeconds(0.5);
    EXPECT_LT(Flat(car->transform().position() - rest).Magnitude(), 1e-3f);
}

TEST_F(CarForm, SteeringTurnsTheCarOnlyWhileItMoves) {
    // At a standstill, steering alone neither turns nor moves it.
    const Vector3 start = car->transform().position();
    const float yaw0 = Yaw();
    Axes(1, 0);
    engine_.StepSeconds(1.0);
    EXPECT_NEAR(Turned(yaw0, Yaw()), 0.0f, 1e-3f);
    EXPECT_LT(Flat(car->transform().position() - start).Magnitude(), 1e-3f);

    struct Case {
        const char* what;
        float throttle, steer;
        float sign;  // expected turn: + right, - left
    };
    const Case cases[] = {
        {"forward, steer right", 1, 1, +1},
        {"forward, steer left", 1, -1, -1},
        {"reverse, steer right", -1, 1, -1},
        {"reverse, steer left", -1, -1, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from rest so the previous direction of travel does not linger. The
        // heading is not reset, which is why the turn is measured from a fresh Yaw().
        car->Stop();
        Axes(0, c.throttle);
        engine_.StepSeconds(1.0);  // up to speed, straight
        const float before = Yaw();
        Axes(c.steer, c.throttle);
        engine_.StepSeconds(0.5);
        const float turned = Turned(before, Yaw());
        // At full turning rate half a second gives turnSpeed * 0.5 degrees. The lower bound of 80%
        // leaves room for steering to build up, the upper one only for rounding.
        EXPECT_GT(turned * c.sign, 0.8f * car->turnSpeed * 0.5f) << "turned " << turned;
        EXPECT_LT(turned * c.sign, 1.01f * car->turnSpeed * 0.5f) << "turned " << turned;
        // It drives where it points.
        const Vector3 from = car->transform().position();
        engine_.Step();
        const Vector3 step = Flat(car->transform().position() - from).Normalized();
        // In reverse the car moves against its nose, so forward is flipped before the directions
        // are compared.
        const float dir = car->speed() > 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(Vector3::Dot(step, Flat(car->transform().forward()).Normalized() * dir), 1.0f,
                    1e-3f);
    }

    // Rolling slowly it turns proportionally less.
    car->Stop();
    Axes(0, 0);
    engine_.Step();
    // Without coasting losses the car keeps its speed once the throttle is released, so the turn
    // below is measured at one constant slow speed.
    car->coastDeceleration = 0;
    Axes(0, 1);
    while (car->speed() < car->turnFullSpeed * 0.5f) engine_.Step();
    Axes(1, 0);
    const float slowBefore = Yaw();
    // Read back instead of assumed to be half of turnFullSpeed, since the loop may overshoot that
    // by up to one step's acceleration.
    const float slowSpeed = car->speed();
    engine_.StepSeconds(0.5);
    EXPECT_NEAR(Turned(slowBefore, Yaw()), car->turnSpeed * 0.5f * slowSpeed / car->turnFullSpeed,
                1.5f);
}

TEST_F(CarForm, AWallTakesTheSpeedOff) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({0, 1, 8});
    wall->AddComponent<engine::BoxCollider>()->size = {10, 2, 1};
    Axes(0, 1);
    engine_.StepSeconds(3.0);
    // The near face of the wall is at z = 7.5, its centre at 8 less half its depth of 1.
    EXPECT_LT(car->transform().position().z, 7.6f);
    EXPECT_LT(car->speed(), 0.5f) << "kept its speed against the wall";

    // Backing off starts at once, with no speed to brake away first.
    Axes(0, -1);
    engine_.StepSeconds(0.5);
    // If the blocked car had kept its driving speed inside, this half second would go into braking
    // and it would not yet be moving back.
    EXPECT_LT(car->speed(), -1.0f);
}

TEST_F(CarForm, SwitchedOffItStandsAndComesBackAtRest) {
    Axes(0, 1);
    engine_.StepSeconds(1.5);
    ASSERT_GT(car->speed(), 5.0f);

    GameObject& object = car->gameObject();
    object.SetActive(false);
    const Vector3 parked = object.transform().position();
    engine_.StepSeconds(0.5);
    EXPECT_EQ(object.transform().position(), parked);

    // The throttle is released before the car comes back, so any movement after that could only
    // come from speed left over from before.
    Axes(0, 0);
    object.SetActive(true);
    // Checked before any step: switching the object back on must itself leave the car at rest.
    EXPECT_EQ(car->speed(), 0.0f);
    engine_.StepSeconds(0.5);
    EXPECT_LT(Flat(object.transform().position() - parked).Magnitude(), 1e-3f);
}

}  // namespace
}  // namespace engine::test
