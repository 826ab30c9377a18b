/*
 * Drives the tutorial inside the gameplay scene that GameplayTest builds. MakeTutorial adds a
 * panel with numbered messages, and the first engine step starts the tutorial together with the
 * controller and brings up message 1. ShowInstruction(n) stands for a press on the button of
 * message n: it hides the message and the panel, and about three seconds later the next one comes
 * up. After the last message the tutorial reports a finished task to GameManager, which is seen as
 * one objective less. Build is needed just where that count is checked, so the other tests leave
 * it out.
 */
#include "game/game_tutorial.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/game_manager.h"
#include "tests/game/gameplay_fixture.h"

using namespace game;

using engine::GameObject;
using engine::test::Make;
using game::test::GameplayTest;

namespace {

class TutorialTest : public GameplayTest {
  protected:
    // Panel and messages are made switched off, so whatever is on after the first step was turned
    // on by the tutorial. The messages are appended to messages_, so call this once per test. The
    // tutorial's fields can still be changed until the next step.
    GameTutorial& MakeTutorial(int messages) {
        GameObject* holder = Make("Tutorial");
        tutorial_ = holder->AddComponent<GameTutorial>();
        tutorial_->MsgPanel = panel_ = Make("MsgPanel", nullptr, false);
        for (int i = 0; i < messages; ++i) {
            GameObject* m = Make("Msg" + std::to_string(i + 1), panel_, false);
            messages_.push_back(m);
            tutorial_->Instruction.push_back(m);
        }
        return *tutorial_;
    }
    // Which message objects are on, by number.
    std::vector<int> Shown() const {
        // Numbers start at 1, so index 0 is reported as 1. The panel is not looked at here, and
        // the tests check it separately.
        std::vector<int> on;
        for (std::size_t i = 0; i < messages_.size(); ++i)
            if (messages_[i]->activeSelf()) on.push_back(static_cast<int>(i + 1));
        return on;
    }
    GameTutorial* tutorial_ = nullptr;
    GameObject* panel_ = nullptr;
    std::vector<GameObject*> messages_;
};

}  // namespace

TEST_F(TutorialTest, EachAcknowledgedMessageIsFollowedByTheNextAndTheLastEndsATask) {
    Build({{.objectives = 2}});
    GameTutorial& t = MakeTutorial(3);
    engine().Step();
    ASSERT_EQ(manager().Objectives, 2);
    EXPECT_TRUE(panel_->activeSelf());
    EXPECT_EQ(Shown(), std::vector<int>{1});
    EXPECT_EQ(t.x, 1);

    // Takes the three messages in turn. With k = 1 and 2 the next message appears and the
    // objectives stay at 2; with k = 3 none is left and the count drops to 1.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        engine::Time::SetTimeScale(0.0f);  // a message may come up over a paused game
        t.ShowInstruction(k);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FALSE(panel_->activeSelf());
        EXPECT_TRUE(Shown().empty());
        EXPECT_FALSE(t.nextMsg);
        // Uses the number of the message due next, which isn't up yet. In the last round this is
        // 4, past the end of the list.
        t.ShowInstruction(k + 1);  // a press during the gap is ignored
        // 2.9 seconds and then 0.15 more, 3.05 in total, bracket a gap of three seconds: nothing
        // may be up at the first check, and the next message must be there at the second.
        engine().StepSeconds(2.9);
        EXPECT_TRUE(Shown().empty());
        engine().StepSeconds(0.15);
        if (k < 3) {
            EXPECT_EQ(Shown(), std::vector<int>{k + 1});
            EXPECT_TRUE(panel_->activeSelf());
            EXPECT_EQ(manager().Objectives, 2);
        }
    }
    EXPECT_EQ(manager().Objectives, 1);
    EXPECT_FALSE(panel_->activeSelf());
}

TEST_F(TutorialTest, OnlyTheButtonOfTheMessageThatIsUpCounts) {
    GameTutorial& t = MakeTutorial(3);
    engine().Step();
    // One number too high and one too low. Neither may hide message 1 or start the gap.
    t.ShowInstruction(2);
    t.ShowInstruction(0);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    EXPECT_TRUE(t.nextMsg);
    EXPECT_EQ(t.x, 1);
}

TEST_F(TutorialTest, AStartingNumberPastEveryMessageTakesNoButton) {
    GameTutorial& t = MakeTutorial(3);
    // Set before the first step, so the tutorial starts with it. Adding one would not fit into a
    // 32-bit int, which is why the value has to come through unchanged.
    t.x = INT32_MAX;  // as a scene may give it
    engine().Step();
    EXPECT_EQ(t.x, INT32_MAX);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    t.ShowInstruction(1);
    EXPECT_EQ(Shown(), std::vector<int>{1});
}

TEST_F(TutorialTest, AnEmptyMessageListIsWarnedAboutAndShowsNothing) {
    GameTutorial& t = MakeTutorial(0);
    engine().Step();
    t.ShowInstruction(1);
    // Longer than the three-second gap, so a message wrongly queued by the press would have had
    // time to bring up the panel.
    engine().StepSeconds(4.0);
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_TRUE(logs_->Has(engine::LogLevel::Warning,
                           "No tutorial messages have been assigned in the inspector !"));
}
