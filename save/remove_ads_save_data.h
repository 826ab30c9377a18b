#pragma once
// The remove-ads flag as it is kept in "RemoveAdsSavedGame.json".

#include <string>

namespace save {

class RemoveAdsSaveData {
  public:
    // The record in use. Always holds one; a run starts with the default record.
    static RemoveAdsSaveData Instance;
    static void ResetInstance();

    RemoveAdsSaveData() = default;
    explicit RemoveAdsSaveData(bool ads) : RemoveAds(ads) {}

    bool RemoveAds = false;
    std::string hashOfSaveData;
};

}  // namespace save
