// GameController's type table.

#include "game/game_controller.h"

#include "engine/core/reflect.h"
#include "engine/scene/field_traits.h"
#include "game/level_records.h"

namespace game {

TRIFORM_DEFINE_TYPE(GameController, t) {
    TRIFORM_FIELDS(t, GameController, robotMaterail, deerMaterail, carMaterail, robotTextures,
                   deerTextures, carTextures, deerRobot, carRobot, joystickControl, myRobogun,
                   roboRun, robotDeer, robotCar, miniMap, miniMapParent, PreviousScene, NextScene,
                   Players, robotToDeer, robotToCar, Game_Elements, SFX_Elements, PlayableLevels,
                   Levels, ReasonBased, States, GameWinDelay, GameLooseDelay, SequenceID);
    TRIFORM_STATE_FIELDS(t, GameController, PlayerMain, AudioSource_Parent, FX_AudioSource, minutes,
                         seconds, time, currentLevel, currentPlayer, FinishCount, isTimerEnabled,
                         Rewardamount, CoinsEarned, TimerPaused, StartLevel, StartPlayer,
                         ObjectivesLeft, LevelTime, reward, TimePerct)
        .Method("GameTimer", &GameController::GameTimer)
        .Method("OnLevelCheck", &GameController::OnLevelCheck)
        .Method("ShowInstruction", &GameController::ShowInstruction)
        .Method("PauseGame", &GameController::PauseGame)
        .Method("ResumeGame", &GameController::ResumeGame)
        .Method("RetryLevel", &GameController::RetryLevel)
        .Method("NextLevel", &GameController::NextLevel)
        .Method("MainMenu", &GameController::MainMenu)
        .Method("ShowAds", &GameController::ShowAds);
    t.Help("robotMaterail", "the robot's material; the chosen skin becomes its main texture")
        .Help("robotTextures", "robot skins; entries 0 and 1 are used")
        .Help("deerTextures", "deer skins; entries 0 and 1 are used")
        .Help("carTextures", "car skins; entries 0 and 1 are used")
        .Help("deerRobot", "the robot-to-deer change button")
        .Help("carRobot", "the robot-to-car change button")
        .Help("joystickControl", "the on-screen joystick")
        .Help("myRobogun", "the robot's gun button")
        .Help("roboRun", "the robot's run button")
        .Help("robotDeer", "the deer-to-robot button")
        .Help("robotCar", "the car-to-robot button")
        .Help("miniMap", "the object that carries the minimap")
        .Help("miniMapParent", "the minimap display, hidden while paused and at the end")
        .Help("PreviousScene", "loaded by the menu button")
        .Help("NextScene", "loaded by the next-level button")
        .Help("Players", "the three forms: 0 robot, 1 deer, 2 car")
        .Help("robotToDeer", "the model that plays the robot/deer transformation")
        .Help("robotToCar", "the model that plays the robot/car transformation")
        .Help("Game_Elements", "the panels and labels of the level")
        .Help("SFX_Elements", "the level's music and sounds")
        .Help("PlayableLevels", "the number of the last level")
        .Help("Levels", "the levels; level n is entry n - 1")
        .Help("ReasonBased", "whether the failure panel shows why the level was lost")
        .Help("States", "the reasons a level is lost, by reason index")
        .Help("GameWinDelay", "seconds before the win panel")
        .Help("GameLooseDelay", "seconds before the failure panel")
        .Help("SequenceID", "kept for scenes that set it; nothing reads it")
        .Help("PlayerMain", "the object of the form made active last")
        .Help("AudioSource_Parent", "the scene's \"SFXController\" object")
        .Help("FX_AudioSource", "the sound-effect player made at start-up")
        .Help("minutes", "minutes the timer shows")
        .Help("seconds", "seconds the timer shows")
        .Help("time", "the timer text shown last")
        .Help("currentLevel", "the level being played")
        .Help("currentPlayer", "the chosen player, then the index of the active form")
        .Help("FinishCount", "objectives shown so far")
        .Help("isTimerEnabled", "whether the level has a time limit")
        .Help("Rewardamount", "the reward worked out last")
        .Help("CoinsEarned", "the coins the won level added to the progress record")
        .Help("TimerPaused", "the timer skips its ticks")
        .Help("LevelTime", "seconds left in a timed level")
        .Help("TimePerct", "share of the time limit left at the win, in percent");

    // The form changes (forms/form_switching.cpp). The routines may be started by name too.
    TRIFORM_STATE_FIELDS(t, GameController, danceTime, addTime);
    t.Method("RobotToCar", &GameController::RobotToCar)
        .Method("RobotToDeer", &GameController::RobotToDeer)
        .Method("CarToRobot", &GameController::CarToRobot)
        .Method("DeerToRobot", &GameController::DeerToRobot)
        .Method("CarToDeer", &GameController::CarToDeer)
        .Method("DeerToCar", &GameController::DeerToCar)
        .Method("GetExtraHealth", &GameController::GetExtraHealth);
    const auto routine = [&t](const char* name, engine::Routine (GameController::*start)()) {
        t.MethodFn(
            name, engine::MethodArg::Kind::None,
            [start](GameController& c, const engine::MethodArg&) { c.StartRoutine((c.*start)()); });
    };
    routine("WaitForCollider", &GameController::WaitForCollider);
    routine("TextureDance", &GameController::TextureDance);
}

}  // namespace game
