/*
 * Checks calls that a component asks for by method name, once or repeating, against the frame in
 * which they fire. A small component records its calls, and the tests step the engine at 60 frames
 * a second and compare frame numbers or counts. The methods must be listed in the component's type
 * table, since the names are looked up there.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/schedulers.h"

using namespace engine;

namespace {

class Timed : public Component {
    TRIFORM_COMPONENT(Timed)
    std::vector<std::uint64_t> ticks;
    // A count is enough here, while Tick keeps frame numbers for the tests that check exact
    // timing.
    int spawns = 0;
    void Tick() { ticks.push_back(Time::frameCount()); }
    void Spawn() { ++spawns; }
    void Update() override {
        // Lets a test ask for a call from inside a frame. The flag is cleared first so that one
        // request gives one call.
        if (invokeNow) {
            invokeNow = false;
            Invoke("Tick", 0);
        }
    }
    bool invokeNow = false;
};
TRIFORM_DEFINE_TYPE(Timed, t) {
    t.Method("Tick", &Timed::Tick).Method("Spawn", &Timed::Spawn);
}

class InvokeTest : public ::testing::Test {
  protected:
    Engine engine;
    // Declared after the engine, so the engine already exists when the object is created.
    Timed* t = GameObject::Create("T")->AddComponent<Timed>();
};

TEST_F(InvokeTest, RepeatingFiresOnScheduleUntilCancelledByName) {
    t->InvokeRepeating("Tick", 0.5f, 0.25f);  // 30, 45, 60, 75 at 60 Hz
    // Every 6 frames: 12 calls by frame 75, then 78, 84, 90, 96 and 102 in the next 30, which are
    // the 5 more expected below.
    t->InvokeRepeating("Spawn", 0.1f, 0.1f);
    engine.StepFrames(75);
    EXPECT_EQ(t->ticks, (std::vector<std::uint64_t>{30, 45, 60, 75}));
    EXPECT_TRUE(t->IsInvoking("Tick"));
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking("Tick"));
    EXPECT_TRUE(t->IsInvoking("Spawn"));
    int spawns = t->spawns;
    engine.StepFrames(30);
    EXPECT_EQ(t->ticks.size(), 4u);
    EXPECT_EQ(t->spawns, spawns + 5);
    t->CancelInvoke();
    engine.StepFrames(30);
    EXPECT_EQ(t->spawns, spawns + 5);
    EXPECT_FALSE(t->IsInvoking());
}

TEST_F(InvokeTest, ZeroDelayFiresInSameFrameAndInactiveObjectKeepsFiring) {
    engine.Step();
    t->invokeNow = true;
    engine.Step();
    // The call was asked for in the Update of frame 2 and ran before that frame ended.
    EXPECT_EQ(t->ticks, (std::vector<std::uint64_t>{2}));
    t->InvokeRepeating("Spawn", 0.1f, 0.1f);
    t->gameObject().SetActive(false);
    // 0.35 s are 21 frames, so the calls due after 6, 12 and 18 fire although the object is
    // inactive.
    engine.StepSeconds(0.35);
    EXPECT_EQ(t->spawns, 3);
}

TEST_F(InvokeTest, TimeScaleZeroHoldsTimedCallsAndDestroyEndsThem) {
    t->Invoke("Spawn", 0.05f);
    engine.SetTimeScale(0);
    engine.StepFrames(20);
    EXPECT_EQ(t->spawns, 0);
    engine.SetTimeScale(1);
    // The delay of 0.05 s is 3 frames, and none of the 20 frozen ones counted towards it.
    engine.StepFrames(3);
    EXPECT_EQ(t->spawns, 1);
    t->InvokeRepeating("Spawn", 0, 0.1f);
    GameObject::Destroy(&t->gameObject());
    engine.StepFrames(30);
    EXPECT_EQ(engine.invokes().Pending(), 0u);
}

TEST_F(InvokeTest, UnknownMethodAndBadPeriodAreLoggedNotCalled) {
    ScopedLogCapture logs;
    t->Invoke("Nope", 1);
    // A repeat period of 0 is refused with an error, and not even the first call is made.
    t->InvokeRepeating("Tick", 0, 0);
    engine.StepFrames(10);
    EXPECT_TRUE(
        logs->Has(LogLevel::Error, "Trying to Invoke method: Timed.Nope couldn't be called."));
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "repeat rate"), 1);
    EXPECT_TRUE(t->ticks.empty());
}

}  // namespace
