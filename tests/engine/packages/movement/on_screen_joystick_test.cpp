/*
 * Checks how an on-screen joystick turns pointer positions, values set by code and named axes into
 * one stick value, and how that value moves the controllers it is assigned to. The fixture builds
 * a canvas, a pad and a knob with round sizes, so each pointer position gives a deflection that is
 * easy to work out. Pointer and code input is read back at once, while axis input is read after a
 * step. The last test sends the value on to a robot and then to a car.
 */
#include <cmath>

#include "engine/packages/movement/car_controller.h"
#include "engine/packages/movement/legged_controller.h"
#include "engine/packages/movement/on_screen_joystick.h"
#include "engine/ui/ui.h"
#include "tests/engine/packages/movement/movement_test_support.h"

namespace engine::test {
namespace {

using engine::GameObject;
using engine::Input;
using engine::OnScreenJoystick;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

constexpr Vector2 kScreen{1000, 800};

class Joystick : public FormTest {
  protected:
    Joystick() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject* pad = GameObject::Create("Joystick");
        pad->transform().SetParent(&canvas->transform());
        auto* rect = pad->AddComponent<RectTransform>();
        // A 200 x 200 pad centred at (150, 150) from the bottom left corner.
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->anchoredPosition = {150, 150};
        rect->sizeDelta = {200, 200};
        GameObject* knob = GameObject::Create("Knob");
        knob->transform().SetParent(&pad->transform());
        stick = pad->AddComponent<OnScreenJoystick>();
        stick->handle = knob->AddComponent<RectTransform>();
        // Half the pad's width, so a pointer on the pad's edge is a full push. A pointer at (180,
        // 190) is (30, 40) from the centre and reads (0.3, 0.4).
        stick->handleRange = 100;
    }
    static void ExpectValue(const OnScreenJoystick& s, Vector2 v, const char* why = "") {
        SCOPED_TRACE(why);
        EXPECT_NEAR(s.Horizontal(), v.x, 1e-4f);
        EXPECT_NEAR(s.Vertical(), v.y, 1e-4f);
    }
    OnScreenJoystick* stick;
};

TEST_F(Joystick, APointerDragsItWithinItsRangeAndLetsGo) {
    // The pad covers 50 to 250 on both axes. Presses at exactly 250 in later tests still count as
    // on it.
    EXPECT_FALSE(stick->PointerDown({400, 150}, kScreen)) << "outside the pad";
    EXPECT_FALSE(stick->isHeld());

    ASSERT_TRUE(stick->PointerDown({150, 150}, kScreen));
    EXPECT_TRUE(stick->isHeld());
    ExpectValue(*stick, {0, 0});
    struct Case {
        Vector2 at;
        Vector2 value;
    };
    // The third pointer is (300, 400) from the centre, 500 long, and is cut to length 1 as (0.6,
    // 0.8). The last is (5, 2) away, about 0.05 of the range, and reads zero. Outside the dead
    // zone the value is not rescaled: (0.3, 0.4) comes out as it is.
    const Case cases[] = {
        {{250, 150}, {1, 0}},                              // full right
        {{180, 190}, {0.3f, 0.4f}},                        // part way
        {{450, 550}, {0.6f, 0.8f}},                        // beyond the range: full, same direction
        {{150, 50}, {0, -1}},       {{155, 152}, {0, 0}},  // inside the dead zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pointer at " << c.at.x << "," << c.at.y);
        stick->PointerMove(c.at, kScreen);
        ExpectValue(*stick, c.value);
    }
    // The knob's offset is the value times handleRange, so 0.3 and 0.4 become 30 and 40.
    stick->PointerMove({180, 190}, kScreen);
    engine_.Step();
    EXPECT_NEAR(stick->handle->anchoredPosition.x, 30.0f, 1e-3f) << "the knob shows the deflection";
    EXPECT_NEAR(stick->handle->anchoredPosition.y, 40.0f, 1e-3f);

    stick->PointerUp();
    EXPECT_FALSE(stick->isHeld());
    ExpectValue(*stick, {0, 0});
    stick->PointerMove({250, 150}, kScreen);
    ExpectValue(*stick, {0, 0}, "a move without a hold does nothing");
}

TEST_F(Joystick, PointerOverCodeOverItsOwnAxes) {
    Input::QueueAxis("JoystickHorizontal", -0.5f);
    Input::QueueAxis("JoystickVertical", 2.0f);
    engine_.Step();
    // Each axis is limited to 1 first, then the length: (-0.5, 1) is 1.118 long and becomes about
    // (-0.447, 0.894). Limiting only the length of (-0.5, 2) would give about (-0.243, 0.970).
    ExpectValue(*stick, {-0.5f / std::sqrt(1.25f), 1.0f / std::sqrt(1.25f)});  // 2 reads as 1
    Input::QueueAxis("JoystickVertical", 0.25f);
    engine_.Step();
    ExpectValue(*stick, {-0.5f, 0.25f});

    stick->SetInput({0, 3});
    ExpectValue(*stick, {0, 1});
    ASSERT_TRUE(stick->PointerDown({250, 150}, kScreen));
    ExpectValue(*stick, {1, 0});
    stick->SetInput({0, 1});
    ExpectValue(*stick, {1, 0}, "code may not move a stick a finger holds");
    stick->PointerUp();
    // Neither value set by code comes back: the press ended the first, and the second was refused
    // while the pointer held the stick, not stored for later.
    ExpectValue(*stick, {-0.5f, 0.25f}, "back to its axes once let go");

    stick->SetInput({0.2f, 0});
    stick->PointerUp();
    ExpectValue(*stick, {0.2f, 0}, "a pointer going up does not end a hold by code");
    stick->Release();
    ExpectValue(*stick, {-0.5f, 0.25f});
}

TEST_F(Joystick, SwitchedOffItReadsZeroAndForgetsItsHold) {
    ASSERT_TRUE(stick->PointerDown({250, 150}, kScreen));
    engine_.Step();
    GameObject& pad = stick->gameObject();
    pad.SetActive(false);
    ExpectValue(*stick, {0, 0});
    EXPECT_FALSE(stick->PointerDown({250, 150}, kScreen));
    stick->SetInput({1, 0});
    Input::QueueAxis("JoystickHorizontal", 1);
    engine_.Step();
    ExpectValue(*stick, {0, 0});
    // The axis is centred before the pad comes back, so a value other than zero could only come
    // from the old hold or from the SetInput made while it was off.
    Input::QueueAxis("JoystickHorizontal", 0);
    engine_.Step();

    pad.SetActive(true);
    EXPECT_FALSE(stick->isHeld()) << "the finger that went away with it still holds it";
    ExpectValue(*stick, {0, 0});
    // No step has run since the pad was switched on, so the knob must already be centred.
    EXPECT_EQ(stick->handle->anchoredPosition, (Vector2{0, 0}));
}

TEST_F(Joystick, DrivesTheControllerItIsAssignedTo) {
    auto* robot = MakeForm<engine::RobotController>("Robot");
    robot->joystick = stick;
    // One call is enough for the whole walk, as a value set by code holds from frame to frame.
    stick->SetInput({1, 0});
    Vector3 start = robot->transform().position();
    engine_.StepSeconds(1.0);
    Vector3 moved = Flat(robot->transform().position() - start);
    EXPECT_NEAR(moved.x, robot->walkSpeed, 0.1f);
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);

    // Added to the axes, but never faster than a full push.
    Axes(1, 0);
    start = robot->transform().position();
    engine_.StepSeconds(1.0);
    EXPECT_NEAR(Flat(robot->transform().position() - start).Magnitude(), robot->walkSpeed, 0.1f);
    Axes(0, 0);

    // Hidden, the joystick moves nothing.
    stick->gameObject().SetActive(false);
    start = robot->transform().position();
    engine_.StepSeconds(0.5);
    EXPECT_LT(Flat(robot->transform().position() - start).Magnitude(), 1e-3f);

    // The car takes its throttle and steering from it as well.
    stick->gameObject().SetActive(true);
    // The robot shares this joystick, so it is switched off before the car takes over.
    robot->gameObject().SetActive(false);
    auto* car = MakeForm<engine::CarController>("Car", {10, 0.05f, 0});
    car->joystick = stick;
    // Hiding the pad dropped the value set by code, so a new hold is needed. This point is 100
    // above the centre: full throttle and no steering. After one second from rest the speed should
    // be close to the acceleration.
    ASSERT_TRUE(stick->PointerDown({150, 250}, kScreen));
    engine_.StepSeconds(1.0);
    EXPECT_GT(car->speed(), 0.9f * car->acceleration);
    EXPECT_GT(car->transform().position().z, 3.0f);
}

}  // namespace
}  // namespace engine::test
