#pragma once
// The session state that outlives scene loads: which level and skin were chosen, whether the
// progress file is loaded, whether the running level is lost and how many of its tasks are open.
// Gameplay components report through it; it forwards to the gameplay scene's controller, which
// it looks up by the tag "GameController" on every call.

#include <cstdint>
#include <optional>
#include <string>

namespace game {

class GameController;

class GameManager {
  public:
    // The one instance, created with the defaults below on first use. Each Engine starts
    // with a fresh one.
    static GameManager& Instance();

    bool Initialized = false;        // the progress file has been loaded in this run
    std::int32_t CurrentLevel = 1;   // counting from 1: level n is GameController::Levels[n - 1]
    std::int32_t CurrentPlayer = 1;  // counting from 1; nobody changes it
    std::optional<std::string> GameStatus;  // empty while a level runs, "Loose" once it is lost
    std::int32_t Objectives = 0;            // open tasks of the running level
    std::int32_t SessionStatus = 0;         // 1 once a level was started from the menus
    bool SessionAd = false;
    std::int32_t materialIndex = 0;  // skin chosen on the player selection screen

    // One task of the running level is done.
    void TaskComplete();
    // The running level is lost; reasonIndex picks the entry of GameController::States.
    void GameLoose(std::int32_t reasonIndex);
    void SwitchPlayer(std::int32_t index, bool active);
    void PauseTimer();
    void ResumeTimer();
    void UpdateInventory();

    bool IsLost() const { return GameStatus.has_value() && *GameStatus == "Loose"; }

  private:
    GameManager() = default;
    static void Reset();
    // The gameplay controller of the running scene, or nullptr (with a warning) outside it.
    static GameController* FindController(const char* operation);
};

}  // namespace game
