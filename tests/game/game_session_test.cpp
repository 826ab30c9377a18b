// The session state and its reports to the gameplay controller.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/game_manager.h"
#include "tests/game/gameplay_fixture.h"

using namespace game;

using engine::GameObject;
using engine::LogLevel;
using game::test::GameplayTest;

namespace {

// Counts by clip name and skips null entries. The same clip played twice over counts twice, which
// is how the tests below see that a win or a loss ran again. The holder must carry an AudioSource,
// as the result is used unchecked.
int PlayingCount(engine::GameObject* holder, const std::string& clip) {
    int n = 0;
    for (auto& c : holder->GetComponent<engine::AudioSource>()->playingClips())
        if (c && c->name == clip) ++n;
    return n;
}

}  // namespace

// The inner block ends the first engine before the second is made. The values changed inside it
// (level 4, material 1, status "Loose") all differ from the defaults, so the checks after the
// block would notice state leaking from one engine to the next.
TEST(GameManagerTest, StartsWithTheDefaultsOncePerEngineAndKeepsOneObject) {
    {
        engine::Engine engine;
        GameManager& first = GameManager::Instance();
        EXPECT_FALSE(first.Initialized);
        EXPECT_EQ(first.CurrentLevel, 1);
        EXPECT_EQ(first.CurrentPlayer, 1);
        EXPECT_FALSE(first.GameStatus.has_value());
        EXPECT_EQ(first.Objectives, 0);
        EXPECT_EQ(first.SessionStatus, 0);
        EXPECT_FALSE(first.SessionAd);
        EXPECT_EQ(first.materialIndex, 0);
        EXPECT_EQ(&GameManager::Instance(), &first);

        first.CurrentLevel = 4;
        first.materialIndex = 1;
        first.GameStatus = "Loose";
        // Scene objects come and go; the session state does not.
        engine::GameObject::Destroy(engine::GameObject::Create("SomeScene"));
        engine.StepFrames(3);
        EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
        EXPECT_EQ(GameManager::Instance().materialIndex, 1);
    }
    engine::Engine next;
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    EXPECT_EQ(GameManager::Instance().materialIndex, 0);
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
}

// Without a controller the manager still counts objectives and records the loss, and it warns once
// per call: two TaskComplete, one GameLoose, one PauseTimer and one SwitchPlayer make the 5. The
// second TaskComplete finds the count at 0 and must not take it to -1.
TEST(GameManagerTest, OutsideTheGameplaySceneOnlyItsOwnBookkeepingHappens) {
    engine::Engine engine;
    engine::ScopedLogCapture logs;
    GameManager& m = GameManager::Instance();
    m.Objectives = 1;
    m.TaskComplete();
    m.TaskComplete();
    EXPECT_EQ(m.Objectives, 0);
    m.GameLoose(0);
    EXPECT_EQ(m.GameStatus, "Loose");
    m.PauseTimer();
    m.SwitchPlayer(1, true);
    EXPECT_EQ(logs->CountContaining(LogLevel::Warning, "no GameController in the scene"), 5);
}

TEST_F(GameplayTest, TaskCompleteCountsDownToZeroAndChecksTheLevelOnEveryCall) {
    Build({{.objectives = 2}});
    // The controller starts in this step and hands the level's objective count to the manager, so
    // the manager can't be checked before it.
    engine().Step();
    ASSERT_EQ(manager().Objectives, 2);
    // Build doesn't fill FX_AudioSource, so it is read after the controller has started.
    GameObject* fx = controller_->FX_AudioSource.Get();
    ASSERT_NE(fx, nullptr);

    manager().TaskComplete();
    EXPECT_EQ(manager().Objectives, 1);
    EXPECT_EQ(Instruction(), "Level 1 objective 2");  // the check moved on to objective 2
    manager().TaskComplete();
    EXPECT_EQ(manager().Objectives, 0);
    EXPECT_EQ(PlayingCount(fx, "win"), 1);
    manager().TaskComplete();
    EXPECT_EQ(manager().Objectives, 0);
    EXPECT_EQ(PlayingCount(fx, "win"), 2);  // the win path ran once more
    EXPECT_EQ(controller_->ObjectivesLeft, 0);
}

TEST_F(GameplayTest, ASecondLossIsOnlyWarnedAbout) {
    GameController& c = Build({{.objectives = 2}});
    c.ReasonBased = true;
    // The reasons are added between Build and the first step. Every entry gets its own sprite, so
    // comparing pointers shows which reason is on display: GameLoose(3) picks "Fell", and the
    // later GameLoose(0) must not swap in the icon of "Time up".
    for (const char* reason : {"Time up", "Crashed", "Shot", "Fell"})
        c.States.push_back({std::make_shared<engine::Sprite>(), reason});
    engine().Step();

    manager().GameLoose(3);
    EXPECT_EQ(manager().GameStatus, "Loose");
    EXPECT_EQ(c.Game_Elements.GameOverLogo->sprite, c.States[3].Icon);
    manager().GameLoose(0);
    EXPECT_EQ(c.Game_Elements.GameOverLogo->sprite, c.States[3].Icon);
    EXPECT_EQ(PlayingCount(c.FX_AudioSource.Get(), "lose"), 1);
    EXPECT_EQ(logs_->Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
}

TEST_F(GameplayTest, PauseAndResumeTimerReachTheController) {
    // The inner braces are one LevelSpec with its defaults: two objectives and no time limit. The
    // pause flag is thus expected to change on an untimed level too.
    Build({{}});
    engine().Step();
    manager().PauseTimer();
    EXPECT_TRUE(controller_->TimerPaused);
    manager().ResumeTimer();
    EXPECT_FALSE(controller_->TimerPaused);
}

TEST_F(GameplayTest, SwitchPlayerIsForwardedWithBothArguments) {
    Build({{}});
    engine().Step();
    manager().SwitchPlayer(1, true);
    // Player numbers count from 0 in the order Build adds the forms, so 1 is the deer. The level
    // starts with form 0, the robot, which has to be switched off by the change.
    EXPECT_EQ(controller_->currentPlayer, 1);
    EXPECT_EQ(controller_->PlayerMain.Get(), forms_[1].object);
    EXPECT_FALSE(forms_[0].object->activeSelf());
}
