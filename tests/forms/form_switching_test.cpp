// The four form changes, the hand-over they end with, and the robot's texture flicker.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "tests/forms/forms_fixture.h"

using namespace game;

using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using game::test::FormsTest;

namespace {

// Runs the form changes of GameController on the scene that BuildForms sets up, where forms_ holds
// the robot at 0, the deer at 1 and the car at 2. A test of a change builds the forms, steps once
// for start-up, starts the change and runs time to points around the end of the model's animation.
// What happens at the call (health, model, controls off) is checked apart from what waits for the
// hand-over (pose, cameras, minimap). The other tests cover the late box collider, refused
// requests and the texture flicker.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
void ExpectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_LT(Quaternion::Angle(a, b), 0.01f);
}

struct ChangeRow {
    const char* operation;
    int source;
    int target;
    bool joystickOn;
    const char* state;
    float seconds;
    int taskLevel;  // 0: never a task
};

// State names must match those BuildForms gives the models, "Dear" spelling included, and seconds
// must equal the state lengths there.
const ChangeRow kRows[] = {
    {"RobotToCar", 0, 2, true, "RobotToCar", 1.667f, 6},
    {"RobotToDeer", 0, 1, true, "RobotToDear", 1.5f, 5},
    {"CarToRobot", 2, 0, false, "CarToRobot", 1.667f, 0},
    {"DeerToRobot", 1, 0, false, "DearToRobot", 1.5f, 0},
};

}  // namespace

TEST_F(FormsTest, EachChangePlaysItsModelThenHandsEverythingToTheTargetForm) {
    for (const ChangeRow& row : kRows) {
        for (int level : {5, 6}) {
            SCOPED_TRACE(std::string(row.operation) + " on level " + std::to_string(level));
            Restart();
            // BuildForms appends to these lists, so without clearing them bars_[row.target] and
            // agents_[0] would still be the pointers from the round before.
            bars_.clear();
            agents_.clear();
            manager().CurrentLevel = level;
            GameController& c = BuildForms();
            engine().Step();  // start-up: the robot is on
            GameObject* robot = forms_[0].object;

            // The source form is the one on, at a pose of its own, with its camera elsewhere.
            const game::test::Form& source = forms_[row.source];
            const game::test::Form& target = forms_[row.target];
            if (row.source != 0) {
                for (GameObject* o : {robot, forms_[0].controls, forms_[0].camera})
                    o->SetActive(false);
                for (GameObject* o : {source.object, source.controls, source.camera})
                    o->SetActive(true);
            }
            source.object->transform().SetPosition({3, 0.5f, 7});
            source.object->transform().SetRotation(Quaternion::Euler({0, 40, 0}));
            source.camera->transform().SetPosition({1, 2, 3});
            source.camera->transform().SetRotation(Quaternion::Euler({10, 20, 0}));
            target.camera->transform().SetPosition({-50, 9, -50});
            // The two values differ so that 37 on the target shows the copy took place. The bar's
            // 0.4 matches neither, so finding it unchanged at the end shows that the change leaves
            // the bar alone.
            Health(row.source) = 37;
            Health(row.target) = 90;
            bars_[static_cast<std::size_t>(row.target)]->SetFillAmount(0.4f);
            ASSERT_FALSE(c.joystickControl->activeSelf()) << "levels 5 and 6 start without it";
            const int openTasks = manager().Objectives;

            ASSERT_TRUE(c.CallMethod(row.operation));
            GameObject* model =
                row.source == 2 || row.target == 2 ? c.robotToCar.Get() : c.robotToDeer.Get();
            EXPECT_FALSE(source.object->activeSelf());
            EXPECT_FALSE(source.controls->activeSelf());
            EXPECT_TRUE(source.camera->activeSelf()) << "the old view stays until the hand-over";
            EXPECT_TRUE(model->activeSelf());
            ExpectNear(model->transform().position(), {3, 0.5f, 7});
            ExpectSameRotation(model->transform().rotation(), Quaternion::Euler({0, 40, 0}));
            EXPECT_EQ(model->GetComponent<engine::Animator>()->currentState(), row.state);
            EXPECT_EQ(c.joystickControl->activeSelf(), row.joystickOn);
            EXPECT_EQ(Health(row.target), 37);
            // Agent 0 is the active one: its distance drops to 0 while the robot turns into the
            // car, stays at 7 during the other changes, and becomes 20 at the hand-over in every
            // row.
            EXPECT_EQ(agents_[0]->attackDistance, row.target == 2 ? 0.0f : 7.0f);
            EXPECT_EQ(agents_[1]->attackDistance, 7.0f);

            Run(row.seconds - 0.05);
            EXPECT_FALSE(target.object->activeSelf()) << "handed over early";
            EXPECT_TRUE(model->activeSelf());

            Run(0.1);
            EXPECT_FALSE(model->activeSelf());
            // The car is set down one unit above the source, at y 1.5 here; the other forms take
            // the source's position as it is.
            const Vector3 lift = row.target == 2 ? Vector3{0, 1, 0} : Vector3{};
            ExpectNear(target.object->transform().position(), Vector3{3, 0.5f, 7} + lift);
            ExpectSameRotation(target.object->transform().rotation(),
                               Quaternion::Euler({0, 40, 0}));
            ExpectNear(source.object->transform().position(), {10000, 10000, 10000});
            EXPECT_FALSE(source.object->activeSelf());
            ExpectNear(target.camera->transform().position(), {1, 2, 3});
            ExpectSameRotation(target.camera->transform().rotation(),
                               Quaternion::Euler({10, 20, 0}));
            EXPECT_FALSE(source.camera->activeSelf());
            EXPECT_TRUE(target.camera->activeSelf());
            EXPECT_TRUE(target.object->activeSelf());
            EXPECT_TRUE(target.controls->activeSelf());
            EXPECT_EQ(minimap_->target(), target.object);
            EXPECT_EQ(agents_[0]->attackDistance, 20.0f);
            EXPECT_EQ(agents_[1]->attackDistance, 7.0f) << "a switched-off agent keeps its own";
            EXPECT_EQ(Health(row.target), 37);
            EXPECT_FLOAT_EQ(bars_[static_cast<std::size_t>(row.target)]->fillAmount(), 0.4f);
            EXPECT_EQ(c.currentPlayer, 0);
            EXPECT_EQ(c.PlayerMain.Get(), robot);
            // A taskLevel of 0 matches neither level, so the ways back never close a task;
            // RobotToCar closes one on level 6 and none on level 5.
            EXPECT_EQ(manager().Objectives, openTasks - (level == row.taskLevel ? 1 : 0));
        }
    }
}

TEST_F(FormsTest, TheCarsBoxColliderComesOnOneSecondAfterTheCarDoes) {
    GameController& c = BuildForms();
    engine().Step();
    c.RobotToCar();
    // The hand-over comes at 1.667 s, so the car has been on for about 0.03 s here, 0.93 s at the
    // next check and 1.08 s at the last.
    Run(1.7);
    ASSERT_TRUE(forms_[2].object->activeSelf());
    EXPECT_FALSE(box_->enabled());
    Run(0.9);
    EXPECT_FALSE(box_->enabled());
    Run(0.15);
    EXPECT_TRUE(box_->enabled());
}

TEST_F(FormsTest, AChangeRequestedWhileAnotherRunsChangesNothing) {
    GameController& c = BuildForms();
    engine().Step();
    forms_[0].object->transform().SetPosition({4, 0, 4});
    Health(0) = 50;

    // A power-up's change and a panel button in the same frame.
    c.RobotToCar();
    c.RobotToDeer();
    EXPECT_EQ(logs_->Count(LogLevel::Warning,
                           "RobotToDeer being called while a form change is running !"),
              1);
    EXPECT_FALSE(c.robotToDeer->activeSelf());
    // Health is copied at the moment of the call, so the deer still having 100 rather than 50
    // shows that the refused call stopped before that.
    EXPECT_EQ(Health(1), 100);

    // The way back while the car is still coming: the car is not yet where it would be parked.
    Run(1.0);
    c.CarToRobot();
    EXPECT_EQ(
        logs_->Count(LogLevel::Warning, "CarToRobot being called while a form change is running !"),
        1);
    // 1.0 s and 0.8 s make 1.8 s, past the 1.667 s of the first change: the refused calls neither
    // cancel nor restart it.
    Run(0.8);
    EXPECT_TRUE(forms_[2].object->activeSelf());
    EXPECT_FALSE(forms_[1].object->activeSelf());
    EXPECT_FALSE(forms_[0].object->activeSelf());
    EXPECT_FALSE(forms_[1].controls->activeSelf());
    ExpectNear(forms_[2].object->transform().position(), {4, 1, 4});
    ExpectNear(forms_[0].object->transform().position(), {10000, 10000, 10000});

    // Once it is over, the next change goes ahead.
    c.CarToRobot();
    Run(1.7);
    EXPECT_TRUE(forms_[0].object->activeSelf());
    EXPECT_FALSE(forms_[2].object->activeSelf());
    // The car stood at y 1 after its lift, and the robot takes over that height; the way back does
    // not undo the lift.
    ExpectNear(forms_[0].object->transform().position(), {4, 1, 4});
    EXPECT_EQ(logs_->CountContaining(LogLevel::Warning, "while a form change is running"), 2);
}

TEST_F(FormsTest, TheTextureFlickerShowsNineteenOffsetsThenComesToRest) {
    GameController& c = BuildForms();
    engine().Step();
    const double start = engine().time();
    ASSERT_TRUE(c.CallMethod("GetExtraHealth"));

    std::set<std::pair<float, float>> shown;
    double restedAt = -1;
    // Runs half a second past the expected 2.0 s, so that movement after the rest would be
    // noticed.
    while (engine().time() - start < 2.5) {
        engine().Step();
        const engine::Vector2 offset = c.robotMaterail->mainTextureOffset;
        // The offset can be (0, 0) before the flicker as well as after it, so rest counts only
        // once an offset has been shown. A flicker offset cannot pass for rest, as its x is at
        // least 1.
        if (offset.x == 0.0f && offset.y == 0.0f) {
            if (!shown.empty() && restedAt < 0) restedAt = engine().time() - start;
            continue;
        }
        EXPECT_GE(offset.x, 1.0f);
        EXPECT_LE(offset.x, 50.0f);
        EXPECT_GE(offset.y, -50.0f);
        EXPECT_LE(offset.y, 1.0f);
        EXPECT_LT(restedAt, 0) << "moved again after it came to rest";
        shown.insert({offset.x, offset.y});
    }
    EXPECT_EQ(shown.size(), 19u);
    EXPECT_NEAR(restedAt, 2.0, 1.5 * engine().fixedStep());
    EXPECT_EQ(c.danceTime, 2.0f);
    EXPECT_GE(c.addTime, c.danceTime);
    EXPECT_EQ(Health(0), 100) << "no health comes with it";
}
