/*
 * Checks when routines on a component begin, suspend, resume and end, by having them write
 * frame-stamped lines to a log that is compared with the expected one. Runner holds the coroutines
 * and the log they share, and the fixture puts one Runner on an object inside an engine. A test
 * starts routines, steps the engine a known number of frames, then reads the log or the handles.
 * Expected stamps follow from 60 frames a second counted from 0.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/schedulers.h"

using namespace engine;

namespace {

class Runner : public Component {
    TRIFORM_COMPONENT(Runner)
    std::vector<std::string> log;
    // The name is taken by value so that the coroutine keeps its own copy: callers pass
    // temporaries, which are gone by the time the wait ends and the second line is written.
    Routine Steps(std::string name, float wait) {
        log.push_back(name + ":begin@" + std::to_string(Time::frameCount()));
        co_await Wait(wait);
        log.push_back(name + ":end@" + std::to_string(Time::frameCount()));
    }
    Routine Child() {
        log.push_back("child:begin");
        co_await Wait(0.1f);
        log.push_back("child:end");
    }
    Routine Parent() {
        log.push_back("parent:begin");
        co_await Child();
        log.push_back("parent:after");
    }
    // Has no end of its own, so it runs until it is stopped. Started at frame 0, n steps leave n +
    // 1 lines, as the first is written inside StartRoutine.
    Routine Frames() {
        for (;;) {
            log.push_back("frame@" + std::to_string(Time::frameCount()));
            co_await NextFrame();
        }
    }
    Routine OneFrame(std::string name) {
        log.push_back(name + ":begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back(name + ":end@" + std::to_string(Time::frameCount()));
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("until@" + std::to_string(Time::frameCount()));
    }
};
TRIFORM_DEFINE_TYPE(Runner, t) {}

class RoutineTest : public ::testing::Test {
  protected:
    // Declared before r because members are built in order: the object is created with the engine
    // already there.
    Engine engine;
    Runner* r = GameObject::Create("R")->AddComponent<Runner>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndWaitEndsOnFrameBoundary) {
    r->StartRoutine(r->Steps("a", 0.1f));  // at time 0: due at 0.1 s = frame 6 of 60 Hz
    EXPECT_EQ(r->log, (std::vector<std::string>{"a:begin@0"}));
    engine.StepFrames(5);
    EXPECT_EQ(r->log.size(), 1u);
    engine.Step();
    EXPECT_EQ(r->log.back(), "a:end@6");
}

TEST_F(RoutineTest, SameFrameResumptionOrderedByEndThenBegin) {
    r->StartRoutine(r->Steps("long", 0.1f));
    r->StartRoutine(r->Steps("short", 0.09f));  // ends earlier, same frame (6)
    r->StartRoutine(r->Steps("tie", 0.1f));     // same end as long, began later
    engine.StepFrames(6);
    // Skips the three begin lines, which were written inside StartRoutine.
    std::vector<std::string> ends(r->log.begin() + 3, r->log.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"short:end@6", "long:end@6", "tie:end@6"}));
}

TEST_F(RoutineTest, AOneStepWaitAndANextFrameEndTogetherAndResumeInTheOrderTheyBegan) {
    const float step = 1.0f / 60.0f;
    struct Case {
        const char* name;
        bool waitFirst;
        float scale;
    };
    const Case cases[] = {
        {"Wait, then NextFrame", true, 1.0f},
        {"NextFrame, then Wait", false, 1.0f},
        {"Wait of a half step at half speed, then NextFrame", true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->log.clear();
        engine.SetTimeScale(c.scale);
        // At scale 1 the wait is one step of 1/60 s. At scale 0.5 a frame advances scaled time by
        // only 1/120 s, and the wait is halved to match, so it still takes one frame.
        const float wait = step * c.scale;
        if (c.waitFirst) {
            r->StartRoutine(r->Steps("wait", wait));
            r->StartRoutine(r->OneFrame("next"));
        } else {
            r->StartRoutine(r->OneFrame("next"));
            r->StartRoutine(r->Steps("wait", wait));
        }
        const std::string now = std::to_string(Time::frameCount());
        const std::string then = std::to_string(Time::frameCount() + 1);
        engine.Step();
        const std::string first = c.waitFirst ? "wait" : "next";
        const std::string second = c.waitFirst ? "next" : "wait";
        EXPECT_EQ(r->log,
                  (std::vector<std::string>{first + ":begin@" + now, second + ":begin@" + now,
                                            first + ":end@" + then, second + ":end@" + then}));
    }
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEnd) {
    r->StartRoutine(r->Parent());
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent:begin", "child:begin"}));
    engine.StepSeconds(0.2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent:begin", "child:begin", "child:end",
                                                "parent:after"}));
}

TEST_F(RoutineTest, TimeScaleZeroHoldsRoutinesWhileUpdateRuns) {
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto* counter = r->gameObject().AddComponent<Counter>();
    r->StartRoutine(r->Steps("a", 0.1f));
    r->StartRoutine(r->Frames());
    // Both routines have already run their first part at frame 0. The 30 frames that follow pass
    // without scaled time, so neither the wait nor NextFrame ends, though the frame count still
    // goes on to 30.
    engine.SetTimeScale(0);
    engine.StepFrames(30);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a:begin@0", "frame@0"}));
    EXPECT_EQ(counter->updates, 30);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    engine.SetTimeScale(1);
    // None of the 0.1 s has been used up during the pause, so the wait takes six full frames and
    // ends at 30 + 6 = 36.
    engine.StepFrames(6);
    // The wait and the last frame wait end together; the wait began first.
    EXPECT_EQ(std::vector<std::string>(r->log.end() - 2, r->log.end()),
              (std::vector<std::string>{"a:end@36", "frame@36"}));
}

TEST_F(RoutineTest, SwitchingObjectOffEndsRoutinesButDisablingDoesNot) {
    RoutineHandle h = r->StartRoutine(r->Frames());
    engine.StepFrames(2);
    r->SetEnabled(false);
    engine.Step();
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(r->log.size(), 4u);
    r->gameObject().SetActive(false);
    EXPECT_FALSE(h.Running());
    r->gameObject().SetActive(true);
    engine.StepFrames(3);
    // Switching the object back on does not start the ended routine again, so three more frames
    // add nothing.
    EXPECT_EQ(r->log.size(), 4u);
}

TEST_F(RoutineTest, WaitUntilAndStopOne) {
    r->StartRoutine(r->Until());
    RoutineHandle frames = r->StartRoutine(r->Frames());
    engine.StepFrames(3);
    r->StopRoutine(frames);
    // Set after frame 3, so the condition is first seen true at frame 4; the second step shows
    // that the line comes only once.
    r->flag = true;
    engine.StepFrames(2);
    EXPECT_EQ(r->log,
              (std::vector<std::string>{"frame@0", "frame@1", "frame@2", "frame@3", "until@4"}));
}

// More routines than a component keeps in place: stopping some from the middle, then switching
// the object off, ends exactly the right ones.
TEST_F(RoutineTest, ManyRoutinesOfOneComponentStopOneByOneAndAllAtOnce) {
    const char* const names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
    std::vector<RoutineHandle> handles;
    for (const char* name : names) handles.push_back(r->StartRoutine(r->Steps(name, 0.5f)));
    EXPECT_EQ(engine.routines().ActiveCount(), 7u);
    // Stopping two from the middle, then the last and the first, must leave the others and their
    // order untouched: r2, r3 and r4 still end in the order they began.
    r->StopRoutine(handles[1]);
    r->StopRoutine(handles[5]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(handles[i].Running(), i != 1 && i != 5) << i;
    r->StopRoutine(handles[6]);
    r->StopRoutine(handles[0]);
    engine.StepFrames(31);  // 0.5 s on: the ones left end
    std::vector<std::string> ends;
    for (const std::string& line : r->log)
        if (line.find(":end@") != std::string::npos) ends.push_back(line);
    EXPECT_EQ(ends, (std::vector<std::string>{"r2:end@30", "r3:end@30", "r4:end@30"}));
    for (int i = 0; i < 6; ++i) handles[i] = r->StartRoutine(r->Frames());
    EXPECT_EQ(engine.routines().ActiveCount(), 6u);
    r->gameObject().SetActive(false);
    EXPECT_EQ(engine.routines().ActiveCount(), 0u);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(handles[i].Running()) << i;
}

TEST_F(RoutineTest, DestroyingOwnerEndsRoutineAndStartOnInactiveObjectWarns) {
    ScopedLogCapture logs;
    RoutineHandle h = r->StartRoutine(r->Frames());
    GameObject::Destroy(&r->gameObject());
    engine.Step();
    EXPECT_FALSE(h.Running());
    GameObject* off = GameObject::Create("Off");
    auto* r2 = off->AddComponent<Runner>();
    off->SetActive(false);
    // A refused start still returns a handle, one that is not running, and adds nothing to the
    // active count checked below.
    EXPECT_FALSE(r2->StartRoutine(r2->Frames()).Running());
    EXPECT_EQ(logs->CountContaining(LogLevel::Warning, "inactive"), 1);
    EXPECT_EQ(engine.routines().ActiveCount(), 0u);
}

}  // namespace
