// The gameplay scene as a file: three short levels, loaded the way the menus load it.

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "save/save_data.h"
#include "tests/support/test_support.h"

using namespace game;
using namespace save;

using engine::GameObject;
using engine::LogLevel;

namespace {

class GameplaySceneTest : public ::testing::Test {
  protected:
    // Runs once, before the first scene is loaded, so the component types named in the scene files
    // are known to the loader.
    static void SetUpTestSuite() {
        engine::RegisterUiTypes();
        engine::RegisterAudioTypes();
        engine::RegisterRenderTypes();
        RegisterGameTypes();
    }
    void SetUp() override {
        // The macro has to expand to a string literal, since it is joined to the path by literal
        // concatenation.
        engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/game/scenes");
        SaveData::ResetInstance();
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        engine::ContentPaths::Reset();
    }
    // Loads the scene and runs the frame in which the controller starts.
    GameController& Load(const std::string& scene) {
        // EXPECT and not ASSERT, because the ASSERT macros leave with a bare return and this
        // function returns a reference. Set CurrentLevel and the other session values before
        // calling Load, as the controller has already started by the time it returns.
        EXPECT_TRUE(engine::SceneManager::LoadScene(scene));
        engine_->Step();  // the scene switches at the end of this frame
        engine_->Step();  // and starts in the next
        GameObject* holder = GameObject::FindWithTag("GameController");
        EXPECT_NE(holder, nullptr);
        return *holder->GetComponent<GameController>();
    }

    engine::ScopedLogCapture logs_;
    engine::test::TempDataFolder data_{"triform-game"};
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace

TEST_F(GameplaySceneTest, TheSecondLevelOfTheFileStartsWithItsRecords) {
    // Level 2 lies between two others, so both an earlier and a later level are there to be
    // removed. Material 1 differs from the default 0, so the texture check further down can't pass
    // by accident.
    GameManager::Instance().CurrentLevel = 2;
    GameManager::Instance().SessionStatus = 1;
    GameManager::Instance().materialIndex = 1;
    GameController& c = Load("GamePlay");
    // The streamed text is evaluated only when the check fails, so [0] is read only when there is
    // at least one message.
    EXPECT_TRUE(logs_->Messages(LogLevel::Error).empty()) << logs_->Messages(LogLevel::Error)[0];
    EXPECT_TRUE(logs_->Messages(LogLevel::Warning).empty());

    // The records came through with their names and values.
    ASSERT_EQ(c.Levels.size(), 3u);
    EXPECT_EQ(c.PreviousScene, Scenes::MainMenu);
    EXPECT_EQ(c.NextScene, Scenes::GamePlay);
    EXPECT_EQ(c.PlayableLevels, 3);
    EXPECT_EQ(c.GameWinDelay, 1.5f);
    const Level_Data& two = c.Levels[1];
    EXPECT_TRUE(two.isTimeBased);
    EXPECT_EQ(two.Seconds, 20);
    ASSERT_EQ(two.RewardLevels.size(), 2u);
    EXPECT_EQ(two.RewardLevels[1].MinTime, 50);
    ASSERT_EQ(two.RewardLevels[1].RewardInfo.size(), 2u);
    EXPECT_EQ(two.RewardLevels[1].RewardInfo[1].RewardType, RewardTypes::Other);
    EXPECT_EQ(two.RewardLevels[1].RewardInfo[0].RewardAmount, 25);
    ASSERT_EQ(c.States.size(), 1u);
    ASSERT_NE(c.States[0].Icon, nullptr);
    EXPECT_EQ(c.robotMaterail->mainTexture, c.robotTextures[1]);

    // Level 2 only: the others are gone, the robot stands on spawn 2, the timer runs.
    EXPECT_EQ(GameObject::Find("Levels/Level1"), nullptr);
    // Level 1 is the one before and spawn 3 belongs to the one after, so the two checks cover both
    // sides of the level being played.
    EXPECT_EQ(GameObject::Find("Spawns/Spawn3"), nullptr);
    EXPECT_NE(GameObject::Find("Spawns/Spawn2"), nullptr);
    EXPECT_EQ(c.PlayerMain.Get(), GameObject::Find("Robot"));
    EXPECT_EQ(c.PlayerMain->transform().position(), (engine::Vector3{20, 0, 0}));
    EXPECT_EQ(GameObject::Find("Crate")->transform().position(), (engine::Vector3{2, 0, 2}));
    EXPECT_EQ(GameManager::Instance().Objectives, 1);
    EXPECT_EQ(c.Game_Elements.InstructionText->text, "Level 2: reach point 1");
    EXPECT_NE(GameObject::Find("Levels/Finish2_1"), nullptr);
    EXPECT_TRUE(c.Game_Elements.Timer->activeSelf());
    // The level is given 20 seconds, and one has already been taken off by the end of the
    // controller's first frame.
    EXPECT_EQ(c.Game_Elements.Timer_txt->text, "00:19");

    engine_->StepSeconds(2.05);
    EXPECT_NE(GameObject::Find("Levels/Level2"), nullptr);
}

TEST_F(GameplaySceneTest, RetryRestartsTheSameLevelUnfrozenAndNextLevelMovesOn) {
    GameManager::Instance().CurrentLevel = 1;
    // Held as a pointer because a reload replaces the controller. After each load it has to be
    // looked up again, and the old pointer must not be used.
    GameController* c = &Load("GamePlay");
    GameManager::Instance().GameLoose(0);
    // By 3.1 seconds after the loss the failed panel is up and the game is frozen with a time
    // scale of 0. That scale outlives the scene unless it is put back, so the retry is checked for
    // a return to 1.
    engine_->StepSeconds(3.1);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    ASSERT_TRUE(c->Game_Elements.LevelFailed->activeSelf());
    EXPECT_EQ(c->Game_Elements.GameOverText->text, "Destroyed");

    c->RetryLevel();
    EXPECT_TRUE(c->Game_Elements.LoadingScreen->activeSelf());
    // Two frames as in Load: the scene switches at the end of the first, and the new controller
    // starts in the second.
    engine_->StepFrames(2);
    c = GameObject::FindWithTag("GameController")->GetComponent<GameController>();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
    EXPECT_FALSE(c->Game_Elements.LevelFailed->activeSelf());
    EXPECT_EQ(c->currentLevel, 1);
    EXPECT_EQ(c->Game_Elements.InstructionText->text, "Level 1: reach point 1");

    // Called without winning first: moving on depends on the level number here, not on the result.
    // The manager goes from 1 to 2, and the reloaded controller picks that number up.
    c->NextLevel();
    engine_->StepFrames(2);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    c = GameObject::FindWithTag("GameController")->GetComponent<GameController>();
    EXPECT_EQ(c->currentLevel, 2);
    EXPECT_EQ(c->Game_Elements.InstructionText->text, "Level 2: reach point 1");
}

TEST_F(GameplaySceneTest, OnTheLastLevelNextLevelStaysAndMainMenuLeaves) {
    GameManager::Instance().CurrentLevel = 3;
    GameController& c = Load("GamePlay");
    c.NextLevel();
    engine_->StepFrames(2);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
    EXPECT_FALSE(c.Game_Elements.LoadingScreen->activeSelf());
    // The same address as before shows that no reload took place, so the reference c is still
    // good. This is an ASSERT because c is used again right after it.
    ASSERT_EQ(GameObject::FindWithTag("GameController"), &c.gameObject());

    c.MainMenu();
    // One frame is enough, as the switch happens at its end and nothing here needs the menu to
    // have started. From then on c refers to a controller that is gone.
    engine_->StepFrames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_NE(GameObject::Find("Menu"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("GameController"), nullptr);
}
