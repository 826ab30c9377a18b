#pragma once
// The player's progress as it is kept in "SavedGame.json".

#include <cstdint>
#include <string>

namespace save {

class SaveData {
  public:
    // The record in use. Always holds one; a run starts with the default record.
    static SaveData Instance;
    // Back to the default record (a new run, or between tests).
    static void ResetInstance();

    SaveData() = default;
    SaveData(bool ads, std::int32_t levels, std::int32_t coins)
        : RemoveAds(ads), Level(levels), Coins(coins) {}

    bool RemoveAds = false;
    std::int32_t Level = 1;  // highest unlocked level, counting from 1
    std::int32_t Coins = 0;
    std::string hashOfSaveData;  // empty until the record is saved or read
};

}  // namespace save
