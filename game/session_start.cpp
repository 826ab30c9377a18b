/*
 * Resets the progress record before loading, since keys absent from the file keep their fields'
 * values.
 */
#include "game/session_start.h"

#include "game/game_manager.h"
#include "save/save_data.h"
#include "save/save_load.h"

namespace game {

void StartSession() {
    save::SaveData::Instance = save::SaveData();
    save::SaveLoad::LoadProgress();
    GameManager::Instance().Initialized = true;
}

}  // namespace game
