// GameController's type table.

#include "game/game_controller.h"

#include "engine/core/reflect.h"
#include "engine/scene/field_traits.h"
#include "game/level_records.h"

namespace game {

TRIFORM_DEFINE_TYPE(GameController, t) {
    t.Field("robotMaterail", &GameController::robotMaterail)
        .Field("deerMaterail", &GameController::deerMaterail)
        .Field("carMaterail", &GameController::carMaterail)
        .Field("robotTextures", &GameController::robotTextures)
        .Field("deerTextures", &GameController::deerTextures)
        .Field("carTextures", &GameController::carTextures)
        .Field("deerRobot", &GameController::deerRobot)
        .Field("carRobot", &GameController::carRobot)
        .Field("joystickControl", &GameController::joystickControl)
        .Field("myRobogun", &GameController::myRobogun)
        .Field("roboRun", &GameController::roboRun)
        .Field("robotDeer", &GameController::robotDeer)
        .Field("robotCar", &GameController::robotCar)
        .Field("miniMap", &GameController::miniMap)
        .Field("miniMapParent", &GameController::miniMapParent)
        .Field("PreviousScene", &GameController::PreviousScene)
        .Field("NextScene", &GameController::NextScene)
        .Field("Players", &GameController::Players)
        .Field("robotToDeer", &GameController::robotToDeer)
        .Field("robotToCar", &GameController::robotToCar)
        .Field("Game_Elements", &GameController::Game_Elements)
        .Field("SFX_Elements", &GameController::SFX_Elements)
        .Field("PlayableLevels", &GameController::PlayableLevels)
        .Field("Levels", &GameController::Levels)
        .Field("ReasonBased", &GameController::ReasonBased)
        .Field("States", &GameController::States)
        .Field("GameWinDelay", &GameController::GameWinDelay)
        .Field("GameLooseDelay", &GameController::GameLooseDelay)
        .Field("SequenceID", &GameController::SequenceID)
        .Field("PlayerMain", &GameController::PlayerMain)
        .Field("AudioSource_Parent", &GameController::AudioSource_Parent)
        .Field("FX_AudioSource", &GameController::FX_AudioSource)
        .Field("minutes", &GameController::minutes)
        .Field("seconds", &GameController::seconds)
        .Field("time", &GameController::time)
        .Field("currentLevel", &GameController::currentLevel)
        .Field("currentPlayer", &GameController::currentPlayer)
        .Field("FinishCount", &GameController::FinishCount)
        .Field("isTimerEnabled", &GameController::isTimerEnabled)
        .Field("Rewardamount", &GameController::Rewardamount)
        .Field("TimerPaused", &GameController::TimerPaused)
        .Field("StartLevel", &GameController::StartLevel)
        .Field("StartPlayer", &GameController::StartPlayer)
        .Field("ObjectivesLeft", &GameController::ObjectivesLeft)
        .Field("LevelTime", &GameController::LevelTime)
        .Field("reward", &GameController::reward)
        .Field("TimePerct", &GameController::TimePerct)
        .Method("GameTimer", &GameController::GameTimer)
        .Method("OnLevelCheck", &GameController::OnLevelCheck)
        .Method("ShowInstruction", &GameController::ShowInstruction)
        .Method("PauseGame", &GameController::PauseGame)
        .Method("ResumeGame", &GameController::ResumeGame)
        .Method("RetryLevel", &GameController::RetryLevel)
        .Method("NextLevel", &GameController::NextLevel)
        .Method("MainMenu", &GameController::MainMenu)
        .Method("ShowAds", &GameController::ShowAds);
}

}  // namespace game
