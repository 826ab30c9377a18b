/*
 * Runs an Animator on a real Engine, stepping frames and checking which state it is in, how long
 * it has been there, which event methods it called and what it logged. The fixture builds one
 * object from JSON through the same field loaders the type registers, and only then finishes its
 * construction, so the animator starts with its data in place. Tests then change parameters or
 * call Play and step the engine; the frame counts rely on a step of 1/60 s. The last test fills
 * the fields directly to see bad data reported.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"

using namespace engine;

namespace {

int g_shots = 0;

class Shooter : public Component {
    TRIFORM_COMPONENT(Shooter)
    void ShootEvent() { ++g_shots; }
};

// The name given here has to match the "method" of the event in the JSON, since the state refers
// to the method by that string.
TRIFORM_DEFINE_TYPE(Shooter, t) {
    t.Method("ShootEvent", &Shooter::ShootEvent);
}

// The soldier's machine, as a scene file would give it.
const char* kSoldier = R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 2.0, "loop": true},
    {"name": "Run", "length": 0.5, "loop": true},
    {"name": "Shoot", "length": 0.5, "loop": true, "events": [{"time": 0.25, "method": "ShootEvent"}]},
    {"name": "Die", "length": 1.5},
    {"name": "Hit", "length": 0.5, "next": "Idle"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "bool": "Run"},
    {"from": "Run", "to": "Idle", "bool": "Run", "value": false},
    {"from": "Run", "to": "Shoot", "bool": "Shoot"},
    {"to": "Die", "trigger": "Die"}
  ]
})";

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterAnimTypes();
        g_shots = 0;
        // Creation is deferred so that the fields can be filled before FinishConstruction; the
        // state machine is set up from them at that point.
        soldier = engine.CreateObjectDeferred("Soldier");
        soldier->AddComponent<Shooter>();
        animator = soldier->AddComponent<Animator>();
        LoadContext ctx("soldier.json");
        const auto data = nlohmann::json::parse(kSoldier);
        for (auto it = data.begin(); it != data.end(); ++it) {
            std::string error;
            // Each top-level key must be a registered field name, because the result of FindField
            // is used without a null check.
            ASSERT_TRUE(Animator::StaticType().FindField(it.key())->load(
                static_cast<Component*>(animator), engine::JsonDocument::FromNlohmann(*it).root(),
                ctx, error))
                << error;
        }
        ASSERT_EQ(ctx.errorCount(), 0);
        engine.FinishConstruction({soldier});
    }

    // Declared before the engine, so it is built first and destroyed last and covers the engine's
    // whole life.
    ScopedLogCapture logs;
    Engine engine;
    GameObject* soldier = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolsMoveBetweenStatesAtTheNextFrame) {
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetBool("Run", true);
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_EQ(animator->currentState(), "Idle");
    engine.Step();
    EXPECT_EQ(animator->currentState(), "Run");
    engine.StepFrames(10);
    EXPECT_EQ(animator->currentState(), "Run");  // a condition that still holds re-enters nothing
    // The step that made the switch left the time at 0, so only the 10 later steps count.
    EXPECT_NEAR(animator->stateTime(), 10 / 60.0, 1e-5);
    animator->SetBool("Run", false);
    engine.Step();
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FALSE(animator->GetBool("Never set"));
}

TEST_F(AnimatorTest, ATriggerFromAnyStateIsUsedUpOnce) {
    animator->SetBool("Run", true);
    engine.Step();
    animator->SetTrigger("Die");
    EXPECT_TRUE(animator->IsTriggerSet("Die"));
    engine.Step();
    EXPECT_EQ(animator->currentState(), "Die");
    EXPECT_FALSE(animator->IsTriggerSet("Die"));
    // Dying again from Die does not start the state over.
    engine.StepFrames(30);
    animator->SetTrigger("Die");
    engine.Step();
    // The step that entered Die counts as 0, then 30 + 1 steps follow. The trigger stays set
    // because no transition used it up.
    EXPECT_NEAR(animator->stateTime(), 31 / 60.0, 1e-5);
    EXPECT_TRUE(animator->IsTriggerSet("Die"));
}

TEST_F(AnimatorTest, StatesEndAfterTheirLengthAndGoOnToTheirNextState) {
    EXPECT_FLOAT_EQ(animator->StateLength("Hit"), 0.5f);
    EXPECT_FLOAT_EQ(animator->StateLength("Nope"), 0.0f);
    animator->Play("Hit");
    // 29 frames are 0.483 s, just short of the 0.5 s length; the 30th reaches it.
    engine.StepFrames(29);
    EXPECT_EQ(animator->currentState(), "Hit");
    engine.Step();
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->Play("Die");  // no next state: it holds its end
    engine.StepFrames(200);
    EXPECT_EQ(animator->currentState(), "Die");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsAndKeepsTheCurrentOne) {
    animator->Play("Shoot");
    animator->Play("Dance");
    EXPECT_EQ(animator->currentState(), "Shoot");
    EXPECT_TRUE(logs->Has(LogLevel::Warning, "Animator on Soldier has no state 'Dance'"));
}

TEST_F(AnimatorTest, EventsCallTheirMethodEachPassAndNotWhileSwitchedOff) {
    animator->Play("Shoot");
    engine.StepFrames(14);
    EXPECT_EQ(g_shots, 0);
    engine.Step();  // 0.25 s
    EXPECT_EQ(g_shots, 1);
    // From 0.25 s to 1.25 s, with events due at 0.75 s and 1.25 s, the second on the very last
    // frame.
    engine.StepFrames(60);  // two more passes of 0.5 s
    EXPECT_EQ(g_shots, 3);
    soldier->SetActive(false);
    engine.StepFrames(120);
    EXPECT_EQ(g_shots, 3);
    soldier->SetActive(true);
    // Switching back on resumes the state it was in and does not return to the default Idle.
    EXPECT_EQ(animator->currentState(), "Shoot");
}

TEST_F(AnimatorTest, GameTimeDrivesStatesSoAPausedGameHoldsThem) {
    animator->Play("Hit");
    engine.SetTimeScale(0);
    // At normal speed 100 frames would be 1.67 s, well past the end of Hit.
    engine.StepFrames(100);
    EXPECT_EQ(animator->currentState(), "Hit");
    EXPECT_EQ(animator->stateTime(), 0.0f);
}

TEST(AnimatorData, BadTransitionsAreReportedWhenTheAnimatorWakes) {
    ScopedLogCapture logs;
    Engine engine;
    GameObject* o = engine.CreateObjectDeferred("Model");
    auto* a = o->AddComponent<Animator>();
    a->states = {{"RobotToCar", 1.667f, false, "Parked", {}}};
    a->transitions = {{"RobotToCar", "CarToRobot", "Back", "", true},
                      {"", "RobotToCar", "", "", true}};
    engine.FinishConstruction({o});
    EXPECT_EQ(a->currentState(), "RobotToCar");
    // The whole list is compared, so the order counts too: transitions first, as listed, then
    // states.
    EXPECT_EQ(logs->Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "Animator on Model: a transition leads to the unknown state 'CarToRobot'",
                  "Animator on Model: the transition to 'RobotToCar' has no condition and is never "
                  "taken",
                  "Animator on Model: state 'RobotToCar' goes on to the unknown state 'Parked'"}));
}

}  // namespace
