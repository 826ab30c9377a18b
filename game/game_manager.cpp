/*
 * Holds the session object and turns reports from gameplay into calls on the scene's controller.
 * TaskComplete and GameLoose change the state first and then call OnLevelCheck, which reads it
 * back to decide the outcome. Without a controller, the state still changes and only a warning is
 * logged.
 */
#include "game/game_manager.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/game_controller.h"

namespace game {

namespace {
std::unique_ptr<GameManager>& Slot() {
    static std::unique_ptr<GameManager> instance;
    return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
    auto& instance = Slot();
    if (!instance) {
        // Reset empties the slot, so the next call registers and creates again; a reference kept
        // across a reset is no longer valid.
        engine::Singletons::Register("GameManager", &GameManager::Reset);
        // The constructor is private, which std::make_unique could not reach.
        instance.reset(new GameManager());
    }
    return *instance;
}

void GameManager::Reset() {
    Slot().reset();
}

GameController* GameManager::FindController(const char* operation) {
    engine::GameObject* holder =
        engine::Engine::Current() ? engine::GameObject::FindWithTag("GameController") : nullptr;
    GameController* controller = holder ? holder->GetComponent<GameController>() : nullptr;
    // Outside the gameplay scene nobody should call these; say so instead of failing quietly.
    if (!controller)
        engine::Log::Warning(std::string("GameManager.") + operation +
                             ": no GameController in the scene !");
    return controller;
}

void GameManager::TaskComplete() {
    // Never goes below zero, yet the controller is told even at zero.
    if (Objectives >= 1) --Objectives;
    if (GameController* controller = FindController("TaskComplete")) controller->OnLevelCheck(0);
}

void GameManager::GameLoose(std::int32_t reasonIndex) {
    // The first loss counts; later ones would start the ending again.
    if (IsLost()) {
        engine::Log::Warning("Game loose being called multiple times !");
        return;
    }
    GameController* controller = FindController("GameLoose");
    // The form can still be destroyed while the win panel is on its way; the level stays won.
    if (controller && controller->LevelWon()) {
        engine::Log::Warning("Game loose being called after the level is won !");
        return;
    }
    // Set before the call, because OnLevelCheck recognises a loss by it.
    GameStatus = "Loose";
    if (controller) controller->OnLevelCheck(reasonIndex);
}

void GameManager::SwitchPlayer(std::int32_t index, bool active) {
    if (GameController* controller = FindController("SwitchPlayer"))
        controller->SwitchPlayer(index, active);
}

void GameManager::PauseTimer() {
    if (GameController* controller = FindController("PauseTimer")) controller->TimerPaused = true;
}

void GameManager::ResumeTimer() {
    if (GameController* controller = FindController("ResumeTimer")) controller->TimerPaused = false;
}

void GameManager::UpdateInventory() {}

}  // namespace game
