#pragma once
// The gameplay scene's controller. The scene holds every level at once; on start the controller
// turns it into the one level GameManager names, places and activates the starting form, and
// then runs the level: objectives, timer, outcome, rewards and the panel buttons. Gameplay
// components reach it only through GameManager (tag "GameController").
//
// Its operations are spread over files named after what they do: game_controller_startup.cpp
// (start-up and the active form), game_controller_outcome.cpp (timer, outcome, rewards, panel
// buttons), forms/form_switching.cpp (the form changes).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"
#include "game/level_records.h"

namespace game {

class GameController : public engine::Component {
    TRIFORM_COMPONENT(GameController)

    // --- scene data (declaration order is the scene's) ---
    std::shared_ptr<engine::Material> robotMaterail;
    std::shared_ptr<engine::Material> deerMaterail;
    std::shared_ptr<engine::Material> carMaterail;
    std::vector<std::shared_ptr<engine::Texture>> robotTextures;  // skins 0 and 1
    std::vector<std::shared_ptr<engine::Texture>> deerTextures;
    std::vector<std::shared_ptr<engine::Texture>> carTextures;
    engine::Ref<engine::GameObject> deerRobot;
    engine::Ref<engine::GameObject> carRobot;
    engine::Ref<engine::GameObject> joystickControl;
    engine::Ref<engine::GameObject> myRobogun;
    engine::Ref<engine::GameObject> roboRun;
    engine::Ref<engine::GameObject> robotDeer;
    engine::Ref<engine::GameObject> robotCar;
    engine::Ref<engine::GameObject> miniMap;
    engine::Ref<engine::GameObject> miniMapParent;
    Scenes PreviousScene = Scenes::SplashScreen;
    Scenes NextScene = Scenes::SplashScreen;
    std::vector<Player_Attributes> Players;  // 0 robot, 1 deer, 2 car
    engine::Ref<engine::GameObject> robotToDeer;
    engine::Ref<engine::GameObject> robotToCar;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    std::int32_t PlayableLevels = 6;
    std::vector<Level_Data> Levels;  // level n is entry n - 1
    bool ReasonBased = false;
    std::vector<GameOver> States;  // by reason index
    float GameWinDelay = 0.0f;
    float GameLooseDelay = 0.0f;
    std::int32_t SequenceID = 0;

    // --- run-time state ---
    engine::Ref<engine::GameObject> PlayerMain;
    engine::Ref<engine::GameObject> AudioSource_Parent;
    engine::Ref<engine::GameObject> FX_AudioSource;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::string time;
    std::int32_t currentLevel = 0;
    std::int32_t currentPlayer = 0;
    std::int32_t FinishCount = 0;
    bool isTimerEnabled = false;
    std::int32_t Rewardamount = 0;
    std::int32_t CoinsEarned = 0;  // the coins the won level added to the progress record
    bool TimerPaused = false;
    std::int32_t StartLevel = 1;
    std::int32_t StartPlayer = 1;
    std::int32_t ObjectivesLeft = 0;
    float LevelTime = 0.0f;
    std::int32_t reward = 0;
    float TimePerct = 0.0f;

    // --- start-up and the active form (game_controller_startup.cpp) ---
    void Start() override;
    void SwitchPlayer(std::int32_t PlayerIndex, bool isActive);
    void ShowInstruction();

    // --- timer, outcome and panel buttons (game_controller_outcome.cpp) ---
    void GameTimer();
    void OnLevelCheck(std::int32_t reasonIndex);
    void PauseGame();
    void ResumeGame();
    void RetryLevel();
    void NextLevel();
    void MainMenu();
    void ShowAds(std::int32_t id);

    // --- form changes (forms/form_switching.cpp) ---
    // The robot's texture flicker: its length and how far it has got.
    float danceTime = 0.0f;
    float addTime = 0.0f;

    // A change hides the source form, plays the transformation model where it stood and then
    // hands everything over to the target form. While one runs, another request is refused.
    void RobotToCar();
    void RobotToDeer();
    void CarToRobot();
    void DeerToRobot();
    // No panel offers these: each only waits 2 s and changes nothing.
    void CarToDeer();
    void DeerToCar();
    // The hand-over from form i to form j (0 robot, 1 deer, 2 car).
    void Convertor(std::int32_t i, std::int32_t j);
    engine::Routine WaitForRobotToCar();
    engine::Routine WaitForRobotToDeer();
    engine::Routine WaitForCarToRobot();
    engine::Routine WaitForDeerToRobot();
    engine::Routine WaitForCarToDeer();
    engine::Routine WaitForDeerToCar();
    // Switches the car's box collider on after 1 s.
    engine::Routine WaitForCollider();
    // The protection power-up: only the texture flicker, no health.
    void GetExtraHealth();
    engine::Routine TextureDance();
    bool FormChangeRunning() const { return formChange_.Running(); }

    // The running level's record, or nullptr when currentLevel names no entry of Levels.
    Level_Data* CurrentLevelData();
    // The last task of the level was done while it was not lost; a later loss report is void.
    bool LevelWon() const { return levelWon_; }

    // Internal steps, public for the form changes and the tests.
    void InitializeGame();
    void InitializeLevel();
    void InitializeAudio(const std::string& name);
    void SpawnPlayers();
    void SetPlayerPosition(engine::GameObject* Player, engine::GameObject* Position);
    void DeactivatePlayer(bool isActive);
    void SwitchControls();
    void ActivatePlayer(std::int32_t PlayerIndex);
    void ActivateLevel();
    engine::Routine WaitForEnemies(std::int32_t i);
    void ActivateFinishPoint();
    void DisableAudio();

    void OnLevelStatus();
    engine::Routine LevelEndRoutine();
    void SetGameOverReason(std::int32_t reasonIndex);
    void GiveRewards();
    std::int32_t CalculateRewardAmount(std::int32_t index);
    void UpdateLevel();

  private:
    // `row` names one of the four working changes (forms/form_switching.cpp).
    bool RequestFormChange(int row);
    engine::Routine RunFormChange(int row);
    engine::RoutineHandle formChange_;

    void ApplySkin();
    void ApplyControlsForLevel(std::int32_t level);
    // The control panels of forms 0 to 2, with a warning for each entry the scene left out.
    void SetFixedPlayerControls(bool on, bool onlyActiveForms);

    bool levelWon_ = false;
    bool coinsCredited_ = false;    // coins are credited once per won level
    bool progressUnsaved_ = false;  // coins or level changed since the last write
};

}  // namespace game
